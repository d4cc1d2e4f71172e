#include "screen/ft_fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FontTable : public ::testing::Test {
  protected:
    void SetUp() override { ft_reset(); }
    void TearDown() override { ft_reset(); }

    // The header as its sink receives it.
    std::string header(FontHeaderForm form) {
        std::string text;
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
    EXPECT_EQ(
        ft_fontHeader([&](std::string_view) { return ++lines < 1; }, FontHeaderForm::Structured),
        -1);
    EXPECT_EQ(lines, 1);
}

TEST_F(FontTable, HeaderIsEmptyWithoutDeclarations) {
    EXPECT_EQ(header(FontHeaderForm::Structured), "");
}

TEST_F(FontTable, NoGlyphsWithoutLoading) {
    ft_read("STANDARD", '1');
    EXPECT_EQ(ft_addr(1, 'a'), nullptr);
    EXPECT_EQ(ft_addr(21, 'a'), nullptr);
    EXPECT_EQ(ft_addr(-1, 'a'), nullptr);
}

} // namespace
