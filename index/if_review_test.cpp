#include "index/if_review.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "index/cd_build.h"
#include "index/cd_collect.h"
#include "index/cd_dict.h"
#include "index/cd_driver.h"
#include "index/cd_format.h"
#include "index/cd_run.h"
#include "index/cd_write.h"
#include "index/if_screens.h"
#include "index/ms_messages.h"
#include "platform/pl_files.h"
#include "platform/tx_text.h"
#include "screen/kb_keys.h"
#include "screen/test_screen.h"
#include "tests/e2e_support.h"

namespace vorlex {

namespace {

// Terminal rows of the 80 x 24 layout: the word and type areas side by
// side, then the two menu lines.
constexpr int AREA_TOP = 13, AREA_BOTTOM = 20, MENU1 = 22, MENU2 = 23;

using Lines = std::vector<std::string>;

// What the screen showed when a key was read.
struct Scene {
    std::string menu1, menu2;
    int highlighted = 0; // rows of the word area with reversed cells
    Lines reversed;      // those rows, "#" where a cell is reversed
};

// The test screen's keys, each read after a look at the screen.
class WatchedKeys : public KeySource {
  public:
    explicit WatchedKeys(TestScreen& screen) : screen_(screen) {}
    bool read(BiosKey& key) override {
        Scene s{screen_.text(MENU1), screen_.text(MENU2), 0, {}};
        for (int row = AREA_TOP; row <= AREA_BOTTOM; ++row) {
            if (screen_.reversed(row).empty()) continue;
            ++s.highlighted;
            s.reversed.push_back(screen_.reversed(row));
        }
        scenes.push_back(s);
        return screen_.keys.read(key);
    }
    bool waiting() override { return screen_.keys.waiting(); }

    std::vector<Scene> scenes;

  private:
    TestScreen& screen_;
};

struct BuildChoice {
    explicit BuildChoice(const IndexBuild* b) { setBuild(*b); }
};

const char* const ITEMS = "Maybe   Boring   Include   Phrase   Quit";

class Review : public ::testing::TestWithParam<const IndexBuild*> {
  protected:
    Review() : choice(GetParam()), screen(GetParam()->screen), watch(screen) {
        squiggle[1] = symbolFont;
        if_init();
        if_screen();
        if_beginReview(run);
        pl_setKeySource(&watch);
    }
    ~Review() override {
        if_term();
        pl_setKeySource(nullptr);
        setBuild(vorlexBuild);
    }

    // A word of the text, or a phrase the document tied, on `page`.
    Word* word(const std::string& text, int page = 1) { return new Word(text.c_str(), 1, page); }
    static std::string tie(const Lines& words) {
        std::string t;
        for (const std::string& w : words)
            t += (t.empty() ? "" : std::string(squiggle)) + w;
        return t;
    }
    Word* marked(const Lines& words, int page = 1) {
        Word* w = word(tie(words), page);
        w->type = WD_INCLUDE;
        return w;
    }
    int show(Word* w) { return if_showWord(w, run); }
    // A fresh screen showing `words`, each classified maybe.
    void prepare(const Lines& words) {
        if_keepWords(run);
        if_screen();
        for (const std::string& w : words) {
            screen.type("m");
            ASSERT_EQ(show(word(w)), 1);
        }
        watch.scenes.clear();
    }

    // The lines of the type and word areas.
    Lines area() const {
        Lines out;
        for (int row = AREA_TOP; row <= AREA_BOTTOM; ++row)
            if (!screen.text(row).empty()) out.push_back(screen.text(row));
        return out;
    }
    int highlightedRows() const {
        int n = 0;
        for (int row = AREA_TOP; row <= AREA_BOTTOM; ++row)
            n += !screen.reversed(row).empty();
        return n;
    }
    const Word* inTable(const std::string& text) const {
        Word probe(text.c_str(), 0, 0);
        return run.table.find(&probe);
    }
    std::string newestText() const {
        const Word* w = dispQueue.look(dispQueue.length() - 1);
        return w ? w->word : "";
    }
    bool asked(const std::string& line2) const {
        for (const Scene& s : watch.scenes)
            if (s.menu2 == line2) return true;
        return false;
    }

