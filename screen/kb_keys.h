// The keyboard: key codes from the BIOS pairs of scan code and character,
// the names of keys, the mapping between characters and the screen fonts'
// glyph codes, and case conversion for the accented letters of the PC
// character set.
//
// Key codes: an ordinary character is its code (1 to 255); a key without a
// character is its scan code times 256; a few Ctrl combinations and keypad
// keys that share a character with another key are scan code * 256 +
// character.
#pragma once

#include <cstdint>

constexpr uint16_t KEY_BACKSPACE_CODE = 8;
constexpr uint16_t KEY_TAB_CODE = 9;
constexpr uint16_t KEY_ENTER_CODE = 13;
constexpr uint16_t KEY_ESC_CODE = 27;
constexpr uint16_t KEY_CTRL_BACKSPACE_CODE = 127;
constexpr uint16_t KEY_SHIFT_TAB_CODE = 15 * 256;
constexpr uint16_t KEY_HOME_CODE = 71 * 256;
constexpr uint16_t KEY_UP_CODE = 72 * 256;
constexpr uint16_t KEY_LEFT_CODE = 75 * 256;
constexpr uint16_t KEY_RIGHT_CODE = 77 * 256;
constexpr uint16_t KEY_END_CODE = 79 * 256;
constexpr uint16_t KEY_DOWN_CODE = 80 * 256;
constexpr uint16_t KEY_INS_CODE = 82 * 256;
constexpr uint16_t KEY_DEL_CODE = 83 * 256;

constexpr char YesChar = 'Y';
constexpr char NoChar = 'N';
constexpr char HelpChar = 'H';

// The 44 extended characters that have glyphs, in glyph order (glyphs 127
// to 170), zero-terminated.
extern const unsigned char kb_xascii[45];

// Waits for a key and returns its code. Ctrl+Break is given as Esc, so that
// every question gives up on it; kb_break tells the two apart.
uint16_t kb_waitch();
// Whether the last key kb_waitch read was Ctrl+Break.
bool kb_break();
// The key source of menus and prompts.
uint16_t kb_getch();

// For Alt+letter, Alt+digit, Alt+"-" and Alt+"=": that character; else 0.
int kb_alt(uint16_t key);

// The glyph code of a character (33 to 170), 0 when the fonts have none.
int kb_toxfont(int ch);
// The character of a glyph code, 0 for codes without one.
int kb_fromxfont(int code);

// Case conversion over the PC character set (codes 0 to 255), with the
// nine accented pairs. Named apart from the C library's, which know only
// the current locale.
int kb_toupper(int ch);
int kb_tolower(int ch);

// The 1-based index of the first `ch` in the zero-terminated `set`, 0 if
// absent.
int position(int ch, const unsigned char* set);

// Two-character key names, the first character in the low byte.
uint16_t kb_fromscan(uint16_t key);
uint16_t kb_toscan(uint16_t name);
inline uint16_t kb_name(char first, char second) {
    return static_cast<uint16_t>(static_cast<unsigned char>(first) |
                                 static_cast<unsigned char>(second) << 8);
}

// F1 to F10 give font positions 1 to 10, Shift+F1 to Shift+F10 11 to 20,
// other keys 0.
int kb_fontkey(uint16_t key);

// Reads and discards the keys that are waiting.
void kb_flush();

// Reads keys, upper-cased, until Y or N (Enter counts as Y, Esc as N),
// with the bell for others; echoes each to standard output. 1 for yes.
int kb_yesno();

// When the build reads waiting keys: a waiting key's code (read), else 0.
uint16_t kb_ready();

// The keyboard shift flags.
int kb_shift();

// A key code from the BIOS pair, by the rules of kb_waitch.
uint16_t kb_code(uint8_t scan, uint8_t ch);
