/*
 * Checks how page-number text, with or without a chapter before a hyphen, is classified and split
 * into numbers, and how chapter numbers turn into roman numerals and back. The first four tests
 * walk tables of inputs and expected results and name the failing input; the last feeds each
 * written numeral back to the reader and the style check.
 */
#include "index/wd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PageNumberText, StyleOfEachForm) {
    struct Case {
        const char* text;
        ChapterStyle style;
    };
    const Case cases[] = {
        {"12", CS_PLAIN},    {"3-12", CS_ARABIC}, {"iv-12", CS_ROMAN}, {"IV-12", CS_ROMAN},
        {"xix-2", CS_ROMAN}, {"iv", CS_BAD},      {"3-", CS_BAD},      {"-12", CS_BAD},
        {"12a", CS_BAD},     {"3-1-2", CS_BAD},   {"", CS_BAD},        {" 12", CS_BAD},
        {"+12", CS_BAD},     {"12 ", CS_BAD},     {"iv-", CS_BAD},     {"ivc-1", CS_BAD},
        {"L-1", CS_BAD},     {"3-x", CS_BAD},     {"iv12", CS_BAD},
    };
    for (const Case& c : cases) EXPECT_EQ(wd_style(c.text), c.style) << '"' << c.text << '"';
}

TEST(PageNumberText, ChapterAndPage) {
    struct Case {
        const char* text;
        int chapter;
        int page;
    };
    // The page is expected to wrap to sixteen signed bits: 70000 - 65536 = 4464, and 32768 becomes
    // -32768. The eleven nines give -1, not the -6145 of their own low bits, so the value is
    // capped before it is cut. A chapter without a value still leaves the page readable: "q-4" is
    // 0 and 4.
    const Case cases[] = {
        {"12", 0, 12},       {"3-12", 3, 12},     {"iv-12", 4, 12},    {"XIX-2", 19, 2},
        {"ix-1", 9, 1},      {"xxiv-7", 24, 7},   {"300-5", 300, 5},   {"1-32767", 1, 32767},
        {"1-32768", 1, -32768}, {"70000", 0, 4464}, {"1-65537", 1, 1}, {"99999999999", 0, -1},
        {"", 0, 0},          {"abc", 0, 0},       {"q-4", 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wd_chapter(c.text), c.chapter) << c.text;
        EXPECT_EQ(wd_page(c.text), c.page) << c.text;
    }
}

TEST(PageNumberText, RomanValue) {
    struct Case {
        const char* text;
        int value;
    };
    // A digit below its right neighbour is subtracted, otherwise added, without any check of good
    // form: XIIX is 10 + 1 - 1 + 10 = 20.
    const Case cases[] = {
        {"I", 1},   {"iv", 4},     {"V", 5},       {"ix", 9},  {"XIV", 14},
        {"xix", 19}, {"XXXX", 40}, {"IIII", 4},    {"VI-3", 6}, {"L", 0},
        {"", 0},    {"XIIX", 20},  {"iiv", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(wd_romanValue(c.text), c.value) << c.text;
}

TEST(PageNumberText, RomanText) {
    struct Case {
        int chapter;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},       {1, "I"},       {3, "III"},      {4, "IV"},     {5, "V"},
        {9, "IX"},     {10, "X"},      {14, "XIV"},     {19, "XIX"},   {40, "XXXX"},
        {50, "XXXXX"}, {163, "XXXXXXXXXXXXXXXXIII"},
        // Beyond 163 the same rule runs on but the text stops at the buffer.
        {164, "XXXXXXXXXXXXXXXXIII"}, {255, "XXXXXXXXXXXXXXXXVII"},
        {100000, "XXXXXXXXXXXXXXXXVII"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(wd_roman(c.chapter)), c.text) << c.chapter;
}

TEST(PageNumberText, RomanRoundTripUpToItsExactRange) {
    for (int n = 1; n <= 163; ++n) {
        std::string text = wd_roman(n);
        EXPECT_LT(text.size(), static_cast<size_t>(PAGENUMSIZE));
        EXPECT_EQ(wd_romanValue(text.c_str()), n) << text;
        // A numeral alone is CS_BAD, so a page has to follow it.
        EXPECT_EQ(wd_style((text + "-1").c_str()), CS_ROMAN);
    }
}

} // namespace
