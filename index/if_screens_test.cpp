/*
 * Plays scripted keys into the file and quit dialogs and checks the returned values, the edited
 * strings, the bell count and the text on the emulated terminal. The fixture gives each test a
 * scratch directory as working directory, an open screen and a choice of build, and undoes all
 * three afterwards. Keys are queued before run() is called, so each script must answer every field
 * in order: the input names, an empty name to end them, the index, the dictionary and the page.
 */
#include "index/if_screens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "index/cd_build.h"
#include "index/cd_driver.h"
#include "index/ms_messages.h"
#include "platform/pl_files.h"
#include "screen/kb_keys.h"
#include "screen/me_menu.h"
#include "screen/test_screen.h"

namespace vorlex {

namespace {

// Terminal rows of the 80 x 24 layout.
constexpr int FILE_RULE = 4, WORD_RULE = 12, MENU_RULE = 21, MENU1 = 22, MENU2 = 23;

std::string rule(int from, int to) {
    std::string r;
    for (int c = from; c <= to; ++c)
        r += "\u2500";
    return r;
}

class FileDialog : public ::testing::TestWithParam<const IndexBuild*> {
  protected:
    // The comma expression selects the build before the screen is constructed from it. Members are
    // built in declaration order, so work already exists here and its path can be entered in the
    // body.
    FileDialog() : screen((setBuild(*GetParam()), GetParam()->screen)) {
        saved = pl_getcwd();
        EXPECT_EQ(pl_chdir(work.path()), 0);
        if_init();
        // Drops the calls made by opening the screen, so that tests see only their own.
        screen.driver.calls.clear();
    }
    ~FileDialog() override {
        if_term();
        // Leaves the scratch directory before work, a member, is destroyed after this body.
        EXPECT_EQ(pl_chdir(saved), 0);
        setBuild(vorlexBuild);
    }

    int run() { return if_getfiles(names, MAXINPUTFILES, indexFile, boringFile, firstPage); }
    // The file area's lines: terminal rows 5 to 11.
    std::vector<std::string> fields() const {
        std::vector<std::string> out;
        // Blank rows are skipped, so an index into the result counts the lines shown, not terminal
        // rows.
        for (int row = 5; row <= 11; ++row)
            if (!screen.text(row).empty()) out.push_back(screen.text(row));
        return out;
    }
    void enter(int times = 1) {
        for (int i = 0; i < times; ++i)
            screen.type("\r");
    }
    void clearField() { screen.key(KEY_CTRL_BACKSPACE_CODE); }

