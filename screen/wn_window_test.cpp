#include "screen/wn_window.h"

#include <gtest/gtest.h>

#include "screen/kb_keys.h"
#include "screen/test_screen.h"

namespace {

// A window whose rule is on terminal row 2 and whose three text lines are
// terminal rows 3 to 5 (half-lines 5 to 10, lines drawn at 6, 8, 10).
class Windows : public ::testing::TestWithParam<const ScreenBuild*> {
  protected:
    // The screen member is complete before the body runs, so wn_open has a loaded driver to draw
    // with.
    Windows() : screen(*GetParam()) { wn_open(win, 4, 10, 2, 11); }

    std::vector<std::string> lines() const {
        return {screen.text(3), screen.text(4), screen.text(5)};
    }

    TestScreen screen;
    Window win;
};

using Lines = std::vector<std::string>;

TEST_P(Windows, OpenErasesAndDrawsTheRule) {
    EXPECT_EQ(win.top, 5);
    EXPECT_EQ(win.row, 4);
    // Columns 2 to 11 give ten rule characters behind two empty cells. A loop builds them because
    // the character takes several bytes in UTF-8.
    EXPECT_EQ(
        screen.text(2), "  " + [] {
            std::string rule;
            for (int i = 0; i < 10; ++i)
                rule += "\u2500";
            return rule;
        }());
}

TEST_P(Windows, LinesScrollUpWhenTheWindowIsFull) {
    for (const char* s : {"one", "two", "three", "four", "five"})
        wn_putstring(win, s);
    // The fourth and fifth lines each scroll the text by two half-lines, so the row stays at 10
    // and the two oldest lines are gone.
    EXPECT_EQ(lines(), (Lines{"  three", "  four", "  five"}));
    EXPECT_EQ(win.row, 10);
    wn_putstring(win, "a longer line than fits");
    EXPECT_EQ(screen.text(5), "  a longer l");
}

TEST_P(Windows, LinesKeepTheirSpacingInAWindowOfOddHeight) {
    Window tall; // lines at half-lines 14, 16 and 18; half-line 19 stays free
    wn_open(tall, 12, 19, 0, 9);
    for (const char* s : {"one", "two", "three", "four", "five"})
        wn_putstring(tall, s);
    // The fourth line would be at 20, past 19, so it takes over row 18 instead of moving to 19.
    EXPECT_EQ(tall.row, 18);
    std::vector<int> drawn;
    for (int row = 13; row <= 19; ++row)
        if (screen.driver.grid().at(row, 0).code != 0) drawn.push_back(row);
    EXPECT_EQ(drawn, (std::vector<int>{14, 16, 18}));
    EXPECT_EQ(screen.text(7), "three");
    EXPECT_EQ(screen.text(9), "five");
}

TEST_P(Windows, DeleteAndClear) {
    wn_deleteline(win); // empty: nothing changes
    EXPECT_EQ(win.row, 4);
    wn_putstring(win, "one");
    wn_putstring(win, "two");
    wn_deleteline(win);
    EXPECT_EQ(lines(), (Lines{"  one", "", ""}));
    // The deletion put the row back to 6, so this line is drawn at 8, where "two" had been.
    wn_putstring(win, "new");
    EXPECT_EQ(lines(), (Lines{"  one", "  new", ""}));
    wn_clear(win);
    EXPECT_EQ(lines(), (Lines{"", "", ""}));
    EXPECT_NE(screen.text(2), ""); // the rule stays
    // Clearing set the row to 4, so this line is drawn at 6, which is terminal row 3.
    wn_putstring(win, "first");
    EXPECT_EQ(screen.text(3), "  first");
}

TEST_P(Windows, PuttextDrawsIntoEarlierLines) {
    wn_putstring(win, "one");
    wn_putstring(win, "two");
    // One line up from row 8 is row 6, and window column 4 is screen column 6.
    wn_puttext(win, "X", 1, 4, true);
    EXPECT_EQ(lines(), (Lines{"  one X", "  two", ""}));
}

TEST_P(Windows, HiliteStopsAtTheRightEdgeAndUndoesItself) {
    wn_putstring(win, "word");
    // Window columns 1 to 20 would be screen columns 3 to 22; the right edge at 11 leaves nine
    // cells.
    wn_hilite(win, 0, 1, 20);
    EXPECT_EQ(screen.reversed(3), "   #########");
    wn_hilite(win, 0, 1, 20);
    EXPECT_EQ(screen.reversed(3), "");
    EXPECT_EQ(screen.text(3), "  word");
}

INSTANTIATE_TEST_SUITE_P(Builds, Windows, ::testing::Values(&testStackBuild, &testRegisterBuild));

TEST(WindowText, FontChangesOfTheStackBuild) {
    TestScreen screen(testStackBuild);
    Window win;
    // The literals are split because a hex escape takes in all hex digits that follow: "\x050b"
    // would be one escape instead of the escape byte, '0' and 'b'.
    wn_open(win, 0, 6, 0, 20);
    // Position 10 has no glyphs: "b" is not drawn; a backslash is no escape.
    wn_putstring(win, "a\x05"
                      "0b\x05"
                      " \\d");
    EXPECT_EQ(screen.text(1), "a \\d");
    EXPECT_EQ(screen.driver.grid().at(2, 0).font, 1);
    // "b" used up column 1 although it was not drawn, so "d" is in column 3, in the font at
    // position ' '.
    EXPECT_EQ(screen.driver.grid().at(2, 3).font, 0);
    wn_puttext(win,
               "\x05"
               "0x",
               0, 10, false);                          // escapes off: the bytes as characters
    EXPECT_EQ(screen.driver.grid().at(2, 10).code, 0); // byte 5 has no glyph
    EXPECT_EQ(screen.driver.grid().at(2, 11).code, '0');
    EXPECT_EQ(screen.driver.grid().at(2, 11).font, 1);
}

TEST(WindowText, FontChangesOfTheRegisterBuild) {
    TestScreen screen(testRegisterBuild);
    Window win;
    wn_open(win, 0, 6, 0, 20);
    wn_putstring(win, "\\\\b\\ d"); // a doubled backslash is one; "\ " is position 0
    EXPECT_EQ(screen.text(1), "\\bd");
    // The second escape and its position character use no column, so "d" directly follows "b" in
    // column 2.
    EXPECT_EQ(screen.driver.grid().at(2, 2).font, 0);
    EXPECT_EQ(screen.driver.grid().at(2, 0).font, 1);
    wn_puttext(win, "\\\\", 0, 10, false); // escapes off: both are drawn
    EXPECT_EQ(screen.text(1), "\\bd       \\\\");
}

// The line editor, field "Name: " in a window of columns 0 to 15: ten
// cells for the text.
class LineEditor : public ::testing::Test {
  protected:
    LineEditor() { wn_open(win, 0, 8, 0, 15); }

