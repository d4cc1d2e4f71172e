/*
 * Compares the exact bytes that the document pieces put into a string output, together with the
 * values they return. Tables of cases cover entry columns, font characters and marked texts, and
 * the last test repeats the whole sequence under each output limit up to the full length. The
 * marker is written "\005"; an octal escape ends after three digits, so a position digit can
 * follow directly, and "\0056" is the marker and '6'.
 */
#include "sdoc/sd_header.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string marked(const char* text, int* result = nullptr) {
    SdStringOutput out;
    int r = sd_writeMarked(text, out);
    if (result) *result = r;
    return out.text();
}

TEST(SdHeader, DocHeaderIsTheLetterPageLayout) {
    SdStringOutput out;
    EXPECT_TRUE(sd_writeDocHeader(out));
    EXPECT_EQ(out.text(), "(DOC (DPI 300)(DPC 30)(LPI 24)(PWID 8.50 in)(PLEN 11.00 in)\n"
                          "     (LANDSCAPE 0)(TOP 1.00 in)(BOT 1.00 in)(LFT 1.00 in)(RGT 1.00 in)\n"
                          "     (FNSTYLE 0)(FNSTART 1)(PGSTART 1)(TAB 5 col)(HTHRES 3 col)\n"
                          "     (FNFONT 1)(PGFONT 1)(PMRG 0.00 in)(CODEPAGE 850)\n"
                          "     (USER VORLEX !@#$%)\n"
                          ")\n");
}

TEST(SdHeader, MainOpenCountsTheParagraphs) {
    SdStringOutput out;
    EXPECT_TRUE(sd_writeMainOpen(out, 17));
    // NPARS alone is closed; MAIN and BLOCK stay open for the paragraphs.
    EXPECT_EQ(out.text(), "(MAIN (BLOCK (NPARS 17)\n");
}

TEST(SdHeader, EntryOpenHangsFromTheColumn) {
    struct Case {
        int column;
        const char* expected;
    } cases[] = {
        {41, "(PAR (CSIZE NORMAL)(LFT 41 col)(RGT 0.00 in)(INDENT -41 col)(ALIGN L)(SPACE 3)\n(T "},
        {5, "(PAR (CSIZE NORMAL)(LFT 5 col)(RGT 0.00 in)(INDENT -5 col)(ALIGN L)(SPACE 3)\n(T "},
    };
    for (const Case& c : cases) {
        SdStringOutput out;
        EXPECT_TRUE(sd_writeEntryOpen(out, c.column));
        EXPECT_EQ(out.text(), c.expected) << c.column;
    }
    SdStringOutput out;
    EXPECT_TRUE(sd_writeTextOpen(out));
    EXPECT_EQ(out.text(), "(T ");
}

TEST(SdHeader, FontPositionCharacters) {
    struct Case {
        int ch, font;
    } cases[] = {{'1', 1},  {'6', 6}, {'9', 9}, {'0', 10}, {'!', 11},
                 {'*', 20}, {' ', 0}, {'+', 0}, {'A', 0},  {0, 0}};
    // The cases include both sides of the range 33 to 42: ' ' is 32 and '+' is 43, and both give
    // 0.
    for (const Case& c : cases)
        EXPECT_EQ(sd_fontOfChar(c.ch), c.font) << c.ch;
}

TEST(SdHeader, MarkedTextWritesFontSwitchesAsGroups) {
    struct Case {
        const char* text;
        const char* expected;
        int result;
    } cases[] = {
        {"", "", 1},
        {"abc", "abc", 'c'},
        {"\0056", "(F 6)", ')'},
        {"\0050x", "(F 10)x", 'x'},
        {"\005!", "(F 11)", ')'},
        {"a\0056~\0051", "a(F 6)~(F 1)", ')'},
        {"a\\\\b", "a\\\\b", 'b'}, // backslashes arrive doubled and stay so
        {"\xe9", "\xe9", 0xe9},    // the last byte is reported unsigned
        {"ab\005", "ab", 'b'},     // a trailing marker has no position
    };
    for (const Case& c : cases) {
        // No case expects 0, so a result that was not stored would be noticed.
        int result = 0;
        EXPECT_EQ(marked(c.text, &result), c.expected) << c.text;
        EXPECT_EQ(result, c.result) << c.text;
    }
}

// Whichever byte the output refuses, the operation reports the failure; the
// complete text is reported as written.
TEST(SdHeader, EveryFailedWriteIsReported) {
    SdStringOutput whole;
    sd_writeDocHeader(whole);
    sd_writeMainOpen(whole, 3);
    sd_writeEntryOpen(whole, 41);
    // Adds "x(F 3)y". A failed write returns -1, so a result of 'y' stands for complete success
    // below.
    int last = sd_writeMarked("x\0053y", whole);
    ASSERT_EQ(last, 'y');
    size_t n = whole.text().size();
    // The limit n is included: that pass has room for everything and must succeed, while the
    // shorter ones must fail.
    for (size_t limit = 0; limit <= n; ++limit) {
        SdStringOutput out(limit);
        bool ok = sd_writeDocHeader(out) && sd_writeMainOpen(out, 3) && sd_writeEntryOpen(out, 41);
        int r = ok ? sd_writeMarked("x\0053y", out) : -1;
        EXPECT_EQ(r == 'y', limit == n) << limit;
        EXPECT_EQ(out.failed(), limit < n) << limit;
        // The output holds exactly the first `limit` bytes, so nothing was added after the refused
        // one.
        EXPECT_EQ(out.text(), whole.text().substr(0, limit));
    }
}

} // namespace