    BuildChoice choice;
    vorlex::Run run;
    TestScreen screen;
    WatchedKeys watch;
};

TEST_P(Review, ARepeatedWordJoinsTheEntryShownWithoutAQuestion) {
    screen.type("mi");
    EXPECT_EQ(show(word("Alpha", 1)), 1);
    EXPECT_EQ(show(word("beta", 2)), 1);
    EXPECT_EQ(show(word("alpha", 3)), 1); // no key read for it
    EXPECT_EQ(watch.scenes.size(), 2u);
    EXPECT_EQ(screen.keys.left(), 0u);
    ASSERT_EQ(dispQueue.length(), 2);
    const Word* alpha = dispQueue.look(0);
    EXPECT_STREQ(alpha->word, "alpha"); // the spelling with fewer capitals, as the table keeps it
    ASSERT_EQ(alpha->pages.size(), 2u);
    EXPECT_EQ(alpha->pages.begin()[1].page, 3);
    EXPECT_EQ(area(), (Lines{"Maybe    Alpha", "Include  beta"}));
    EXPECT_EQ(watch.scenes[0].menu1, ITEMS);
    EXPECT_EQ(watch.scenes[0].menu2, "Don't include this word in the index but ask again later.");
}

TEST_P(Review, TheSeventhWordPushesTheOldestIntoTheTable) {
    const Lines words = {"one", "two", "three", "four", "five", "six", "seven"};
    prepare(words);
    EXPECT_EQ(dispQueue.length(), 6);
    ASSERT_NE(inTable("one"), nullptr);
    EXPECT_EQ(inTable("one")->type, WD_MAYBE);
    EXPECT_EQ(inTable("two"), nullptr);
    // The eighth: Phrase, Up beyond the six joinable lines, Enter.
    screen.type("P");
    for (int i = 0; i < 7; ++i)
        screen.key(KEY_UP_CODE);
    screen.type("\rN");
    EXPECT_EQ(show(word("eight")), 1);
    ASSERT_EQ(watch.scenes.size(), 10u);
    EXPECT_EQ(watch.scenes[7].highlighted, 6); // at Up beyond: six lines, no more
    EXPECT_EQ(watch.scenes[9].menu1, ms_fliplist[2]);
    EXPECT_EQ(watch.scenes[9].menu2, ms_flip);
    EXPECT_NE(inTable("two"), nullptr);
    ASSERT_EQ(dispQueue.length(), 1);
    EXPECT_EQ(newestText(), tie({"three", "four", "five", "six", "seven", "eight"}));
    EXPECT_EQ(dispQueue.look(0)->type, WD_INCLUDE);
    EXPECT_EQ(area(),
              (Lines{"Maybe    one", "Maybe    two", "Phrase   three~four~five~six~seven~eight"}));
    EXPECT_EQ(highlightedRows(), 0);
}

TEST_P(Review, PhraseSelection) {
    struct Case {
        Lines before; // shown before the new word "gamma", each maybe
        Lines keys;   // a key name, or the characters to type
        std::string joined;
        std::string typeLine; // the new entry's line in the areas
        size_t lines;         // in the areas afterwards
        bool flipAsked;
        long bells;
    } cases[] = {
        {{}, {"P", "\r"}, "gamma", "Include  gamma", 1, false, 0},
        {{"alpha", "beta"}, {"P", "\r"}, "gamma", "Include  gamma", 3, false, 0},
        {{"alpha", "beta"},
         {"P", "Up", "Up", "Up", "Down", "\r", "\r"},
         tie({"beta", "gamma"}),
         "Phrase   beta~gamma",
         2,
         true,
         0},
        {{"alpha", "beta"},
         {"P", "3", "N"},
         tie({"alpha", "beta", "gamma"}),
         "Phrase   alpha~beta~gamma",
         1,
         true,
         0},
        {{"alpha", "beta"},
         {"P", "4", "0", "\x1b", "3", "N"},
         tie({"alpha", "beta", "gamma"}),
         "Phrase   alpha~beta~gamma",
         1,
         true,
         3},
        {{"alpha", "beta"},
         {"P", "Up", "Up", "2", "N"},
         tie({"beta", "gamma"}),
         "Phrase   beta~gamma",
         2,
         true,
         0},
    };
    for (const Case& c : cases) {
        prepare(c.before);
        long bells = pl_bellCount();
        for (const std::string& k : c.keys) {
            if (k == "Up")
                screen.key(KEY_UP_CODE);
            else if (k == "Down")
                screen.key(KEY_DOWN_CODE);
            else
                screen.type(k);
        }
        EXPECT_EQ(show(word("gamma")), 1) << c.typeLine;
        EXPECT_EQ(screen.keys.left(), 0u) << c.typeLine;
        EXPECT_EQ(newestText(), c.joined);
        EXPECT_EQ(dispQueue.look(dispQueue.length() - 1)->type, WD_INCLUDE) << c.typeLine;
        EXPECT_EQ(area().back(), c.typeLine);
        EXPECT_EQ(area().size(), c.lines) << c.typeLine;
        EXPECT_EQ(asked(ms_flip), c.flipAsked) << c.typeLine;
        EXPECT_EQ(pl_bellCount() - bells, c.bells) << c.typeLine;
        EXPECT_EQ(highlightedRows(), 0) << c.typeLine;
    }
    // A line whose words would make more than six is not joinable.
    prepare({});
    screen.type("\r");
    ASSERT_EQ(show(marked({"aa", "bb", "cc", "dd", "ee", "ff"})), 1);
    EXPECT_EQ(if_phraseLines(), 1);
    watch.scenes.clear();
    screen.type("P");
    screen.key(KEY_UP_CODE);
    screen.type("\r");
    EXPECT_EQ(show(word("gamma")), 1);
    EXPECT_EQ(area().back(), "Include  gamma");
    EXPECT_FALSE(asked(ms_flip));
}

TEST_P(Review, TheSelectionIsHighlightedOverTheCharactersShown) {
    prepare({"alpha", "beta"});
    screen.type("P");
    screen.key(KEY_UP_CODE);
    screen.key(KEY_UP_CODE);
    screen.type("\r\r");
    ASSERT_EQ(show(word("gamma")), 1);
    // Up, Up, Enter: one, two, three lines, each over its word alone.
    ASSERT_EQ(watch.scenes.size(), 5u);
    EXPECT_EQ(watch.scenes[1].reversed, (Lines{"         #####"}));
    EXPECT_EQ(watch.scenes[2].reversed, (Lines{"         ####", "         #####"}));
    EXPECT_EQ(watch.scenes[3].highlighted, 3);
    // A phrase is highlighted over the characters it shows, its separator
    // one of them.
    prepare({});
    screen.type("\r"); // not flipped
    ASSERT_EQ(show(marked({"ab", "cd"})), 1);
    screen.type("P");
    screen.key(KEY_UP_CODE);
    screen.type("\r\r");
    watch.scenes.clear();
    ASSERT_EQ(show(word("word")), 1);
    ASSERT_EQ(watch.scenes.size(), 4u);
    EXPECT_EQ(watch.scenes[2].reversed, (Lines{"         #####", "         ####"}));
    EXPECT_EQ(newestText(), tie({"ab", "cd", "word"}));
}

TEST_P(Review, AnEntryOfAFontWithoutScreenGlyphsShowsInTheStandardFont) {
    ASSERT_EQ(ft_read("BOLD", '2'), 0);
    std::string bold = std::string(1, build().escapeByte) + "2Bold" + build().escapeByte + "1";
    screen.type("i");
    ASSERT_EQ(show(word(bold)), 1);
    EXPECT_EQ(area(), (Lines{"Include  Bold"}));
}

TEST_P(Review, FlipChoices) {
    struct Case {
        Lines words;
        const char* keys;
        int itemLine; // of ms_fliplist
        std::string shown;
    } cases[] = {
        {{"linear", "algebra"}, "Y", 0, "algebra,~linear"},
        {{"linear", "algebra"}, "\r", 0, "linear~algebra"},
        {{"linear", "algebra"}, "\x1b", 0, "linear~algebra"},
        {{"aa", "bb", "cc"}, "2", 1, "bb~cc,~aa"},
        {{"aa", "bb", "cc"}, "1", 1, "cc,~aa~bb"},
        {{"aa", "bb", "cc", "dd", "ee"}, "3", 2, "cc~dd~ee,~aa~bb"},
    };
    for (const Case& c : cases) {
        prepare({});
        screen.type(c.keys);
        EXPECT_EQ(show(marked(c.words)), 1) << c.shown;
        ASSERT_EQ(watch.scenes.size(), 1u) << c.shown;
        EXPECT_EQ(watch.scenes[0].menu1, ms_fliplist[c.itemLine]) << c.shown;
        EXPECT_EQ(watch.scenes[0].menu2, ms_flip) << c.shown;
        EXPECT_EQ(area(), (Lines{"Phrase   " + c.shown}));
    }
}

TEST_P(Review, EscAndUpShowTheMenuAgain) {
    screen.type("\x1b");
    screen.key(KEY_UP_CODE);
    screen.type("b");
    EXPECT_EQ(show(word("alpha")), 1);
    ASSERT_EQ(watch.scenes.size(), 3u);
    for (const Scene& s : watch.scenes)
        EXPECT_EQ(s.menu1, ITEMS);
    EXPECT_EQ(dispQueue.look(0)->type, WD_BORING);
    EXPECT_EQ(area(), (Lines{"Boring   alpha"}));
}

TEST_P(Review, QuitNoAsksAgainAndQuitYesKeepsEveryWord) {
    screen.type("m");
    ASSERT_EQ(show(word("alpha")), 1);
    watch.scenes.clear();
    screen.type("qnqy");
    EXPECT_EQ(show(word("beta")), 0);
    ASSERT_EQ(watch.scenes.size(), 4u);
    EXPECT_EQ(watch.scenes[1].menu1, ms_yesno);
    EXPECT_EQ(watch.scenes[1].menu2, ms_quit);
    EXPECT_EQ(watch.scenes[2].menu1, ITEMS);
    EXPECT_TRUE(dispQueue.isempty());
    ASSERT_NE(inTable("alpha"), nullptr);
    EXPECT_EQ(inTable("alpha")->type, WD_MAYBE);
    ASSERT_NE(inTable("beta"), nullptr); // kept, undecided
    EXPECT_EQ(inTable("beta")->type, WD_NONE);
}

TEST_P(Review, CtrlCAsksTheQuitDialog) {
    // In the menu: the quit dialog, whose No goes back to the menu.
    screen.keys.add(BIOS_BREAK);
    screen.type("ni");
    ASSERT_EQ(show(word("alpha")), 1);
    EXPECT_EQ(watch.scenes[1].menu2, ms_quit);
    EXPECT_EQ(watch.scenes[2].menu1, ITEMS);
    EXPECT_EQ(dispQueue.look(0)->type, WD_INCLUDE);
    // While a phrase is selected: No goes on with the selection.
    watch.scenes.clear();
    screen.type("P");
    screen.key(KEY_UP_CODE);
    screen.keys.add(BIOS_BREAK);
    screen.type("n\rY");
    ASSERT_EQ(show(word("beta")), 1);
    ASSERT_EQ(watch.scenes.size(), 6u);
    EXPECT_EQ(watch.scenes[3].menu2, ms_quit);
    EXPECT_EQ(watch.scenes[4].menu1, ITEMS);
    EXPECT_EQ(watch.scenes[4].menu2, "Combine this word with preceding words to a phrase.");
    EXPECT_EQ(watch.scenes[4].highlighted, 2);
    EXPECT_EQ(newestText(), tie({"beta,", "alpha"}));
    // In the flip dialog: No asks the flip again.
    watch.scenes.clear();
    screen.keys.add(BIOS_BREAK);
    screen.type("n\r");
    ASSERT_EQ(show(marked({"gamma", "delta"})), 1);
    ASSERT_EQ(watch.scenes.size(), 3u);
    EXPECT_EQ(watch.scenes[2].menu2, ms_flip);
    // A second Ctrl+C in the quit dialog quits, keeping every word.
    for (const char* where : {"menu", "phrase", "flip"}) {
        prepare({"alpha"});
        if (std::string(where) == "phrase") screen.type("P");
        screen.keys.add(BIOS_BREAK);
        screen.keys.add(BIOS_BREAK);
        Word* w = std::string(where) == "flip" ? marked({"gamma", "delta"}) : word("epsilon");
        EXPECT_EQ(show(w), 0) << where;
        EXPECT_EQ(screen.keys.left(), 0u) << where;
        EXPECT_TRUE(dispQueue.isempty()) << where;
        EXPECT_NE(inTable("alpha"), nullptr) << where;
        EXPECT_EQ(highlightedRows(), 0) << where;
    }
    EXPECT_NE(inTable("epsilon"), nullptr);
}

TEST_P(Review, TheClosingStep) {
    struct Case {
        bool quit;
        bool shown; // "Done with all words."
    } cases[] = {{false, true}, {true, build().review.closingAfterQuit}};
    for (const Case& c : cases) {
        prepare({"alpha"});
        if (c.shown) screen.type("\r");
        run.reviewer->done(run, c.quit);
        EXPECT_EQ(screen.keys.left(), 0u) << c.quit;
        EXPECT_EQ(asked(ms_done), c.shown) << c.quit;
        if (!c.shown) continue; // a quit has sent every entry to the table
        EXPECT_EQ(watch.scenes[0].menu1, ms_ok);
        EXPECT_TRUE(dispQueue.isempty());
        EXPECT_NE(inTable("alpha"), nullptr);
    }
    // The OK ends with Enter, O or Esc.
    for (const char* key : {"\r", "o", "\x1b"}) {
        screen.type(key);
        EXPECT_EQ(if_done(run), 0);
        EXPECT_EQ(screen.keys.left(), 0u) << key;
    }
}

TEST_P(Review, MarkedPhrases) {
    // Already flipped in the document: shown without a question.
    EXPECT_EQ(show(marked({"algebra,", "linear"})), 1);
    EXPECT_TRUE(watch.scenes.empty());
    EXPECT_EQ(area(), (Lines{"Phrase   algebra,~linear"}));
    // Flipped here: this build may send every entry shown to the table.
    screen.type("m");
    ASSERT_EQ(show(word("group")), 1);
    screen.type("Y");
    ASSERT_EQ(show(marked({"vector", "space"})), 1);
    EXPECT_EQ(area().back(), "Phrase   space,~vector");
    EXPECT_EQ(dispQueue.isempty(), build().review.flipKeepsShown);
    EXPECT_EQ(inTable("group") != nullptr, build().review.flipKeepsShown);
    // A phrase of entries still shown takes the flipped one back in its
    // natural order; entries gone to the table are not joinable.
    screen.type("P");
    screen.key(KEY_UP_CODE);
    screen.type("\r");
    if (!build().review.flipKeepsShown) screen.type("N");
    ASSERT_EQ(show(word("basis")), 1);
    EXPECT_EQ(screen.keys.left(), 0u);
    EXPECT_EQ(newestText(),
              build().review.flipKeepsShown ? "basis" : tie({"vector", "space", "basis"}));
}

TEST_P(Review, TheReviewerAsksOnlyWhatTheTableCannotDecide) {
    auto entry = [&](const char* text, unsigned char type) {
        Word* w = new Word(text, 0, 0);
        w->type = type & 3;
        run.add(w);
    };
    entry("known", WD_INCLUDE);
    entry("perhaps", WD_MAYBE);
    entry("the", WD_NONE);
    entry("dull", WD_BORING);
    Word* phrase = new Word(tie({"linear", "algebra"}).c_str(), 0, 0);
    phrase->type = WD_INCLUDE;
    run.add(phrase);
    Reviewer& r = *run.reviewer;
    EXPECT_TRUE(r.word(word("Known", 4), run));
    EXPECT_TRUE(r.word(word("the", 4), run));
    EXPECT_TRUE(r.word(word("dull", 4), run));
    EXPECT_TRUE(r.phrase(marked({"linear", "algebra"}, 5), run));
    EXPECT_TRUE(watch.scenes.empty());
    EXPECT_TRUE(dispQueue.isempty());
    EXPECT_EQ(inTable("known")->pages.size(), 1u);
    EXPECT_EQ(inTable(tie({"linear", "algebra"}))->pages.size(), 1u);
    EXPECT_TRUE(r.text(TokenText{"known", 5}, 1, 6, run));
    EXPECT_EQ(inTable("known")->pages.size(), 2u);
    EXPECT_FALSE(r.text(TokenText{"perhaps", 7}, 1, 6, run));
    EXPECT_FALSE(r.text(TokenText{"fresh", 5, cd_hash("fresh")}, 1, 6, run));
    EXPECT_EQ(inTable("fresh"), nullptr);
    // A maybe word is asked again; left undecided at Quit, it stays maybe.
    screen.type("qy");
    EXPECT_FALSE(r.word(word("perhaps", 7), run));
    EXPECT_EQ(inTable("perhaps")->type, WD_MAYBE);
    EXPECT_EQ(inTable("perhaps")->pages.size(), 1u);
}

std::string buildName(const ::testing::TestParamInfo<const IndexBuild*>& info) {
    return info.param->programName;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Review, ::testing::Values(&vorlexBuild, &vorlex3Build),
                         buildName);

// Answers every question as an automatic run decides it: Maybe for a word,
// for a marked phrase one flip with -f and none without, then OK.
class AutomaticAnswers : public KeySource {
  public:
    AutomaticAnswers(TestScreen& screen, bool flip) : screen_(screen), flip_(flip) {}
    bool read(BiosKey& key) override {
        const std::string line1 = screen_.text(MENU1), line2 = screen_.text(MENU2);
        char c = 27;
        if (line2 == ms_flip) {
            c = !flip_ ? 'N' : line1 == ms_fliplist[0] ? 'Y' : '1';
            ++flips;
        } else if (line1 == ITEMS) {
            c = 'M';
            ++words;
        } else if (line2 == ms_done) {
            c = '\r';
        } else {
            ADD_FAILURE() << "an unexpected question: " << line1 << " | " << line2;
        }
        key = {pl_scanOfChar(static_cast<unsigned char>(c)), static_cast<uint8_t>(c)};
        return true;
    }
    bool waiting() override { return true; }

