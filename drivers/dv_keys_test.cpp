// Checks the key decoding without a terminal, by feeding dv_decodeKey hand-made inputs and
// comparing the key codes that come out. The tables pass through decode, which folds scan code and
// character into one number with kb_code, so an expected value is either a plain character or scan
// code * 256 plus character. NCURSES_NOMACROS must be defined before curses.h, whose macros such
// as erase and move could otherwise clash with the headers after it.
#define NCURSES_NOMACROS 1

#include "drivers/dv_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

#include "screen/kb_keys.h"

namespace {

struct Decoded {
    size_t used;
    bool valid;
    uint16_t code; // as kb_waitch reports the pair
};

// An invalid key reports code 0, because dv_decodeKey then leaves `key` unwritten; `valid` it sets
// on every path.
Decoded decode(std::vector<TermInput> in) {
    BiosKey key;
    bool valid;
    size_t used = dv_decodeKey(in.data(), in.size(), key, valid);
    return {used, valid, valid ? kb_code(key.scan, key.ch) : uint16_t{0}};
}

TermInput ch(uint32_t c) {
    return {false, c};
}
TermInput fn(int code) {
    return {true, static_cast<uint32_t>(code)};
}

// Printable characters come back without their scan code ("a" is just 'a'), while Ctrl+J keeps it:
// scan code 36 and character 10 make 0x240A.
TEST(TerminalKeys, CharactersAndControlKeys) {
    struct Case {
        uint32_t c;
        uint16_t code;
        const char* what;
    } cases[] = {
        {'a', 'a', "a"},
        {'Q', 'Q', "Q"},
        {' ', ' ', "blank"},
        {'+', '+', "main-block plus"},
        {'\r', KEY_ENTER_CODE, "Enter"},
        {'\n', 0x240A, "Ctrl+J"},
        {'\t', KEY_TAB_CODE, "Tab"},
        {127, KEY_BACKSPACE_CODE, "DEL is Backspace"},
        {8, KEY_BACKSPACE_CODE, "^H is Backspace"},
        {21, KEY_CTRL_BACKSPACE_CODE, "Ctrl+U clears the field"},
        {27, KEY_ESC_CODE, "Esc alone"},
        {1, 1, "Ctrl+A"},
        {U'\u00e4', 0x84, "a-umlaut typed as UTF-8"},
        {U'\u00a1', 0xAD, "inverted exclamation mark"},
        {U'\u00df', 0xE1, "sharp s"},
    };
    for (const Case& c : cases) {
        Decoded d = decode({ch(c.c)});
        EXPECT_TRUE(d.valid) << c.what;
        EXPECT_EQ(d.used, 1u) << c.what;
        EXPECT_EQ(d.code, c.code) << c.what;
    }
    EXPECT_FALSE(decode({ch(U'\u20ac')}).valid); // no PC character for the euro sign
    EXPECT_FALSE(decode({ch(U'\u00a7')}).valid); // the section sign is below 128 on a PC
}

// Both "q" and "Q" expect 16 * 256, as a scan code knows no case. kb_alt then has to lead back
// from the code to the upper-case character.
TEST(TerminalKeys, EscWithACharacterRightBehindItIsAlt) {
    struct Case {
        uint32_t c;
        uint16_t code;
    } cases[] = {{'q', 16 * 256},  {'Q', 16 * 256},  {'h', 35 * 256}, {'1', 120 * 256},
                 {'0', 129 * 256}, {'-', 130 * 256}, {'=', 131 * 256}};
    for (const Case& c : cases) {
        Decoded d = decode({ch(27), ch(c.c)});
        EXPECT_EQ(d.used, 2u) << char(c.c);
        EXPECT_EQ(d.code, c.code) << char(c.c);
        EXPECT_EQ(kb_alt(d.code), kb_toupper(static_cast<int>(c.c))) << char(c.c);
    }
    // Esc then a key that is no Alt combination: two keys.
    Decoded esc = decode({ch(27), fn(KEY_UP)});
    EXPECT_EQ(esc.used, 1u);
    EXPECT_EQ(esc.code, KEY_ESC_CODE);
    // The second Esc lies below the range altKey accepts, so it is left for the next call.
    EXPECT_EQ(decode({ch(27), ch(27)}).used, 1u);
}

// The function keys are sampled at the first key of each group, plus F10 as the end of the plain
// one: 58 + 10 = 68.
TEST(TerminalKeys, FunctionKeys) {
    struct Case {
        int key;
        uint16_t code;
    } cases[] = {
        {KEY_UP, KEY_UP_CODE},       {KEY_DOWN, KEY_DOWN_CODE},
        {KEY_LEFT, KEY_LEFT_CODE},   {KEY_RIGHT, KEY_RIGHT_CODE},
        {KEY_HOME, KEY_HOME_CODE},   {KEY_END, KEY_END_CODE},
        {KEY_IC, KEY_INS_CODE},      {KEY_DC, KEY_DEL_CODE},
        {KEY_NPAGE, 81 * 256},       {KEY_BTAB, KEY_SHIFT_TAB_CODE},
        {KEY_ENTER, KEY_ENTER_CODE}, {KEY_BACKSPACE, KEY_BACKSPACE_CODE},
        {KEY_F(1), 59 * 256},        {KEY_F(10), 68 * 256},
        {KEY_F(13), 84 * 256},       {KEY_F(25), 94 * 256},
        {KEY_F(49), 104 * 256},
    };
    for (const Case& c : cases) {
        Decoded d = decode({fn(c.key)});
        EXPECT_TRUE(d.valid) << c.key;
        EXPECT_EQ(d.code, c.code) << c.key;
    }
    EXPECT_FALSE(decode({fn(KEY_MOUSE)}).valid);
    // With no inputs the count is checked before the first one is read.
    EXPECT_EQ(decode({}).used, 0u);
}

} // namespace
