/*
 * Tests the font table in two layers. FontTable covers what needs no files: position characters,
 * declarations, the alphabetic flags and the index header. ScreenFonts adds a scratch system
 * directory and a 640 by 350 screen, writes small font files there and loads them through
 * ft_readGlyphs. The table is global, so each fixture resets it before and after a test. Glyph
 * bytes carry their glyph's index plus one, which lets a test tell from a single byte which glyph
 * an address leads to.
 */
#include "screen/ft_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pl_files.h"
#include "screen/dr_config.h"
#include "screen/dr_sysdir.h"
#include "tests/e2e_support.h"

namespace {

class FontTable : public ::testing::Test {
  protected:
    void SetUp() override { ft_reset(); }
    void TearDown() override { ft_reset(); }

    // The header as its sink receives it.
    std::string header(FontHeaderForm form) {
        std::string text;
        // Checks the result here, so a test comparing the text also fails when ft_fontHeader
        // reports an error.
        EXPECT_EQ(ft_fontHeader(
                      [&](std::string_view line) {
                          text += line;
                          return true;
                      },
                      form),
                  0);
        return text;
    }
};

TEST_F(FontTable, PositionCharactersBothWays) {
    struct Case {
        int ch;
        int position;
    } cases[] = {{'1', 1}, {'9', 9}, {'0', 10}, {'!', 11}, {'*', 20}, {' ', 0}, {'A', 0}, {'+', 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ft_char2font(c.ch), c.position) << char(c.ch);
        // 'A' and '+' also map to position 0, but position 0 maps back only to the blank, so the
        // return trip is skipped for them.
        if (c.position != 0 || c.ch == ' ') {
            EXPECT_EQ(ft_font2char(c.position), c.ch);
        }
    }
    EXPECT_EQ(ft_font2char(0), ' ');
    EXPECT_EQ(ft_font2char(-3), ' ');
    EXPECT_EQ(ft_font2char(21), ' ');
}

TEST_F(FontTable, AlphabeticFontsAreTheEightNames) {
    const char* alpha[] = {"STANDARD", "SMALL",  "ITALIC", "BOLD",
                           "UNDERLIN", "ORATOR", "SCRIPT", "GOTHIC"};
    // The eight names take the positions '1' to '8', which leaves '9', '!' and '*' free for the
    // checks after the loop.
    int ch = '1';
    for (const char* name : alpha) {
        ASSERT_EQ(ft_read(name, ch), 0);
        EXPECT_EQ(ft_isAlphaFont(ch), 1) << name;
        ++ch;
    }
    ASSERT_EQ(ft_read("standard", '9'), 0); // case matters
    EXPECT_EQ(ft_isAlphaFont('9'), 0);
    ASSERT_EQ(ft_read("UNDERLINE", '!'), 0); // cut to its first 8 characters
    EXPECT_EQ(ft_isAlphaFont('!'), 1);
    EXPECT_EQ(ft_isAlphaFont('*'), 0); // never declared
}

TEST_F(FontTable, RedeclarationAndConflict) {
    ASSERT_EQ(ft_read("GREEK", '4'), 0);
    EXPECT_EQ(ft_read("GREEK", '4'), 0);
    EXPECT_EQ(ft_read("GREEKLONGNAME", '5'), 0);
    EXPECT_EQ(ft_read("GREEKLONGER", '5'), 0); // same first 8 characters
    // A conflict must leave the first name in place, as the next line checks.
    EXPECT_EQ(ft_read("BOLD", '4'), -1);
    EXPECT_STREQ(ft_name(4), "GREEK");
}

TEST_F(FontTable, SymbolFontFollowsItsDeclaration) {
    EXPECT_EQ(symbolFont, '6');
    ASSERT_EQ(ft_read("SYMBOL", '3'), 0);
    EXPECT_EQ(symbolFont, '3');
    EXPECT_EQ(ft_isAlphaFont('3'), 0);
}

TEST_F(FontTable, HeaderListsStandardAndNonAlphabeticFonts) {
    // Declared out of order on purpose: the header follows positions, 1, 6, 20, and drops BOLD as
    // alphabetic.
    ft_read("SYMBOL", '6');
    ft_read("BOLD", '2');
    ft_read("STANDARD", '1');
    ft_read("MATH", '*');
    EXPECT_EQ(header(FontHeaderForm::Structured),
              "(FONT 1 STANDARD)\n(FONT 6 SYMBOL)\n(FONT 20 MATH)\n");
    EXPECT_EQ(header(FontHeaderForm::Line), "\\U1STANDARD\n\\U6SYMBOL\n\\U*MATH\n");
}

TEST_F(FontTable, HeaderStopsAtTheFirstFailedLine) {
    ft_read("STANDARD", '1');
    ft_read("SYMBOL", '6');
    int lines = 0;
    // The sink counts to 1 and returns false at once, so a second call would show as lines == 2.
    EXPECT_EQ(
        ft_fontHeader([&](std::string_view) { return ++lines < 1; }, FontHeaderForm::Structured),
        -1);
    EXPECT_EQ(lines, 1);
}

TEST_F(FontTable, HeaderIsEmptyWithoutDeclarations) {
    EXPECT_EQ(header(FontHeaderForm::Structured), "");
}

// A declaration alone gives no bitmaps, and positions just outside 0 to 20 must give null instead
// of reading beyond the table.
TEST_F(FontTable, NoGlyphsWithoutLoading) {
    ft_read("STANDARD", '1');
    EXPECT_EQ(ft_addr(1, 'a'), nullptr);
    EXPECT_EQ(ft_addr(21, 'a'), nullptr);
    EXPECT_EQ(ft_addr(-1, 'a'), nullptr);
}

// A screen font file: `count` glyphs from code `first`, each glyph's bytes
// all equal to its index + 1, `width` by `height` pixels.
std::string fontFile(int count, int first, int width, int height, size_t keep = std::string::npos,
                     int size = 0) {
    // The glyphs start at offset 344; the header bytes not set below stay zero.
    std::string f(344, '\0');
    f[16] = static_cast<char>(count);
    // Stored less 32, which the loader adds back: 65 is written as 33.
    f[17] = static_cast<char>(first - 32);
    f[19] = static_cast<char>(width);
    f[20] = static_cast<char>(height);
    // A nonzero `size` overrides the bytes per glyph, for a file whose header dimensions disagree
    // with its glyph data.
    if (!size) size = ft_rowBytes(width) * height;
    for (int k = 0; k < count; ++k)
        f += std::string(static_cast<size_t>(size), static_cast<char>(k + 1));
    // `keep` cuts the file short; by default it stays whole.
    return f.substr(0, keep);
}

class ScreenFonts : public FontTable {
  protected:
    void SetUp() override {
        FontTable::SetUp();
        dr_resetConfig();
        sextname = ".FNT";
        sc_hsize = 640;
        sc_vsize = 350;
        // The system directory is set before the current directory is noted, so TearDown compares
        // against the state the tests start from.
        dr_useSysdir(sys.path());
        saved = pl_getcwd();
    }
    void TearDown() override {
        // Compared first, before the system directory setting and the configuration are reset.
        EXPECT_EQ(pl_getcwd(), saved); // every visit to the system directory returns
        dr_useSysdir("");
        dr_resetConfig();
        FontTable::TearDown();
    }

