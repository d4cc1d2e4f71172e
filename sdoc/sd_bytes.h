// The byte loops that reading, walking and writing runs spend their time
// in, sixteen bytes at a time where the processor allows (SSE2), one at a
// time elsewhere; both give the same results.
#pragma once

#include <cstddef>

// Whether byte c of a document is no plain character of a run: a
// parenthesis, a backslash or a byte up to SD_MAXCODE (tab and line feed
// among them).
bool sd_isSpecial(unsigned char c);

// The first byte in [p, end) for which sd_isSpecial holds; `end` when there
// is none.
const unsigned char* sd_findSpecial(const unsigned char* p, const unsigned char* end);

// Writes the n characters of `chars` to `out` as run elements: each byte
// followed by `font`; 2n bytes.
void sd_spreadChars(unsigned char* out, const unsigned char* chars, size_t n, unsigned char font);

// In the n bytes of a run's buffer: the first position from `pos` that does
// not begin a whole character element (its font byte included) whose font
// is not `font` or whose character is a blank. `font` outside 0 to 255
// matches no element.
size_t sd_pastCharsOutside(const unsigned char* run, size_t n, size_t pos, int font);

// In the n bytes of a run's buffer: from `pos`, the character elements that
// the writer writes as their bare character with `font` in force (no font
// change, no escape), gathered into `out` (room for (n - pos) / 2 bytes);
// returns how many, stopping at the first element that is not one.
size_t sd_gatherChars(const unsigned char* run, size_t n, size_t pos, int font, unsigned char* out);
