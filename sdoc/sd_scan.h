// Paragraphs read straight from the input's bytes, without a tree.
//
// Most paragraphs of a book hold only text, font changes and page ends, and
// most of them are stored as the writer writes them. A tool that looks at a
// few characters of such a paragraph and changes fewer can take the rest
// from where the input holds it: `sd_scanPar` reads a paragraph's bytes as
// sd_readPar would, up to the first element the caller wants to see in a
// run (a character of the font it watches, or a shift), and tells whether
// writing those elements back would give the very bytes it read. The caller
// then copies them, reads the rest of the run with `sd_readRunRest` and
// writes it with `sd_writeRunRest` (sd_read.h, sd_write.h).
#pragma once

#include <bitset>
#include <cstddef>
#include <string>

// What a scan found in one paragraph, as offsets in the bytes scanned (those
// after the PAR tag and the blank that ends it).
struct SdParScan {
    // The paragraph lies whole in the bytes, its tags are read as written
    // (a tag of at most 31 bytes, a blank after it), and its run holds no
    // box, note or MCELL element and is followed directly by the
    // paragraph's close. Nothing else below holds without it.
    bool plain = false;
    // Not plain only because the bytes ended before the paragraph did: a
    // scan of more of them may find it plain.
    bool cut = false;
    // Written back, the paragraph (or, with `stopped`, everything before
    // `copyEnd`) gives exactly the bytes scanned.
    bool same = false;
    bool stopped = false; // the run holds a character of the watched font or a shift
    bool restIsRun = false; // with `stopped`: no element comes before the rest
    // With `stopped`: the element where the run's rest begins, the end of
    // the bytes that stand for the elements before it (font changes that
    // only lead to it come after), and the fonts in force there for the
    // reader and for the writer.
    size_t restAt = 0;
    size_t copyEnd = 0;
    int readFont = 1;
    int writeFont = 1;
    size_t end = 0;   // just past the paragraph's closing parenthesis
    std::string ends; // the characters of the E groups before `restAt`, in order
    // Every character of the watched font in the run (blanks aside).
    std::bitset<256> watched;
    // The last head scanned, from the first byte to the run's first
    // element, and whether it was as the writer writes it: kept from one
    // scan to the next with the same record.
    std::string head;
    bool headSame = false;
};

// Scans the paragraph at the front of [begin, end). `watch` is a font (a
// byte) or -1 for none.
void sd_scanPar(const unsigned char* begin, const unsigned char* end, int watch, SdParScan& scan);