    e2e::ScratchDir sys;
    std::string saved;
    ScreenFailure failure;
};

TEST_F(ScreenFonts, PositionZeroFixesGlyphSizeAndGeometry) {
    // 138 glyphs from code 33 end at code 170.
    sys.write("SYSTEM.FNT", fontFile(138, 33, 9, 14));
    // Its own header's size does not count: glyphs are as large as SYSTEM's.
    sys.write("STANDARD.FNT", fontFile(3, 65, 16, 20, std::string::npos, 28));
    ASSERT_EQ(ft_readGlyphs("SYSTEM", ' ', failure), 0);
    EXPECT_EQ(ft_glyphSize, 2 * 14); // 9 pixels take two bytes a row
    EXPECT_EQ(psc_rgt, 640 / 9 - 1);
    EXPECT_EQ(psc_bot, 2 * 350 / 14);
    ASSERT_EQ(ft_readGlyphs("STANDARD", '1', failure), 0);
    // STANDARD's header says 16 by 20, which would be 40 bytes a glyph if it counted.
    EXPECT_EQ(ft_glyphSize, 28); // the size stays that of position 0
    EXPECT_EQ(psc_bot, 50);
    const unsigned char* b = ft_addr(1, 'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 2);
    // Three glyphs from 65 cover 'A' to 'C', so 'D' is one past the end and '@' one before the
    // start.
    EXPECT_EQ(ft_addr(1, 'D'), nullptr);
    EXPECT_EQ(ft_addr(1, '@'), nullptr);
    // Code 170 is index 137, filled with 138; byte 27 is the last of its 28.
    EXPECT_EQ(ft_addr(0, 170)[27], 138);
    int position = -1, code = -1;
    ASSERT_TRUE(ft_glyphOf(b, position, code));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(code, 'B');
    EXPECT_FALSE(ft_glyphOf(b + 1, position, code)); // inside a glyph
}

TEST_F(ScreenFonts, TheSameFontAgainIsNotReadAgain) {
    sys.write("SYSTEM.FNT", fontFile(2, 99, 8, 14));
    ASSERT_EQ(ft_readGlyphs("SYSTEM", ' ', failure), 0);
    const unsigned char* first = ft_addr(0, 99);
    // A second read would take the height of 7 and move psc_bot to 700 / 7 = 100.
    sys.write("SYSTEM.FNT", fontFile(2, 99, 8, 7));
    ASSERT_EQ(ft_readGlyphs("SYSTEM", ' ', failure), 0);
    EXPECT_EQ(ft_addr(0, 99), first);
    EXPECT_EQ(psc_bot, 50);
}

TEST_F(ScreenFonts, FailuresAreReported) {
    ASSERT_EQ(ft_readGlyphs("SYSTEM", ' ', failure), -1);
    EXPECT_STREQ(failure.where, "ft_read");
    EXPECT_EQ(failure.fault, ScreenFault::OpenError);
    EXPECT_EQ(failure.argument, "SYSTEM.FNT");
    sys.write("GREEK.FNT", fontFile(1, 65, 8, 14));
    // No geometry has been set, so GREEK loads without bitmaps, yet its name holds position 4 and
    // makes the next call a conflict.
    ASSERT_EQ(ft_readGlyphs("GREEK", '4', failure), 0);
    // No MATH.FNT exists; getting PositionConflict and not OpenError shows that the position is
    // checked before the file is read.
    ASSERT_EQ(ft_readGlyphs("MATH", '4', failure), -1);
    EXPECT_EQ(failure.fault, ScreenFault::PositionConflict);
    EXPECT_EQ(failure.argument, "MATH");
}

TEST_F(ScreenFonts, ASystemFontWithoutASizeIsRefused) {
    // A width of 0 is refused with the same fault as a file that cannot be opened.
    sys.write("SYSTEM.FNT", fontFile(5, 33, 0, 14));
    ASSERT_EQ(ft_readGlyphs("SYSTEM", ' ', failure), -1);
    EXPECT_EQ(failure.fault, ScreenFault::OpenError);
}

TEST_F(ScreenFonts, AShortFileLeavesItsMissingGlyphsBlank) {
    // Keeps all 14 bytes of 'A' and 3 bytes of 'B'; the rest of 'B' and the two glyphs after it
    // must read as zero.
    sys.write("SYSTEM.FNT", fontFile(4, 65, 8, 14, 344 + 14 + 3));
    ASSERT_EQ(ft_readGlyphs("SYSTEM", ' ', failure), 0);
    EXPECT_EQ(ft_addr(0, 'A')[13], 1);
    EXPECT_EQ(ft_addr(0, 'B')[2], 2);
    EXPECT_EQ(ft_addr(0, 'B')[3], 0);
    EXPECT_EQ(ft_addr(0, 'D')[0], 0);
    // Ten bytes stop short of the glyph count at byte 16, which then reads as 0: the load succeeds
    // with no glyphs.
    sys.write("STANDARD.FNT", fontFile(0, 65, 8, 14, 10)); // not even a header
    ASSERT_EQ(ft_readGlyphs("STANDARD", '1', failure), 0);
    EXPECT_EQ(ft_addr(1, 'A'), nullptr);
}

} // namespace
