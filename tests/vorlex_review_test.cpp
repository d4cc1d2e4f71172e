// The word review on a real terminal: an interactive run of a small book in
// a private tmux server, the decisions typed as a user types them, the
// screen polled for each word asked, and the index it writes read back
// entry by entry.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/e2e_terminal.h"

namespace {

using e2e::Terminal;
using Lines = std::vector<std::string>;

// One book in the format of each build: two paragraphs (or rows), a page
// end after "spaces", and a phrase the document ties; "between", "every"
// and "has" are in the dictionary. The second chapter is read in a later
// run.
struct BookFormat {
    const char* program;
    const char* chapter;
    const char* dictionary;
    const char* secondChapter;
    bool closingAfterQuit; // "Done with all words." also after Quit
};

const BookFormat STRUCTURED = {
    "vorlex",
    "(QUILLMARK 4)\n(FONT 1 STANDARD 6 SYMBOL)\n(MAIN (BLOCK (NPARS 2)\n"
    "(PAR (T Linear maps between vector spaces (E S)preserve linear(F 6)~(F 1)combinations.))\n"
    "(PAR (T Every linear map has a kernel.))\n))\n",
    "(QUILLMARK 4)\n(FONT 1 STANDARD)\n(MAIN (BLOCK (NPARS 3)\n"
    "(PAR (T between))\n(PAR (T every))\n(PAR (T has))\n))\n",
    "(QUILLMARK 4)\n(FONT 1 STANDARD)\n(MAIN (BLOCK (NPARS 1)\n"
    "(PAR (T The image of a linear map.))\n))\n",
    true,
};

const BookFormat LINE = {
    "vorlex3",
    "\\1qm\n\\U1STANDARD\n\\U6SYMBOL\n"
    "\\1Linear maps between vector spaces\f\n"
    "preserve linear\\6~\\1combinations.\n"
    "Every linear map has a kernel.\n",
    "\\1qm\n\\U1STANDARD\nbetween every has\n",
    "\\1qm\n\\U1STANDARD\n\\1The image of a linear map.\n",
    false,
};

// The entries of an index in order, the section headings among them as
// MAYBE and BORING, the symbol font's tilde written as "~".
Lines structuredEntries(std::string index) {
    const std::string tie = "(F 6)~(F 1)";
    for (size_t at; (at = index.find(tie)) != std::string::npos;)
        index.replace(at, tie.size(), "~");
    Lines out;
    for (size_t at = 0; (at = index.find("(T ", at)) != std::string::npos;) {
        at += 3;
        size_t end = std::min(index.find("(E L)", at), index.find("))", at));
        std::string entry = index.substr(at, end - at);
        if (entry.find("<<<<") == 0)
            entry = entry.find("MAYBE") != std::string::npos ? "MAYBE" : "BORING";
        out.push_back(entry);
    }
    return out;
}

// A line-format index: an entry is a main row, its text padded with hard
// blanks to "\[" and its pages, ended by "\,".
Lines lineEntries(std::string index) {
    const std::string tie = "\\6~\\1";
    for (size_t at; (at = index.find(tie)) != std::string::npos;)
        index.replace(at, tie.size(), "~");
    Lines out;
    for (size_t at = 0; at < index.size();) {
        size_t end = index.find('\n', at);
        std::string row = index.substr(at, end - at);
        at = end == std::string::npos ? index.size() : end + 1;
        if (row.size() < 2 || row.compare(row.size() - 2, 2, "\\,") != 0) continue;
        row.erase(row.size() - 2);
        if (row.find("<<<<") == 0) {
            out.push_back(row.find("MAYBE") != std::string::npos ? "MAYBE" : "BORING");
            continue;
        }
        size_t pad = row.find("\\ "), pages = row.find("\\[");
        std::string text = row.substr(0, std::min(pad, pages));
        out.push_back(pages == std::string::npos ? text : text + " " + row.substr(pages + 2));
    }
    return out;
}

class TerminalReview : public ::testing::TestWithParam<const BookFormat*> {
  protected:
    TerminalReview() : format(*GetParam()) {
        book.write("CHAP1.QMK", format.chapter);
        book.write("BORING.NDX", format.dictionary);
    }

