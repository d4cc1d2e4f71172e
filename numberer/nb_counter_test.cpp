/*
 * Tests that values and whole numbers are written and read back in the number styles, and that
 * counters in a small hierarchy reset, shorten and complete each other as intended. The first
 * tests call the value functions directly. The fixture tests load the same styles into both global
 * tables, set values from the outside in, and compare texts or number lists, which run from the
 * innermost level outwards.
 */
#include "numberer/nb_counter.h"

#include <gtest/gtest.h>

#include "numberer/nb_style.h"

namespace tallix {

namespace {

using V = std::vector<int16_t>;

// The letter cases around 26 and 52 pin the carry, where "BA" and not "AA" follows "Z". Negative
// values appear as 65536 plus the value, so -3 is 65533.
TEST(FormatValue, AllStyles) {
    struct Case {
        char style;
        int16_t v;
        const char* text;
    } cases[] = {
        {'1', 0, ".0"},
        {'A', 0, ".0"},
        {'i', 0, ".0"},
        {'1', 12, ".12"},
        {'1', -3, ".65533"},
        {'A', 1, ".A"},
        {'A', 26, ".Z"},
        {'A', 27, ".BA"},
        {'A', 28, ".BB"},
        {'A', 52, ".BZ"},
        {'A', 53, ".CA"},
        {'a', 27, ".ba"},
        {'I', 4, ".IV"},
        {'i', 4, ".iv"},
        {'i', 1990, ".mcmxc"},
        {'i', 2000, ".mm"},
        {'I', 3888, ".MMMDCCCLXXXVIII"},
        {'i', 49, ".xlix"},
        {'i', 944, ".cmxliv"},
        // Outside what the styles can write: decimal; a value that wrapped
        // below 0 as its 16 bits read without sign.
        {'A', -2, ".65534"},
        {'I', -9, ".65527"},
        {'x', 7, ".7"},
        {'1', -32768, ".32768"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.style, '.', c.v), c.text) << c.style << " " << c.v;
    EXPECT_EQ(formatValue('1', '-', 3), "-3");
}

// Every 16-bit value, in every style, reads back as itself from the text it
// is written as, so numbers past 32767 stay number texts on later runs.
TEST(FormatValue, EveryValueReadsBackInEveryStyle) {
    for (char style : {'1', 'A', 'a', 'I', 'i', 'x'}) {
        // The loop variable is an int because an int16_t could not pass 32767 to end the loop.
        for (int v = -32768; v <= 32767; ++v) {
            // The leading separator is cut off, as parseValue expects the bare value.
            std::string text = formatValue(style, '.', static_cast<int16_t>(v)).substr(1);
            ASSERT_EQ(parseValue(style, text), v) << style << " " << v << " " << text;
        }
    }
}

// Covers mixed case, trailing characters, empty texts and digits in letter or roman styles.
// "65537" wraps to 1, and the unknown style "x" yields its character code.
TEST(ParseValue, AllStyles) {
    struct Case {
        char style;
        const char* text;
        int16_t v;
    } cases[] = {
        {'1', "12", 12}, {'1', "12b", 12},     {'1', "x", 0},     {'1', "", 0},
        {'A', "BA", 27}, {'A', "ba", 27},      {'a', "Z", 26},    {'A', "", 1},
        {'A', "3", 3},   {'i', "MCMXC", 1990}, {'i', "mm", 2000}, {'I', "iv", 4},
        {'i', "12", 12}, {'i', "xlix", 49},    {'i', "viii", 8},  {'I', "cd", 400},
        {'i', "q", 0},   {'i', "iiii", 4},     {'x', "abc", 'x'}, {'1', "65537", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseValue(c.style, c.text), c.v) << c.style << " " << c.text;
}

// H: roman chapters; S: sections in H, depth 2; E: equations in S.
class Hierarchy : public testing::Test {
  protected:
    void SetUp() override {
        readStylesText(counters, "H - I\nS H 1 . 2\nE S 1 . 1\nF P\n");
        readStylesText(oldCounters, "H - I\nS H 1 . 2\nE S 1 . 1\nF P\n");
    }
    void TearDown() override {
        counters.clear();
        oldCounters.clear();
        // The tables and the separator set are global, so the extra separators of one test would
        // otherwise still count in the next. The tables must be cleared first.
        takeSeparatorsFrom(counters);
    }
    void place(CounterTable& t, int16_t h, int16_t s, int16_t e) {
        // From the outside in: setting H after S or E would reset them.
        t['H'].set(h);
        t['S'].set(s);
        t['E'].set(e);
    }
};

TEST_F(Hierarchy, StepResetsNestedCounters) {
    place(counters, 2, 3, 5);
    counters['S'].step();
    EXPECT_EQ(counters['E'].value, 0);
    counters['E'].step();
    EXPECT_EQ(counters['E'].value, 1);
    counters['H'].step();
    EXPECT_EQ(counters['S'].value, 0);
    // Stepping H to 3 resets S directly and E through S.
    EXPECT_EQ(counters['E'].numbers().values(), (V{0, 0, 3}));
}

TEST_F(Hierarchy, ResetGivesPOneAndTheRestZero) {
    place(counters, 2, 3, 5);
    counters['P'].set(9);
    counters.resetAll();
    // Resetting with 0 restores the stored reset value, which a new counter has as 0, so the 1 for
    // P comes from reading the styles.
    EXPECT_EQ(counters['P'].value, 1);
    EXPECT_EQ(counters['H'].value, 0);
    EXPECT_EQ(counters['E'].value, 0);
}

TEST_F(Hierarchy, FormatNumberElidesTheContext) {
    place(counters, 2, 3, 5);
    // E has depth 1 and shows its own level; S has depth 2 and includes the chapter.
    EXPECT_EQ(currentNumber(counters['E']), ".5");
    EXPECT_EQ(currentNumber(counters['S']), ".II.3");
    NumList e = NumList::fromOutermost({2, 3, 5});
    const Counter& E = counters['E'];
    EXPECT_EQ(formatNumber(E, e, E.depth), ".5");
    // This also resets E to 0, which changes nothing below, as depth 1 writes the level of E in
    // any case.
    counters['S'].set(4);
    EXPECT_EQ(formatNumber(E, e, E.depth), ".3.5");
    counters['H'].set(1);
    // With H at 1 and S reset to 0, both outer levels differ from the list, so all three are
    // written.
    EXPECT_EQ(formatNumber(E, e, E.depth), ".II.3.5");
    // An empty list writes the current number.
    EXPECT_EQ(formatNumber(E, NumList(), E.depth), ".0");
}

TEST_F(Hierarchy, DepthZeroWritesNothingForItsOwnContext) {
    counters['E'].depth = 0;
    place(counters, 2, 3, 5);
    EXPECT_EQ(currentNumber(counters['E']), "");
    // Depth 0 drops a level only if it and all levels outside it agree. Here 4 differs from the
    // current 5, while the outer 2 and 3 agree and are left out.
    EXPECT_EQ(formatNumber(counters['E'], NumList::fromOutermost({2, 3, 4}), 0), ".4");
}

TEST_F(Hierarchy, SetFromText) {
    counters['S'].setFromText("2.3.");
    EXPECT_EQ(counters['S'].value, 3);
    counters['H'].setFromText("IV");
    EXPECT_EQ(counters['H'].value, 4);
    counters['S'].setFromText("");
    EXPECT_EQ(counters['S'].value, 0);
    // "-" separates parts without any style naming it.
    counters['S'].setFromText("1-7");
    EXPECT_EQ(counters['S'].value, 7);
}

TEST_F(Hierarchy, ParseOldNumberCompletesFromOuterCounters) {
    place(oldCounters, 2, 3, 9);
    const Counter& E = oldCounters['E'];
    // Only the 7 is given; 3 and 2 come from the current S and H.
    EXPECT_EQ(parseOldNumber(E, "7").values(), (V{7, 3, 2}));
    EXPECT_EQ(parseOldNumber(E, "4.7").values(), (V{7, 4, 2}));
    EXPECT_EQ(parseOldNumber(E, "III.4.7").values(), (V{7, 4, 3}));
    EXPECT_EQ(parseOldNumber(E, "X.III.4.7").values(), (V{7, 4, 3})); // beyond the top: ignored
    // With no text even the value of E itself, 9, comes from the context.
    EXPECT_EQ(parseOldNumber(E, "").values(), (V{9, 3, 2}));
    EXPECT_EQ(parseOldNumber(E, "7.").values(), (V{7, 3, 2}));
}

TEST_F(Hierarchy, PageCounterStepsInBothTables) {
    setPage(4);
    EXPECT_EQ(oldCounters['P'].value, 4);
    // F is set after setPage, which would have reset it; only a non-zero value shows that the step
    // clears it.
    counters['F'].set(2);
    oldCounters['F'].set(2);
    stepPage();
    EXPECT_EQ(counters['P'].value, 5);
    EXPECT_EQ(oldCounters['P'].value, 5);
    EXPECT_EQ(counters['F'].value, 0);
    EXPECT_EQ(oldCounters['F'].value, 0);
}

TEST_F(Hierarchy, StyleSeparatorsAreReadBack) {
    // Reading the styles is also what makes ":" known as a separator; the test makes no separate
    // call for it.
    readStylesText(counters, "H - 1\nE H 1 : 2\n");
    readStylesText(oldCounters, "H - 1\nE H 1 : 2\n");
    counters['H'].set(3);
    counters['E'].set(1);
    EXPECT_EQ(currentNumber(counters['E']), ".3:1");
    EXPECT_TRUE(isNumberSeparator(':'));
    EXPECT_FALSE(isNumberSeparator(';'));
    oldCounters['H'].set(5);
    // H is 5 here, so the 3 must come from the text. If ":" were not a separator, the result would
    // be 3, 5.
    EXPECT_EQ(parseOldNumber(oldCounters['E'], "3:1").values(), (V{1, 3}));
    // Unsplit, this text would set 3, the digits before the ":".
    counters['E'].setFromText("3:4");
    EXPECT_EQ(counters['E'].value, 4);
}

} // namespace

} // namespace tallix
