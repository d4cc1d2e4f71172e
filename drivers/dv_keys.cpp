// Turns what the terminal library read into a PC keyboard's scan code and character. dv_decodeKey
// looks at the front of the inputs and hands them to functionKey for a library key code, to altKey
// for an Esc with a character behind it, or to characterKey. It keeps nothing between calls, so
// the caller drops the inputs taken and calls again. The decoders write `out` only when they
// return true.
#define NCURSES_NOMACROS 1

#include "drivers/dv_keys.h"

#include <curses.h>

#include "screen/cp_unicode.h"

namespace {

constexpr uint8_t SCAN_ESC = 1;
constexpr uint8_t SCAN_BACKSPACE = 14;
constexpr uint8_t SCAN_TAB = 15;
constexpr uint8_t SCAN_ENTER = 28;
constexpr uint8_t SCAN_CTRL_J = 36;

BiosKey key(uint8_t scan, uint8_t ch) {
    return {scan, ch};
}

// Alt with a printable character: letters and the other keys of the typing
// block give their scan code without a character; the digit row, "-" and
// "=" have scan codes of their own (120 to 131).
bool altKey(uint32_t c, BiosKey& out) {
    // Blanks and control characters are refused, so Esc Esc or Esc Enter stays two keys.
    if (c < 0x21 || c > 0x7E) return false;
    if (c >= '1' && c <= '9') {
        out = key(static_cast<uint8_t>(120 + c - '1'), 0);
    } else if (c == '0') {
        out = key(129, 0);
    } else if (c == '-') {
        out = key(130, 0);
    } else if (c == '=') {
        out = key(131, 0);
    } else {
        uint8_t scan = pl_scanOfChar(static_cast<unsigned char>(c));
        if (!scan) return false;
        out = key(scan, 0);
    }
    return true;
}

// The control characters with keys of their own come first, since the Ctrl+letter rule further
// down would make Tab (9) a Ctrl+I.
bool characterKey(uint32_t c, BiosKey& out) {
    switch (c) {
    case 27:
        out = key(SCAN_ESC, 27);
        return true;
    case 8:
    case 127: // the terminal's Backspace
        out = key(SCAN_BACKSPACE, 8);
        return true;
    case 21: // Ctrl+U, the terminal's kill-line key: Ctrl+Backspace
        out = key(SCAN_BACKSPACE, 127);
        return true;
    case '\r':
        out = key(SCAN_ENTER, 13);
        return true;
    // Kept apart from Enter, which arrives as '\r' because the terminal driver calls nonl().
    case '\n':
        out = key(SCAN_CTRL_J, 10);
        return true;
    case '\t':
        out = key(SCAN_TAB, 9);
        return true;
    case 0:
        out = key(3, 0); // Ctrl+@
        return true;
    case 28:
        out = key(pl_scanOfChar('\\'), 28);
        return true;
    case 29:
        out = key(pl_scanOfChar(']'), 29);
        return true;
    case 30:
        out = key(pl_scanOfChar('6'), 30);
        return true;
    case 31:
        out = key(pl_scanOfChar('-'), 31);
        return true;
    }
    if (c < 32) {
        // Ctrl with a letter: 1 gives the scan code of "a" with character 1.
        out = key(pl_scanOfChar(static_cast<unsigned char>('a' + c - 1)), static_cast<uint8_t>(c));
        return true;
    }
    if (c < 127) {
        out = key(pl_scanOfChar(static_cast<unsigned char>(c)), static_cast<uint8_t>(c));
        return true;
    }
    int pc = cp_fromUnicode(static_cast<char32_t>(c));
    // Refuses what has no PC character, and also the section sign, whose PC code is below 128 and
    // would pass for a control key.
    if (pc < 128) return false;
    out = key(0, static_cast<uint8_t>(pc)); // as typed with Alt and the keypad
    return true;
}

bool functionKey(uint32_t code, BiosKey& out) {
    struct Named {
        int code;
        uint8_t scan, ch;
    };
    // The shifted cursor keys give the same pair as the plain ones; Shift+Tab differs from Tab by
    // its character 0.
    static const Named keys[] = {
        {KEY_UP, 72, 0},
        {KEY_DOWN, 80, 0},
        {KEY_LEFT, 75, 0},
        {KEY_RIGHT, 77, 0},
        {KEY_HOME, 71, 0},
        {KEY_END, 79, 0},
        {KEY_PPAGE, 73, 0},
        {KEY_NPAGE, 81, 0},
        {KEY_IC, 82, 0},
        {KEY_DC, 83, 0},
        {KEY_A1, 71, 0},
        {KEY_A3, 73, 0},
        {KEY_B2, 76, 0},
        {KEY_C1, 79, 0},
        {KEY_C3, 81, 0},
        {KEY_SHOME, 71, 0},
        {KEY_SEND, 79, 0},
        {KEY_SLEFT, 75, 0},
        {KEY_SRIGHT, 77, 0},
        {KEY_SIC, 82, 0},
        {KEY_SDC, 83, 0},
        {KEY_BTAB, SCAN_TAB, 0},
        {KEY_ENTER, SCAN_ENTER, 13},
        {KEY_BACKSPACE, SCAN_BACKSPACE, 8},
    };
    for (const Named& k : keys) {
        if (static_cast<uint32_t>(k.code) == code) {
            out = key(k.scan, k.ch);
            return true;
        }
    }
    if (code < static_cast<uint32_t>(KEY_F0) || code > static_cast<uint32_t>(KEY_F(63)))
        return false;
    // F1 gives 59, F13 (Shift+F1) 84, F25 (Ctrl+F1) 94 and F49 (Alt+F1) 104. Numbers between the
    // groups, such as 23 or 35, are refused.
    int f = static_cast<int>(code) - KEY_F0;
    // The terminal's shifted, controlled and Alt function keys follow
    // the plain ones in groups of twelve.
    if (f >= 1 && f <= 10) {
        out = key(static_cast<uint8_t>(58 + f), 0);
    } else if (f == 11 || f == 12) {
        out = key(static_cast<uint8_t>(133 + f - 11), 0);
    } else if (f >= 13 && f <= 22) {
        out = key(static_cast<uint8_t>(84 + f - 13), 0);
    } else if (f >= 25 && f <= 34) {
        out = key(static_cast<uint8_t>(94 + f - 25), 0);
    } else if (f >= 49 && f <= 58) {
        out = key(static_cast<uint8_t>(104 + f - 49), 0);
    } else {
        return false;
    }
    return true;
}

} // namespace

size_t dv_decodeKey(const TermInput* in, size_t count, BiosKey& out, bool& valid) {
    valid = false;
    if (count == 0) return 0;
    if (in[0].isKey) {
        // An unknown key code still counts as one input taken, so a caller's loop moves on.
        valid = functionKey(in[0].code, out);
        return 1;
    }
    // Both inputs are taken only if altKey succeeds; otherwise the Esc stands alone and the second
    // input waits for the next call.
    if (in[0].code == 27 && count > 1 && !in[1].isKey && altKey(in[1].code, out)) {
        valid = true;
        return 2;
    }
    valid = characterKey(in[0].code, out);
    return 1;
}