    // The program on `arguments` in an 80 by 24 terminal.
    std::string command(const std::string& arguments) const {
        return e2e::program(format.program) + " " + arguments;
    }
    std::string env() const {
        return format.closingAfterQuit ? "" : std::string("QMKFILES=") + QT_BIN_DIR;
    }
    Lines entries() const {
        std::string index = book.read("CHAP1.NDX");
        return format.closingAfterQuit ? structuredEntries(index) : lineEntries(index);
    }
    // After Quit: the closing message where the build shows it.
    void afterQuit(const Terminal& t) const {
        if (!format.closingAfterQuit) return;
        ASSERT_TRUE(t.waitFor("Done with all words.")) << t.screen();
        t.keys({"Enter"});
    }

    // Starts vorlex on `inputs` and accepts the dialog's texts.
    void start(Terminal& t, int inputs) {
        ASSERT_TRUE(t.usable()) << "tmux is needed";
        ASSERT_TRUE(t.waitFor("Input file 1:")) << t.screen();
        for (int i = 0; i <= inputs; ++i)
            t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Index file:")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Boring words:")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("First page#:")) << t.screen();
        t.keys({"Enter"});
    }
    // Waits until `word` is asked about, then types `keys`.
    void answer(const Terminal& t, const std::string& word, const Lines& keys) {
        ASSERT_TRUE(t.waitFor("         " + word + "\n")) << word << "\n" << t.screen();
        ASSERT_TRUE(t.waitFor("Maybe   Boring   Include   Phrase   Quit")) << t.screen();
        t.keys(keys);
    }
    void finish(const Terminal& t, int exitCode) {
        ASSERT_TRUE(t.waitFor("FINISHED")) << t.screen();
        EXPECT_EQ(t.exitCode(), exitCode) << t.screen();
        EXPECT_TRUE(t.terminalRestored());
    }

    const BookFormat& format;
    e2e::ScratchDir book;
};

TEST_P(TerminalReview, DecisionsPhrasesAndQuitThenASecondRunAsksTheRest) {
    {
        Terminal t(command("CHAP1"), book.path(), 80, 24, env());
        start(t, 1);
        answer(t, "Linear", {"i"});
        answer(t, "maps", {"b"});
        answer(t, "vector", {"m"});
        answer(t, "spaces", {"p", "Up", "Enter"});
        ASSERT_TRUE(t.waitFor("Flip words?")) << t.screen();
        EXPECT_NE(t.screen().find("No   Yes"), std::string::npos);
        t.keys({"y"});
        ASSERT_TRUE(t.waitFor("Phrase   spaces,~vector")) << t.screen();
        answer(t, "preserve", {"m"});
        // The document's own phrase: only the flip is asked.
        ASSERT_TRUE(t.waitFor("         linear~combinations")) << t.screen();
        ASSERT_TRUE(t.waitFor("Flip words?")) << t.screen();
        t.keys({"Enter"});
        // "linear" is Linear on the screen: not asked again.
        answer(t, "map", {"m"});
        answer(t, "kernel", {"q"});
        ASSERT_TRUE(t.waitFor("Do you want to quit?")) << t.screen();
        EXPECT_EQ(t.line("Include  Linear"), "Include  Linear");
        EXPECT_EQ(t.line("Boring   maps"), "Boring   maps");
        EXPECT_EQ(t.line("Phrase   linear"), "Phrase   linear~combinations");
        EXPECT_EQ(t.line("Maybe    map"), "Maybe    map");
        t.keys({"y"});
        afterQuit(t);
        finish(t, 0);
        EXPECT_NE(t.screen().find("Writing CHAP1.NDX...\n6 words written."), std::string::npos)
            << t.screen();
    }
    EXPECT_EQ(entries(), (Lines{"linear 1, 2", "linear~combinations 2", "spaces,~vector 1", "MAYBE",
                                "map 2", "preserve 2", "BORING", "maps"}));
    // Again over the book and a new chapter: asked are the maybe words, the
    // word left undecided, and the new chapter's new words.
    book.write("CHAP2.QMK", format.secondChapter);
    {
        Terminal t(command("CHAP1 CHAP2"), book.path(), 80, 24, env());
        start(t, 2);
        for (const char* word : {"preserve", "map", "kernel", "The", "image"})
            answer(t, word, {"i"});
        answer(t, "of", {"b"});
        ASSERT_TRUE(t.waitFor("Done with all words.")) << t.screen();
        EXPECT_EQ(t.line("Include"), "Include  preserve"); // the first line shown
        t.keys({"Enter"});
        finish(t, 0);
    }
    EXPECT_EQ(entries(),
              (Lines{"image 3", "kernel 2", "linear 1, 2, 3", "linear~combinations 2", "map 2, 3",
                     "preserve 2", "spaces,~vector 1", "The 3", "MAYBE", "BORING", "maps", "of"}));
    EXPECT_TRUE(book.exists("CHAP1.OLD"));
}