    e2e::ScratchDir work;
    TestScreen screen;
    std::string saved;
    std::vector<std::string> names;
    std::string indexFile, boringFile = "BORING.NDX", firstPage = "1";
};

using Lines = std::vector<std::string>;

TEST_P(FileDialog, TheScreenHasFiveAreasAndTheTitle) {
    if_screen();
    EXPECT_EQ(screen.text(0), rule(0, 79));
    EXPECT_EQ(screen.text(1), ms_title);
    EXPECT_EQ(screen.text(2), ms_copyright());
    EXPECT_EQ(screen.text(3), ms_designers());
    EXPECT_EQ(screen.text(FILE_RULE), rule(0, 79));
    EXPECT_EQ(screen.text(WORD_RULE), rule(0, 79)); // the type and word areas side by side
    EXPECT_EQ(screen.text(MENU_RULE), rule(0, 79));
    // The longest classification name has 7 letters: the type area ends at 7 + 1 = 8 and the word
    // area starts at 7 + 2 = 9. The bottom edges 40 and 22 are 45 - 5 and 45 / 2 rounded down.
    EXPECT_EQ(typeArea.rgt, 8);
    EXPECT_EQ(wordArea.lft, 9);
    EXPECT_EQ(wordArea.bot, 40);
    EXPECT_EQ(fileArea.bot, 22);
    EXPECT_EQ(sc_bot, 40);
    for (int row : {5, 11, 13, 20, MENU1, MENU2})
        EXPECT_EQ(screen.text(row), "") << row;
}

TEST_P(FileDialog, NamesFromTheCommandLineAreAcceptedWithEnter) {
    work.write("CHAP1.QMK", "");
    work.write("CHAP2.QMK", "");
    work.write("BORING.NDX", "");
    names = {"CHAP1.QMK", "CHAP2.QMK"};
    indexFile = "BOOK.NDX";
    enter(6); // two names, the empty third, index, dictionary, page
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(names, (Lines{"CHAP1.QMK", "CHAP2.QMK"}));
    EXPECT_EQ(fields(), (Lines{"Input file 1: CHAP1.QMK", "Input file 2: CHAP2.QMK",
                               "Input file 3:", "Index file:   BOOK.NDX",
                               "Boring words: BORING.NDX", "First page#:  1"}));
    EXPECT_EQ(screen.text(MENU1), ""); // the menu area is cleared at the end
}

TEST_P(FileDialog, InstructionsFollowTheFields) {
    work.write("CHAP1.QMK", "");
    struct Probe : KeySource {
        TestScreen* screen;
        std::vector<std::string> seen;
        // Eleven keys: six for the first name with its Return, one for the empty second, one for
        // the index, two for the dictionary (clear, Return) and one for the page. Each read notes
        // the menu area before handing out its key, which gives the eleven expected entries below.
        std::string keys = "CHAP1\r\r\r\x15\r\r";
        size_t next = 0;
        bool read(BiosKey& key) override {
            seen.push_back(screen->text(MENU1) + "|" + screen->text(MENU2));
            unsigned char c = static_cast<unsigned char>(keys[next++]);
            key = {pl_scanOfChar(c), c};
            if (c == 0x15) key = {14, 127}; // Ctrl+Backspace
            return true;
        }
        bool waiting() override { return true; }
    } probe;
    probe.screen = &screen;
    pl_setKeySource(&probe);
    EXPECT_EQ(run(), 1);
    // The probe is local to this test, so the screen's own keys are put back before it goes out of
    // scope.
    pl_setKeySource(&screen.keys);
    std::string first = std::string(ms_inputFile) + "|";
    std::string second = std::string(ms_inputFile) + "|" + ms_inputDone;
    EXPECT_EQ(probe.seen,
              (Lines{first, first, first, first, first, first, second,
                     std::string(ms_outputFile) + "|", std::string(ms_boringFile) + "|",
                     std::string(ms_boringFile) + "|", std::string(ms_pagePrompt) + "|"}));
    EXPECT_EQ(boringFile, "");
}

TEST_P(FileDialog, ANameGainsItsExtensionAndAMissingOneIsRefused) {
    work.write("CHAP1.QMK", "");
    work.write("BORING.NDX", "");
    long bells = pl_bellCount();
    screen.type("chap1\r");
    screen.type("NOPE\r"); // refused: the bell, the field stays open
    clearField();
    // The empty second name, the index, the dictionary and the page.
    enter(4);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(pl_bellCount(), bells + 1);
    EXPECT_EQ(names, (Lines{"CHAP1.QMK"}));
    EXPECT_EQ(indexFile, "CHAP1.NDX");
    EXPECT_EQ(fields()[0], "Input file 1: CHAP1.QMK");
    EXPECT_EQ(fields()[2], "Index file:   CHAP1.NDX");
}

TEST_P(FileDialog, TheIndexNameIsChecked) {
    work.write("CHAP1.QMK", "");
    // A FIFO makes the completed name QUEUE.NDX exist without being an ordinary file.
    ASSERT_EQ(mkfifo(work.file("QUEUE.NDX").c_str(), 0600), 0);
    names = {"CHAP1.QMK"};
    boringFile = "";
    long bells = pl_bellCount();
    // Accepts the first name and the empty second; the index field then opens with CHAP1.NDX in
    // it, which has to be cleared before typing.
    enter(2);
    clearField();
    screen.type("A*B\r"); // refused
    clearField();
    screen.type("QUEUE\r"); // a previous index that cannot be read: refused
    clearField();
    screen.type("INDEX\r"); // completed
    enter(2);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(pl_bellCount(), bells + 2);
    EXPECT_EQ(indexFile, "INDEX.NDX");
    EXPECT_EQ(fields()[2], "Index file:   INDEX.NDX");
    // The second run starts from the strings the first one left, so the index field now holds
    // INDEX.NDX.
    enter(2);
    clearField();
    screen.type("a.b/INDEX\r"); // a "." anywhere: taken as it is
    enter(2);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(indexFile, "a.b/INDEX");
}

TEST_P(FileDialog, TheIndexFieldStartsFromTheFirstInput) {
    ASSERT_EQ(mkdir(work.file("book").c_str(), 0700), 0);
    work.write("book/CHAP1.QMK", "");
    names = {"book/CHAP1.QMK"};
    boringFile = "";
    // One name, the empty second, then index, dictionary and page; the derived index name keeps
    // the directory.
    enter(5);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(indexFile, "book/CHAP1.NDX");
}

TEST_P(FileDialog, TenInputsMoveOnToTheIndexAndOlderLinesScrollAway) {
    for (int i = 0; i < 10; ++i) {
        std::string n = "C" + std::to_string(i) + ".QMK";
        work.write(n, "");
        names.push_back(n);
    }
    boringFile = "";
    enter(10 + 3); // no eleventh field
    EXPECT_EQ(run(), 10);
    EXPECT_EQ(names.size(), 10u);
    // Thirteen lines were written into seven rows, so the first six have scrolled off and input
    // file 7 is on top.
    EXPECT_EQ(fields(), (Lines{"Input file 7: C6.QMK", "Input file 8: C7.QMK",
                               "Input file 9: C8.QMK", "Input file 10: C9.QMK",
                               "Index file:   C0.NDX", "Boring words:", "First page#:  1"}));
}

TEST_P(FileDialog, EscLeadsToTheQuitDialogAndNoRestartsWithTheTextsKept) {
    work.write("CHAP1.QMK", "");
    work.write("BORING.NDX", "");
    screen.type("CHA\x1b"); // Esc in the first field
    struct Probe : KeySource {
        TestScreen* screen;
        ScriptedKeys* rest;
        std::string line1, line2, highlighted;
        bool read(BiosKey& key) override {
            // Records the quit dialog only the first time it shows; line1 stays set afterwards.
            // The reads themselves are passed on to the scripted keys.
            if (line1.empty() && screen->text(MENU2) == ms_quit) {
                line1 = screen->text(MENU1);
                line2 = screen->text(MENU2);
                highlighted = screen->reversed(MENU1);
            }
            return rest->read(key);
        }
        bool waiting() override { return rest->waiting(); }
    } probe;
    probe.screen = &screen;
    probe.rest = &screen.keys;
    screen.type("\r");     // No, highlighted first
    screen.type("P1\r\r"); // the text kept: "CHA" + "P1"
    screen.type("\x1b");   // Esc in the index field
    screen.type("n");      // No again
    // The third pass: the kept first name, the empty second, index, dictionary and page.
    enter(5);
    pl_setKeySource(&probe);
    EXPECT_EQ(run(), 1);
    pl_setKeySource(&screen.keys);
    EXPECT_EQ(probe.line1, ms_yesno);
    EXPECT_EQ(probe.line2, ms_quit);
    // In "Yes   No" the No stands in columns 6 and 7: six plain columns, then two reversed ones.
    EXPECT_EQ(probe.highlighted, "      ##");
    EXPECT_EQ(names, (Lines{"CHAP1.QMK"}));
}

TEST_P(FileDialog, QuittingReturnsZero) {
    // An empty first name and Esc both lead to the quit dialog, and there Return, Esc and n all
    // mean No. In the last case the empty name is answered with n, the first Esc with Return and
    // the second with y. No keys may be left over, which shows that every pass ended where
    // expected.
    struct Case {
        const char* keys;
    } cases[] = {{"\ry"}, {"\r\x1b\ry"}, {"\x1b\x1b\x1bY"}, {"\rn\x1b\r\x1by"}};
    for (const Case& c : cases) {
        screen.type(c.keys);
        EXPECT_EQ(run(), 0) << c.keys;
        EXPECT_EQ(screen.keys.left(), 0u) << c.keys;
    }
}

TEST_P(FileDialog, TheQuitDialogAnswers) {
    struct Case {
        const char* keys;
        int result;
    } cases[] = {{"\r", 0}, {"y", 1}, {"Y", 1}, {"\x1b", 0}, {"n", 0}};
    for (const Case& c : cases) {
        screen.type(c.keys);
        EXPECT_EQ(if_quit(), c.result) << c.keys;
    }
    // From No, the initial item, one step left reaches Yes.
    screen.key(KEY_LEFT_CODE);
    screen.type("\r");
    EXPECT_EQ(if_quit(), 1);
}

TEST_P(FileDialog, TermWithoutInitDoesNothingAndInitOpensOnce) {
    // The fixture has opened the screen, so this call really closes it; the one after the clear
    // must not reach the driver.
    if_term();
    screen.driver.calls.clear();
    if_term();
    EXPECT_TRUE(screen.driver.calls.empty());
    EXPECT_FALSE(if_isOpen());
    if_init();
    if_init();
    EXPECT_EQ(screen.driver.calls.size(), 2u); // functions 0 and 3, once
    EXPECT_EQ(screen.driver.calls[0].function(), 0);
    EXPECT_EQ(screen.driver.calls[1].function(), 3);
    if_term();
    EXPECT_EQ(screen.driver.calls[2].function(), 2);
    EXPECT_EQ(screen.driver.calls[3].function(), 1);
    EXPECT_FALSE(screen.driver.started());
}

TEST_P(FileDialog, TheFirstPageNumberIsChecked) {
    work.write("CHAP1.QMK", "");
    names = {"CHAP1.QMK"};
    boringFile = "";
    long bells = pl_bellCount();
    // Accepts everything up to the page field: the name, the empty second, the index and the
    // dictionary.
    enter(4);
    clearField();
    screen.type("x9\r");
    clearField();
    screen.type("2-5\r");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(pl_bellCount(), bells + 1);
    EXPECT_EQ(firstPage, "2-5");
}

// Each test runs once per build; expected texts that differ come from the ms_ functions, which
// follow the build selected by the fixture.
INSTANTIATE_TEST_SUITE_P(BothBuilds, FileDialog, ::testing::Values(&vorlexBuild, &vorlex3Build));

} // namespace

} // namespace vorlex
