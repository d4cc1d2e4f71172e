/*
 * Checks how keyboard input becomes 16-bit key codes, and how those codes become names, glyph
 * numbers and letters. Most tests call a conversion directly with fixed values and need no set-up.
 * The tests that read keys install a ScriptedKeys object with pl_setKeySource, let the reading
 * functions consume it in order, and install nullptr again before that object goes out of scope.
 */
#include "screen/kb_keys.h"

#include <gtest/gtest.h>

#include "platform/pl_keys.h"
#include "screen/sc_build.h"

namespace {

// A code is the bare character, or scan code * 256 + character where one character comes from
// several keys. Ctrl+H and Backspace both deliver character 8, so scan code 35 (0x23) gives 0x2308
// while Backspace stays 8. With character 0 the scan code alone fills the high byte.
TEST(KeyCodes, SharedCharactersGetDistinctCodes) {
    struct Case {
        uint8_t scan, ch;
        uint16_t code;
        const char* what;
    } cases[] = {
        {14, 8, 8, "Backspace"},
        {35, 8, 0x2308, "Ctrl+H"},
        {28, 13, 13, "Enter"},
        {50, 13, 0x320D, "Ctrl+M"},
        {1, 27, 27, "Esc"},
        {26, 27, 0x1A1B, "Ctrl+["},
        {15, 9, 9, "Tab"},
        {23, 9, 0x1709, "Ctrl+I"},
        {36, 10, 0x240A, "Ctrl+J"},
        {22, 21, 0x1615, "Ctrl+U"},
        {7, 21, 21, "21 off a letter"},
        {78, '+', 0x4E2B, "keypad +"},
        {13, '+', '+', "Shift+="},
        {74, '-', 0x4A2D, "keypad -"},
        {55, '*', 0x372A, "keypad *"},
        {9, '*', '*', "Shift+8"},
        {72, 0, 72 * 256, "Up"},
        {16, 0, 16 * 256, "Alt+Q"},
        {0, 0x84, 0x84, "Alt+keypad code"},
        {30, 'a', 'a', "a"},
        {14, 127, 127, "Ctrl+Backspace"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kb_code(c.scan, c.ch), c.code) << c.what;
}

TEST(KeyCodes, WaitchReadsTheInstalledSource) {
    ScriptedKeys keys{{35, 8}, {72, 0}};
    pl_setKeySource(&keys);
    EXPECT_EQ(kb_waitch(), 0x2308);
    EXPECT_EQ(kb_getch(), KEY_UP_CODE);
    pl_setKeySource(nullptr);
}

// kb_break describes the latest key read: both Esc codes are equal, and the flag is set after
// BIOS_BREAK and clear again after the next ordinary key.
TEST(KeyCodes, CtrlBreakIsEscToldApart) {
    ScriptedKeys keys{{1, 27}, BIOS_BREAK, {30, 'a'}};
    pl_setKeySource(&keys);
    EXPECT_EQ(kb_waitch(), KEY_ESC_CODE);
    EXPECT_FALSE(kb_break());
    EXPECT_EQ(kb_waitch(), KEY_ESC_CODE);
    EXPECT_TRUE(kb_break());
    EXPECT_EQ(kb_waitch(), 'a');
    EXPECT_FALSE(kb_break());
    pl_setKeySource(nullptr);
}

// An Alt key has its scan code in the high byte and 0 in the low byte. 0x2308 has a character in
// its low byte, so it yields 0.
TEST(KeyCodes, AltKeys) {
    EXPECT_EQ(kb_alt(16 * 256), 'Q');
    EXPECT_EQ(kb_alt(120 * 256), '1');
    EXPECT_EQ(kb_alt(129 * 256), '0');
    EXPECT_EQ(kb_alt(130 * 256), '-');
    EXPECT_EQ(kb_alt(131 * 256), '=');
    EXPECT_EQ(kb_alt(59 * 256), 0); // F1
    EXPECT_EQ(kb_alt(0x2308), 0);   // Ctrl+H
    EXPECT_EQ(kb_alt('q'), 0);
    EXPECT_EQ(kb_alt(140 * 256), 0); // no name
}

TEST(KeyNames, BothWays) {
    struct Case {
        uint16_t code;
        char first, second;
    } cases[] = {
        {'a', ' ', 'a'},      {21, ' ', 21},        {1, '^', 'A'},         {0x2308, 'C', 'H'},
        {0x4E2B, 'G', '+'},   {0x0300, '^', '@'},   {15 * 256, 'S', 'T'},  {68 * 256, 'F', '0'},
        {83 * 256, 'N', '.'}, {93 * 256, 'S', '0'}, {132 * 256, '>', '9'}, {16 * 256, '@', 'Q'},
        {50 * 256, '@', 'M'},
    };
    // Each code goes to its name and back, so a change to one direction alone fails here.
    for (const Case& c : cases) {
        EXPECT_EQ(kb_fromscan(c.code), kb_name(c.first, c.second)) << c.code;
        EXPECT_EQ(kb_toscan(kb_name(c.first, c.second)), c.code) << c.code;
    }
    // 127 is named as a character, and "CB" names it.
    EXPECT_EQ(kb_fromscan(127), kb_name(' ', 127));
    // 127 has two names that lead to it, but kb_fromscan returns only the character form, so this
    // pair is left out of the round trip above.
    EXPECT_EQ(kb_toscan(kb_name('C', 'B')), 127);
    EXPECT_EQ(kb_fromscan(28 * 256), kb_name(' ', ' '));  // unnamed scan code
    EXPECT_EQ(kb_fromscan(200 * 256), kb_name(' ', ' ')); // beyond the table
    EXPECT_EQ(kb_toscan(kb_name('Z', 'Z')), 0);
}

TEST(Glyphs, CharactersAndGlyphCodes) {
    EXPECT_EQ(kb_toxfont('A'), 65);
    EXPECT_EQ(kb_toxfont(0x80), 128);
    EXPECT_EQ(kb_toxfont(0x15), 127);
    EXPECT_EQ(kb_toxfont(0xFE), 170);
    EXPECT_EQ(kb_toxfont(' '), 0);
    EXPECT_EQ(kb_toxfont(0xB0), 0);
    EXPECT_EQ(kb_toxfont(0), 0);
    // Starts at 1 because 0 is also the answer for "no glyph". Characters without a glyph, such as
    // 0xB0, are skipped since there is nothing to convert back.
    for (int ch = 1; ch < 256; ++ch) {
        int code = kb_toxfont(ch);
        if (code) {
            EXPECT_EQ(kb_fromxfont(code), ch);
        }
    }
    EXPECT_EQ(kb_fromxfont(171), 0);
    EXPECT_EQ(kb_fromxfont(32), 0);
}

TEST(Case, TheNineAccentedPairs) {
    EXPECT_EQ(kb_toupper(0x84), 0x8E);
    EXPECT_EQ(kb_tolower(0x8E), 0x84);
    EXPECT_EQ(kb_toupper(0xA4), 0xA5);
    EXPECT_EQ(kb_toupper(0x85), 0x85); // no partner
    EXPECT_EQ(kb_toupper('q'), 'Q');
    EXPECT_EQ(kb_tolower('Q'), 'q');
    EXPECT_EQ(kb_toupper('['), '[');
    // Only characters that kb_toupper changes must come back; 0x85 maps to itself and is not
    // tested for a partner.
    for (int ch = 0; ch < 256; ++ch)
        if (kb_toupper(ch) != ch) {
            EXPECT_EQ(kb_tolower(kb_toupper(ch)), ch) << ch;
        }
}

TEST(Position, FirstOccurrenceOrZero) {
    const unsigned char set[] = "abca";
    const unsigned char empty[] = "";
    // Positions count from 1, which leaves 0 free for "not found"; 'a' stands at 1 and 4 and the
    // first wins.
    EXPECT_EQ(position('a', set), 1);
    EXPECT_EQ(position('c', set), 3);
    EXPECT_EQ(position('z', set), 0);
    EXPECT_EQ(position('a', empty), 0);
}

// Two scan code ranges join into positions 1 to 20: 59 to 68 give 1 to 10, and 84 to 93 give 11 to
// 20.
TEST(FontKeys, FunctionKeysSelectPositions) {
    EXPECT_EQ(kb_fontkey(59 * 256), 1);
    EXPECT_EQ(kb_fontkey(68 * 256), 10);
    EXPECT_EQ(kb_fontkey(84 * 256), 11);
    EXPECT_EQ(kb_fontkey(93 * 256), 20);
    EXPECT_EQ(kb_fontkey(94 * 256), 0);
    EXPECT_EQ(kb_fontkey('1'), 0);
}

TEST(KeyReading, YesNoAndReadyAndFlush) {
    ScriptedKeys keys;
    pl_setKeySource(&keys);
    // The x is refused with one bell and no echo, then n answers no. Enter counts as yes and Esc
    // as no, which makes the echoed text "NYN".
    keys.type("xn");
    long bells = pl_bellCount();
    testing::internal::CaptureStdout();
    EXPECT_EQ(kb_yesno(), 0);
    keys.type("\r");
    EXPECT_EQ(kb_yesno(), 1);
    keys.type("\x1b");
    EXPECT_EQ(kb_yesno(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "NYN");
    EXPECT_EQ(pl_bellCount(), bells + 1);

    const ScreenBuild reads = {DriverCall::Stack, 5, false, true, true};
    const ScreenBuild ignores = {DriverCall::Registers, '\\', true, false, false};
    keys.type("a");
    sc_setBuild(ignores);
    // With readyReads false the waiting key is neither reported nor consumed, so the same 'a' is
    // still there for the other build.
    EXPECT_EQ(kb_ready(), 0);
    EXPECT_EQ(keys.left(), 1u);
    sc_setBuild(reads);
    EXPECT_EQ(kb_ready(), 'a');
    EXPECT_EQ(kb_ready(), 0);
    keys.type("bcd");
    kb_flush();
    EXPECT_EQ(keys.left(), 0u);
    pl_setKeySource(nullptr);
}

} // namespace