TEST_P(TerminalReview, CtrlCAsksTheQuitDialogAndASecondOneQuitsWithTheWordsKept) {
    Terminal t(command("CHAP1"), book.path(), 80, 24, env());
    start(t, 1);
    answer(t, "Linear", {"C-c"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?")) << t.screen();
    t.keys({"n"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?", false)) << t.screen();
    answer(t, "Linear", {"i"});
    answer(t, "maps", {"C-c"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?")) << t.screen();
    t.keys({"C-c"});
    afterQuit(t);
    finish(t, 0);
    EXPECT_EQ(entries(), (Lines{"Linear 1", "MAYBE", "BORING"}));
}

// Termination and hang-up close the screen and write the index with the
// words decided so far, then end the run as the signal does.
TEST_P(TerminalReview, SignalsKeepTheWordsDecided) {
    for (int sig : {SIGTERM, SIGHUP}) {
        Terminal t(command("CHAP1"), book.path(), 80, 24, env());
        start(t, 1);
        answer(t, "Linear", {"i"});
        answer(t, "maps", {"b"});
        answer(t, "vector", {"p"});
        ASSERT_TRUE(t.waitFor("Combine this word")) << t.screen();
        pid_t pid = t.programPid();
        ASSERT_GT(pid, 0);
        kill(pid, sig);
        finish(t, 128 + sig);
        EXPECT_EQ(entries(), (Lines{"Linear 1", "MAYBE", "BORING", "maps"})) << sig;
        std::remove(book.file("CHAP1.NDX").c_str());
        std::remove(book.file("CHAP1.OLD").c_str());
    }
}

// A fatal error in the review's run closes the screen, reports, and writes
// the index from what was decided.
TEST_P(TerminalReview, AFatalErrorReportsAndKeepsTheWords) {
    book.write("CHAP2.QMK", format.secondChapter);
    Terminal t(command("CHAP1 CHAP2"), book.path(), 80, 24, env());
    start(t, 2);
    answer(t, "Linear", {"i"});
    std::remove(book.file("CHAP2.QMK").c_str()); // gone before it is read
    answer(t, "maps", {"b"});
    answer(t, "vector", {"m"});
    answer(t, "spaces", {"m"});
    answer(t, "preserve", {"m"});
    ASSERT_TRUE(t.waitFor("Flip words?")) << t.screen();
    t.keys({"Enter"});
    answer(t, "map", {"i"});
    answer(t, "kernel", {"i"});
    finish(t, 1);
    EXPECT_NE(t.screen().find("[cd_readFiles] VORLEX ERROR: Can't open file CHAP2.QMK.\n"
                              "Writing CHAP1.NDX...\n"),
              std::string::npos)
        << t.screen();
    EXPECT_EQ(entries(), (Lines{"kernel 2", "linear 1, 2", "linear~combinations 2", "map 2",
                                "MAYBE", "preserve 2", "spaces 1", "vector 1", "BORING", "maps"}));
}

TEST_P(TerminalReview, AResizeRepaintsTheReview) {
    Terminal t(command("CHAP1"), book.path(), 80, 24, env());
    start(t, 1);
    answer(t, "Linear", {"i"});
    answer(t, "maps", {"p"});
    ASSERT_TRUE(t.waitFor("Combine this word")) << t.screen();
    t.tmux({"resize-window", "-t", "qt", "-x", "60", "-y", "20"});
    ASSERT_TRUE(t.waitFor("The terminal is too small")) << t.screen();
    t.tmux({"resize-window", "-t", "qt", "-x", "100", "-y", "30"});
    ASSERT_TRUE(t.waitFor("Include  Linear")) << t.screen();
    EXPECT_NE(t.screen().find("Combine this word with preceding words to a phrase."),
              std::string::npos);
    t.keys({"Up", "Enter"});
    ASSERT_TRUE(t.waitFor("Flip words?")) << t.screen();
    t.keys({"y"});
    ASSERT_TRUE(t.waitFor("Phrase   maps,~Linear")) << t.screen();
    answer(t, "vector", {"q"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?")) << t.screen();
    t.keys({"y"});
    afterQuit(t);
    finish(t, 0);
    EXPECT_EQ(entries()[0], "maps,~Linear 1");
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, TerminalReview, ::testing::Values(&STRUCTURED, &LINE),
                         [](const ::testing::TestParamInfo<const BookFormat*>& info) {
                             return std::string(info.param->program);
                         });

} // namespace
