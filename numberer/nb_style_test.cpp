/*
 * Feeds small style texts to the reader and checks the counter links, styles, separators and
 * depths it leaves in a table. Most cases pass a string straight to readStylesText; the last two
 * go through readStyles, for what only opening a file can show. Stepping a counter then shows
 * whether the links really carry resets.
 */
#include "numberer/nb_style.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "numberer/nb_counter.h"
#include "numberer/nb_test_support.h"

namespace tallix {

namespace {

class Styles : public testing::Test {
  protected:
    CounterTable t;
    // Reading styles also hands the table's separators to state that outlives the table, so a
    // default table puts them back for the next test.
    void TearDown() override { takeSeparatorsFrom(CounterTable()); }
};

TEST_F(Styles, EmptyFileLeavesIndependentArabicCounters) {
    readStylesText(t, "");
    for (char c = 'A'; c <= 'Z'; ++c) {
        EXPECT_EQ(t[c].parent, nullptr);
        EXPECT_EQ(t[c].style, '1');
        EXPECT_EQ(t[c].separator, '.');
        EXPECT_EQ(t[c].depth, 1);
        EXPECT_EQ(t[c].value, c == 'P' ? 1 : 0);
        EXPECT_EQ(t[c].resetValue, c == 'P' ? 1 : 0);
    }
}

TEST_F(Styles, LinesAndTheirFields) {
    readStylesText(t,
                   "E S 1 . 1\n" // parent described later: linked at once
                   "H - I\n"
                   "S H 1 . 2\n"
                   "Q\n"                // one field: skipped
                   "q H A\n"            // lower-case first field: skipped
                   "7 H A\n"            // digit: skipped
                   "X 0\n"              // two fields, no parent: defaults
                   "L\tH\ta\t-\t-3\n"   // tabs, negative depth
                   "W H roman :: 12x\n" // longer fields use their first character
                   "  comment line\n");
    EXPECT_EQ(t['E'].parent, &t['S']);
    EXPECT_EQ(t['S'].parent, &t['H']);
    EXPECT_EQ(t['H'].parent, nullptr);
    EXPECT_EQ(t['H'].style, 'I');
    EXPECT_EQ(t['S'].depth, 2);
    EXPECT_EQ(t['Q'].parent, nullptr);
    EXPECT_EQ(t['X'].parent, nullptr);
    EXPECT_EQ(t['X'].style, '1');
    EXPECT_EQ(t['L'].style, 'a');
    EXPECT_EQ(t['L'].separator, '-');
    // The depth is masked to 16 bits and cast back to signed: -3 becomes 65533, then -3 again.
    EXPECT_EQ(t['L'].depth, -3);
    EXPECT_EQ(t['W'].style, 'r');
    EXPECT_EQ(t['W'].separator, ':');
    EXPECT_EQ(t['W'].depth, 12);
    EXPECT_EQ(t['H'].children.count(), 3); // S, L, W
}

// Relinking E to B leaves E among A's children, so stepping A still resets it from 5 to 0.
TEST_F(Styles, LaterLineWinsAndEarlierParentStillResets) {
    readStylesText(t, "E A 1\nE B i - 0\n");
    EXPECT_EQ(t['E'].parent, &t['B']);
    EXPECT_EQ(t['E'].style, 'i');
    EXPECT_EQ(t['E'].depth, 0);
    t['E'].set(5);
    t['A'].step();
    EXPECT_EQ(t['E'].value, 0);
}

TEST_F(Styles, CyclesAreBrokenAtTheClosingLink) {
    readStylesText(t, "A B\nB C\nC A\nD D\n");
    EXPECT_EQ(t['A'].parent, &t['B']);
    EXPECT_EQ(t['B'].parent, &t['C']);
    // C already reaches A through B, so the closing link is refused; D reaches itself at once.
    EXPECT_EQ(t['C'].parent, nullptr);
    EXPECT_EQ(t['D'].parent, nullptr);
    t['C'].step(); // terminates
    EXPECT_EQ(formatNumber(t['A'], t['A'].numbers(), 5), ".1.0.0");
    // A stale child link counts too: B left under A, then A under B.
    CounterTable u;
    readStylesText(u, "B A\nB C\nA B\n");
    EXPECT_EQ(u['A'].parent, nullptr);
}

// The 79 x's fill exactly one piece and are skipped as a single field; the next piece starts at E
// and is described like a fresh line.
TEST_F(Styles, LongLinesAreReadInPieces) {
    std::string line(79, 'x');
    readStylesText(t, line + "E H i\n");
    EXPECT_EQ(t['E'].parent, &t['H']);
    EXPECT_EQ(t['E'].style, 'i');
}

TEST_F(Styles, ReadsAFileInTextMode) {
    e2e::ScratchDir dir; // of its own: suites of other checkouts may run at the same time
    std::string name = dir.file("CONFIG.NUM");
    {
        std::ofstream f(name, std::ios::binary);
        // The literal is split after \x1a because F is a hex digit and would join the escape. That
        // byte ends the text, so F gets no parent.
        f << "S H 1 . 2\r\nE S\r\n\x1a"
             "F H\n";
    }
    readStyles(t, name);
    EXPECT_EQ(t['S'].depth, 2);
    EXPECT_EQ(t['E'].parent, &t['S']);
    EXPECT_EQ(t['F'].parent, nullptr);
}

TEST(StylesDeath, MissingFileIsFatal) {
    CounterTable t;
    EXPECT_REPORT(readStyles(t, "no-such-dir/CONFIG.NUM"),
                  "\nTALLIX ERROR: Can't open file no-such-dir/CONFIG.NUM.\n");
}

} // namespace

} // namespace tallix