    long words = 0, flips = 0;

  private:
    TestScreen& screen_;
    bool flip_;
};

// The phases of an interactive run after the file dialog, as the driver
// runs them, on the test screen.
void reviewedRun(vorlex::Run& run) {
    run.settings.indexLineEnd = cd_indexLineEnd(run.settings);
    squiggle[1] = symbolFont;
    if_init();
    if_screen();
    if_beginReview(run);
    cd_readDict(run, run.settings.boringFile, DICT_BORING);
    cd_readDict(run, run.settings.indexFile, DICT_PREVIOUS);
    cd_readFiles(run);
    if_term();
    cd_write(run, run.settings.indexFile);
}

class InteractiveRun : public ::testing::TestWithParam<const IndexBuild*> {
  protected:
    ~InteractiveRun() override { setBuild(vorlexBuild); }
    // The example book of the build's format.
    std::string examples() const {
        return std::string(QT_SOURCE_DIR) +
               (GetParam() == &vorlexBuild ? "/examples/" : "/examples/line/");
    }
};

TEST_P(InteractiveRun, TheDecisionsOfAnAutomaticRunGiveItsIndex) {
    for (bool flip : {false, true}) {
        e2e::ScratchDir dir;
        for (const char* name : {"CHAP1.QMK", "CHAP2.QMK", "CHAP3.QMK", "BORING.NDX"})
            dir.write(name, e2e::readFile(examples() + name));
        std::vector<std::string> args = {"CHAP1", "CHAP2", "CHAP3", "-i", "AUTO", "-a"};
        if (flip) args.push_back("-f");
        EXPECT_EQ(e2e::run(e2e::program(GetParam()->programName), args, dir.path()).exitCode, 0);
        const std::string home = pl_getcwd();
        ASSERT_EQ(pl_chdir(dir.path()), 0);
        setBuild(*GetParam());
        ::testing::internal::CaptureStdout();
        long words, flips;
        {
            vorlex::Run run;
            run.settings.inputFiles = {"CHAP1.QMK", "CHAP2.QMK", "CHAP3.QMK"};
            run.settings.indexFile = "REVIEW.NDX";
            run.settings.flipPhrases = flip;
            TestScreen screen(GetParam()->screen);
            dr_useSysdir(QT_SOURCE_DIR "/sys");
            AutomaticAnswers answers(screen, flip);
            pl_setKeySource(&answers);
            reviewedRun(run);
            pl_setKeySource(nullptr);
            words = answers.words;
            flips = answers.flips;
        }
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(pl_chdir(home), 0);
        EXPECT_GT(words, 100);
        EXPECT_GT(flips, 0);
        ASSERT_TRUE(dir.exists("REVIEW.NDX"));
        EXPECT_EQ(dir.read("REVIEW.NDX"), dir.read("AUTO.NDX")) << flip;
    }
}

// The line format's interactive run loads the screen font of every font a
// document declares; one the system directory lacks is declared all the
// same, and a conflict is still fatal.
TEST(InteractiveFonts, LineDocumentsLoadTheScreenFontsTheyDeclare) {
    struct Sink : EntrySink {
        void take(Word* w) override { delete w; }
    };
    for (bool automatic : {false, true}) {
        setBuild(vorlex3Build);
        vorlex::Run run;
        run.settings.automatic = automatic;
        TestScreen screen(vorlex3Build.screen);
        // SYMBOL's screen font, here with the standard font's glyphs.
        screen.dir.write("SYMBOL.SFN", e2e::readFile(QT_SOURCE_DIR "/sys/STANDARD.SFN"));
        dr_useSysdir(screen.dir.path());
        TextInput in;
        in.openBytes("\\1qm\n\\U6SYMBOL\n\\U2BOLD\nalpha beta\n");
        Sink sink;
        EXPECT_TRUE(run.format().readEntries(in, false, run, sink));
        EXPECT_STREQ(ft_name(6), "SYMBOL");
        EXPECT_STREQ(ft_name(2), "BOLD");
        EXPECT_EQ(ft_addr(6, kb_toxfont('~')) != nullptr, !automatic);
        EXPECT_EQ(ft_addr(2, kb_toxfont('A')), nullptr);
        if (automatic) continue;
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                TextInput again;
                again.openBytes("\\1qm\n\\U6GREEK\nalpha\n");
                run.format().readEntries(again, false, run, sink);
            },
            ::testing::ExitedWithCode(1),
            "\\[ft_read\\] VORLEX ERROR: Font position conflict: GREEK");
    }
    setBuild(vorlexBuild);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, InteractiveRun, ::testing::Values(&vorlexBuild, &vorlex3Build),
                         buildName);

} // namespace

} // namespace vorlex
