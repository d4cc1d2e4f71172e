// Font tables: which font name a document declared at which font position,
// whether characters of that font can form index words, where the symbol
// font sits, and the font declarations that head an index document.
//
// Positions run from 0 to 20 and are written as one character: "1" to "9",
// "0" for 10, the characters of codes 33 to 42 for 11 to 20. Position 0 is the
// screen's own font; position 1 the standard text font.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "screen/sc_failure.h"

constexpr int FT_NFONTS = 21;
constexpr int FT_NAMELEN = 8; // stored font names keep at most 8 characters
constexpr char STANDARD = '1';

// The position character of the font named "SYMBOL"; '6' until a document
// declares that font elsewhere.
extern char symbolFont;

int ft_char2font(int ch);
int ft_font2char(int position); // 0, below 1 and above 20 give the blank

// Declares font `name` at the position of character `ch`. Returns 0, or -1
// when another font already holds that position (the caller reports
// "Font position conflict:" with the name). Declaring the same name again
// is accepted. Names are compared on their first 8 characters.
int ft_read(const char* name, int ch);

// The name held at a position ("" for a free one).
const char* ft_name(int position);

// Whether the font at the position of each character is alphabetic; kept by
// ft_read for the scanner, which asks for every character it looks at.
extern unsigned char ft_alphaByChar[256];

// 1 when the font at the position of `ch` is alphabetic, else 0.
inline int ft_isAlphaFont(int ch) {
    return ft_alphaByChar[static_cast<unsigned char>(ch)];
}

// Glyphs of a loaded screen font; null while none are loaded.
const unsigned char* ft_addr(int position, int code);

// Screen geometry, fixed when the font at position 0 is loaded: the last
// character column and the last half-line row of the screen.
extern int16_t psc_rgt;
extern int16_t psc_bot;

// Glyph size, the same for every font; fixed with position 0.
extern int ft_glyphSize;   // bytes
extern int ft_glyphWidth;  // pixels
extern int ft_glyphHeight; // pixel rows

// Bytes a pixel row of a glyph `width` pixels wide takes.
int ft_rowBytes(int width);

// Declares `name` at the position of `ch` (as ft_read) and loads its glyphs
// from the screen font file `name` with the screen-font extension, in the
// system directory. Returns 0, or -1 with `failure` filled (location
// "ft_read": a position conflict, a file that cannot be opened, no memory).
int ft_readGlyphs(const char* name, int ch, ScreenFailure& failure);

// The loading step of ft_readGlyphs, from the bytes of a screen font file
// (`fileName` names it in a report): the glyphs of the font at the position
// of `ch`, which must not hold any yet. 0, or -1 with `failure` filled (a
// font at position 0 without a glyph size, no memory).
int ft_takeGlyphs(int ch, const std::string& bytes, const std::string& fileName,
                  ScreenFailure& failure);

// The font position and glyph code whose bitmap starts at `bitmap`; false
// for any other address.
bool ft_glyphOf(const unsigned char* bitmap, int& position, int& code);

enum class FontHeaderForm { Structured, Line };

// Where the declaration lines go; false when a write failed.
using FontSink = std::function<bool(std::string_view)>;

// Writes the font declarations of an index document, one line each: the
// standard font and every declared font that is not alphabetic. 0, or -1 at
// the first line that could not be written.
int ft_fontHeader(const FontSink& file, FontHeaderForm form);

// Forgets every declaration and loaded glyph (tests, and a program that
// reads several books).
void ft_reset();