    int edit(std::string& text, int bufSize = 80, FieldCheck check = accept) {
        return wn_getinput(win, "Name: ", text, bufSize, check);
    }
    // Static, because FieldCheck is a plain function pointer and cannot carry an object.
    static int accept(std::string&) { return 1; }
    // Terminal row 1 is the first line of the window; a second edit() in the same test draws on
    // the next one.
    std::string shown() const { return screen.text(1); }

    TestScreen screen;
    Window win;
};

TEST_F(LineEditor, TypingInsertsAtTheCursor) {
    // The cursor starts behind "ac". Left and "b" give "abc", Home and ">" give ">abc", and End
    // puts "!" last.
    std::string text = "ac";
    screen.key(KEY_LEFT_CODE);
    screen.type("b");
    screen.key(KEY_HOME_CODE);
    screen.type(">");
    screen.key(KEY_END_CODE);
    screen.type("!\r");
    EXPECT_EQ(edit(text), 1);
    EXPECT_EQ(text, ">abc!");
    EXPECT_EQ(shown(), "Name: >abc!");
    EXPECT_EQ(screen.reversed(1), ""); // the cursor is gone
}

TEST_F(LineEditor, OverwriteReplacesAndAppendsAtTheEnd) {
    std::string text = "abc";
    // Editing starts in insert mode, so Ins switches to overwriting: X and Y replace "a" and "b",
    // while Z has nothing to replace and is appended.
    screen.key(KEY_INS_CODE);
    screen.key(KEY_HOME_CODE);
    screen.type("XY");
    screen.key(KEY_END_CODE);
    screen.type("Z\r");
    EXPECT_EQ(edit(text), 1);
    EXPECT_EQ(text, "XYcZ");
    EXPECT_EQ(shown(), "Name: XYcZ");
}

TEST_F(LineEditor, DeletingKeysAtTheEdgesDoNothing) {
    std::string text = "abc";
    // Of these keys the second Del removes "a" and the last Backspace "b". The ones that find
    // nothing to delete stay silent, unlike refused typing.
    long bells = pl_bellCount();
    screen.key(KEY_DEL_CODE); // at the end
    screen.key(KEY_HOME_CODE);
    screen.key(KEY_BACKSPACE_CODE); // at the start
    screen.key(KEY_LEFT_CODE);
    screen.key(KEY_DEL_CODE);
    screen.key(KEY_RIGHT_CODE);
    screen.key(KEY_BACKSPACE_CODE);
    screen.type("\r");
    EXPECT_EQ(edit(text), 1);
    EXPECT_EQ(text, "c");
    EXPECT_EQ(shown(), "Name: c");
    EXPECT_EQ(pl_bellCount(), bells);
}

TEST_F(LineEditor, CtrlBackspaceClearsTheField) {
    std::string text = "abc";
    screen.key(KEY_CTRL_BACKSPACE_CODE);
    screen.type("d\r");
    EXPECT_EQ(edit(text), 1);
    EXPECT_EQ(text, "d");
    EXPECT_EQ(shown(), "Name: d");
}

TEST_F(LineEditor, AFullFieldRefusesTypingInBothModes) {
    std::string text = "0123456789"; // width 15 - 6 = 9: already more than fits
    text.pop_back();
    long bells = pl_bellCount();
    screen.type("x");
    screen.key(KEY_INS_CODE);
    screen.key(KEY_HOME_CODE);
    screen.type("y\r");
    EXPECT_EQ(edit(text), 1);
    EXPECT_EQ(text, "012345678");
    // One bell for each refused key. The length is checked before the mode, so "y" is refused
    // although it would merely replace "0".
    EXPECT_EQ(pl_bellCount(), bells + 2);
    std::string small;
    screen.type("abc\r");
    EXPECT_EQ(edit(small, 3), 1); // a buffer of 3 holds two characters
    EXPECT_EQ(small, "ab");
}

TEST_F(LineEditor, ARefusedTextKeepsTheEditorOpenAndAChangedOneIsShown) {
    std::string text = "abc";
    long bells = pl_bellCount();
    screen.key(KEY_LEFT_CODE);
    screen.type("\r");  // refused: the cursor stays before "c"
    screen.type("X\r"); // accepted after a change
    int calls = 0;
    // A lambda must capture nothing to convert to FieldCheck, so it reaches the counter through a
    // static pointer, which is set again on each run.
    static int* seen;
    seen = &calls;
    EXPECT_EQ(edit(text, 80,
                   [](std::string& t) {
                       if (++*seen == 1) return 0;
                       t = "CHANGED";
                       return 2;
                   }),
              1);
    // The refusal sounds the one bell. X then makes "abXc", which the second check replaces.
    EXPECT_EQ(pl_bellCount(), bells + 1);
    EXPECT_EQ(text, "CHANGED");
    EXPECT_EQ(shown(), "Name: CHANGED");
}

TEST_F(LineEditor, EscGivesUpKeepingWhatWasTyped) {
    std::string text = "ab";
    screen.type("c\x1b");
    // Esc undoes nothing, since the caller's string was already changed when "c" was typed.
    EXPECT_EQ(edit(text), 0);
    EXPECT_EQ(text, "abc");
}

TEST_F(LineEditor, KeysWithoutMeaningSoundTheBell) {
    std::string text;
    long bells = pl_bellCount();
    // key() splits 59 * 256 into scan code 59 and character 0. A code above 255 without a case in
    // the editor is refused, not typed.
    screen.key(59 * 256); // F1
    screen.key(0x2308);   // Ctrl+H
    screen.key(KEY_UP_CODE);
    screen.type("\r");
    EXPECT_EQ(edit(text), 1);
    EXPECT_EQ(pl_bellCount(), bells + 3);
}

TEST_F(LineEditor, TheCursorShowsWhileAKeyIsAwaited) {
    std::string text = "ab";
    screen.key(KEY_LEFT_CODE);
    screen.type("\r");
    EXPECT_EQ(edit(text), 1);
    // The calls of the last wait: cursor at index 1 (column 7) XORed on,
    // then off again.
    std::vector<int> xorColumns;
    for (const auto& call : screen.driver.calls)
        if (call.function() == 6) xorColumns.push_back(call.words[4]);
    // Six prompt columns and two characters put the first cursor at column 8; Left moves it to 7.
    // Each wait gives a pair of equal columns, and a missing second call would leave the block on
    // the screen.
    EXPECT_EQ(xorColumns, (std::vector<int>{8, 8, 7, 7}));
}

} // namespace
