#include "numberer/nb_structured.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numberer/nb_build.h"
#include "numberer/nb_main.h"
#include "numberer/nb_run.h"
#include "numberer/nb_test_shortcuts.h"
#include "sdoc/sd_read.h"
#include "tests/e2e_support.h"

namespace tallix {

namespace {

BufRef runOf(const char* text) {
    BufRef run;
    SdStringInput in(text);
    sd_readRun(run, in);
    return run;
}

TEST(NbSkip, AShiftJoinsOnlyTheCharacterAfterIt) {
    struct Case {
        const char* run;
        int steps; // elements that one skip from position 0 passes
    } cases[] = {
        {"ab)", 1},
        {"a(S 2)bc)", 3},       // a, the shift and b are one position
        {"a(S 1)(E H)\nb)", 2}, // the page end after the shift is reached
        {"a(S 1)(BOX (DIM 1 1)(T x))b)", 2},
        {"(S 1)(S 2)xy)", 3}, // a shift before a shift stands alone
        {"a(S 1))", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        BufRef run = runOf(c.run);
        size_t expected = 0;
        for (int i = 0; i < c.steps; ++i)
            expected = sd_next(run, expected);
        EXPECT_EQ(nb_skip(run, 0), expected);
    }
}

class PassCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        runStateClear();
        counterFont = NOFONT;
    }
    void TearDown() override { runStateClear(); }
};

TEST_F(PassCopy, NextBlockCopiesTheProlog) {
    SdStringInput in("(QUILLMARK 4)\n(FONT 1 A 2 counter 3 B)\n(DOC (X 1)(PGSTART 7))\n"
                     "(HEADER (BLOCK (NPARS 1)");
    SdStringOutput out, toc;
    PassDocument doc{in};
    firstPgstart = false;
    ASSERT_TRUE(nextBlock(doc, &out, &toc));
    EXPECT_EQ(out.text(), "(QUILLMARK 4)\n(FONT 1 A 2 counter 3 B)\n(DOC (X 1)(PGSTART 7))\n"
                          "(HEADER (BLOCK ");
    EXPECT_EQ(toc.text(), "(QUILLMARK 4)\n(FONT 1 A 2 counter 3 B)\n(DOC (X 1)(PGSTART 7))\n");
    EXPECT_TRUE(doc.header);
    EXPECT_EQ(counterFont, 2);
    EXPECT_EQ(curPage, 7);
}

TEST_F(PassCopy, FontTablesLoseNothing) {
    struct Case {
        const char* in;
        const char* out;
        int font;
    } cases[] = {
        {"(FONT 1 A\t\n2 COUNTER)", "(FONT 1 A 2 COUNTER )", 2},
        {"(FONT 1 A 2)", "(FONT 1 A 2)", NOFONT},
        {"(FONT -x COUNTER)", "(FONT -x COUNTER )", NOFONT},
        {"(FONT 4 a\\)b 5 COUNTER 6 C)", "(FONT 4 a\\)b 5 COUNTER 6 C)", 5},
        {"(PGSTART -)", "(PGSTART -)", NOFONT},
        // Names that would read back as numbers, or be passed over as
        // white space, keep their escape.
        {"(FONT 1 \\6 2 -\\5 3 +\\7x 9 COUNTER)", "(FONT 1 \\6 2 -\\5 3 +\\7x 9 COUNTER )", 9},
        {"(FONT 1 \\\x0bv 2 \\\rr 3 \\+)", "(FONT 1 \\\x0bv 2 \\\rr 3 \\+ )", NOFONT},
        {"(FONT 1 A 0\\", "(FONT 1 A 0", NOFONT}, // cut off after a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        counterFont = NOFONT;
        SdStringInput in(c.in);
        SdStringOutput out;
        PassDocument doc{in};
        EXPECT_FALSE(nextBlock(doc, &out, nullptr));
        EXPECT_EQ(out.text(), c.out);
        EXPECT_EQ(counterFont, c.font);
        // Read again, the table comes back as it was written.
        SdStringInput again(out.text());
        SdStringOutput twice;
        PassDocument second{again};
        nextBlock(second, &twice, nullptr);
        EXPECT_EQ(twice.text(), out.text());
    }
}

// A byte that begins neither a number nor a name is kept where it stands,
// and the pairs after it are still read.
TEST_F(PassCopy, AFontTableWithANulByteIsCopiedAndStillRead) {
    const std::string table("(FONT \0 1 A \0\0 2 COUNTER)", 25);
    SdStringInput in(table);
    SdStringOutput out, toc;
    PassDocument doc{in};
    EXPECT_FALSE(nextBlock(doc, &out, &toc));
    EXPECT_EQ(out.text(), std::string("(FONT \0"
                                      "1 A \0\0"
                                      "2 COUNTER )",
                                      24));
    EXPECT_EQ(toc.text(), out.text());
    EXPECT_EQ(counterFont, 2);
}

TEST_F(PassCopy, GroupsInABlockAreWrittenEachOnItsOwnLine) {
    SdStringInput in("(NPARS 2)\n(X a\\)b)(Y)\n(PAR rest");
    SdStringOutput out;
    PassDocument doc{in};
    EXPECT_TRUE(nextPar(doc, &out));
    EXPECT_EQ(out.text(), "(NPARS 2)\n(X a\\)b)\n(Y )\n");
    SdStringInput end(" x\n)");
    PassDocument closing{end};
    SdStringOutput tail;
    EXPECT_FALSE(nextPar(closing, &tail));
    EXPECT_EQ(tail.text(), " x)");
    // A group cut off by the end of the input is written closed, like any
    // other, so that a truncated document does not grow on every run.
    SdStringInput cut("(NPARS 2)\n(PA \n");
    PassDocument truncated{cut};
    SdStringOutput kept;
    EXPECT_FALSE(nextPar(truncated, &kept));
    EXPECT_EQ(kept.text(), "(NPARS 2)\n(PA \n)\n");
    EXPECT_TRUE(truncated.cut);
}

// Structured documents that meet every path of the scan and of the tree:
// paragraphs in the writer's form and out of it (other heads, line ends
// where the writer puts none, font changes it would not write), plain
// text, escapes, counter variables of every kind, page and line ends with
// and without their line end, shifts, boxes, notes, tails, header and
// footer blocks, page starts and font tables; then, for some, a few bytes
// changed at random.
class StructuredBook {
  public:
    explicit StructuredBook(unsigned seed) : rng_(seed) {}

    std::string document() {
        std::string s = "(QUILLMARK 4)\n";
        s += pick(8)   ? "(FONT 1 STANDARD 2 COUNTER 3 ITALIC)\n"
             : pick(2) ? "(FONT 1 STANDARD 3 COUNTER 2 ITALIC)\n"
                       : "(FONT 1 STANDARD 2 counter)\n";
        s += pick(2) ? "(DOC (PGSTART " + std::to_string(pick(9)) + "))\n" : "(DOC )\n";
        // A large document crosses the reader's blocks, often inside a
        // paragraph: it holds none of the variables that end a run early.
        big_ = pick(8) == 0;
        if (pick(4) == 0 && !big_) s += "(HEADER " + block(2) + ")\n";
        s += "(MAIN " + block(big_ ? 1000 : 1 + pick(60)) + ")\n";
        if (pick(5) == 0) s += "(FOOTER " + block(1) + ")\n";
        if (pick(6) == 0) s = nbtest::withCrLf(s);
        if (pick(3) == 0) damage(s);
        return s;
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string block(int pars) {
        std::string s = "(BLOCK (NPARS ";
        (s += std::to_string(pars + pick(3) - 1)) += ")\n";
        for (int i = 0; i < pars; ++i)
            s += paragraph();
        return s + ")";
    }
    std::string head() {
        switch (pick(8)) {
        case 0:
            return "(ALIGN C)\n(T ";
        case 1:
            return "(CSIZE NORMAL)(ALIGN L)(SPACE 3)(T "; // no line end before the run
        case 2:
            return "(CSIZE NORMAL)\n(ALIGN L)\n(T ";
        case 3:
            return "(CSIZE NORMAL)(ALIGN L)(SPACE 3)\n(T  ";
        default:
            return "(CSIZE NORMAL)(ALIGN L)(SPACE 3)\n(T ";
        }
    }
    // A label defined once (a second definition ends the run), or one that
    // may be defined or not, to refer to.
    std::string newLabel() { return "label" + letters(defined_++); }
    std::string anyLabel() { return "label" + letters(pick(defined_ + 3)); }
    static std::string letters(int n) {
        std::string s;
        do {
            s += char('a' + n % 26);
            n /= 26;
        } while (n > 0);
        return s;
    }
    std::string plain() {
        static const char* const words[] = {"the", "space", "E", "a", "x-y", "Vector", "12"};
        std::string s;
        for (int i = 0, n = pick(30); i < n; ++i)
            s += std::string(i ? " " : "") + words[pick(7)];
        return s;
    }
    std::string token() {
        // Old numbers that clash and cases 25 to 28 (unexpected text in a
        // variable) end the run: rarer than the others.
        int kind = pick(44);
        if ((kind == 22 || (kind >= 25 && kind <= 28)) && (big_ || pick(6) != 0)) kind = 40;
        // Chapters and sections among page ends clash with the old numbers.
        if ((kind == 17 || kind == 18) && big_) kind = 19;
        switch (kind) {
        case 0:
            return "\\\\";
        case 1:
            return "\\(x\\)";
        case 2:
            return "\\c";
        case 3:
            return "\\h";
        case 4:
            return "\t";
        case 5:
            return "\n";
        case 6:
            return "(F 3)it(F 1)";
        case 7:
            return "(F 3)"; // runs on
        case 8:
            return "(F 1)";
        case 9:
            return "(F 01)";
        case 10:
            return "(F 2) (F 1)";
        case 11:
            return "(E S)\n";
        case 12:
            return "(E S)";
        case 13:
            return "(E L)\n";
        case 14:
            return "(S 3)";
        case 15:
            return "(BOX (DIM 1 1)\n(T in a box (F 2)E(F 1)))";
        case 16:
            return "(N (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T note (F 2)E(F 1)))\n))";
        case 17:
            return "(F 2)H(F 1)";
        case 18:
            return "(F 2)S(F 1)";
        case 19:
        case 20:
        case 21:
            return "(F 2)E(F 1)";
        case 22:
            return "(F 2)E" + std::to_string(pick(30)) + "(F 1)";
        case 23:
            return "(F 2)E>" + newLabel() + "=E(F 1)";
        case 24:
            return "(F 2)<" + anyLabel() + "(F 1)";
        case 25:
            return "(F 2)?(F 1)";
        case 26:
            return "(F 2)e(F 1)";
        case 27:
            return "(F 2)"; // the counter font runs on
        case 28:
            return "(F 2)E(F 2)x(F 1)";
        case 29:
            return "(X 1)";
        default:
            return plain();
        }
    }
    std::string paragraph() {
        std::string s = "(PAR " + head();
        // Mostly a blank between tokens: variables that touch read as one,
        // and digits right after a variable as its old number, which often
        // ends the run.
        for (int i = 0, n = pick(8); i < n; ++i) {
            if (i > 0 && (big_ || pick(8) != 0)) s += ' ';
            s += token();
        }
        s += ")";
        if (pick(30) == 0) s += "\n(X tail)";
        return s + ")\n";
    }
    // A few bytes replaced, inserted or removed: broken groups, stray
    // escapes and line ends among them.
    void damage(std::string& s) {
        static const char bytes[] = {'(', ')', '\\', '\n', ' ', 'F',  '2',
                                     'E', 'S', 'T',  0,    1,   '\r', 26};
        nbtest::damage(s, std::string_view(bytes, sizeof bytes), rng_);
    }

    std::mt19937 rng_;
    int defined_ = 0;  // labels defined so far
    bool big_ = false; // the document is large
};

TEST(StructuredShortcuts, GiveWhatTheGeneralPathGivesOnSoundAndDamagedBooks) {
    nbtest::expectShortcutsChangeNothing<StructuredBook>("tallix", tallixBuild, structuredShortcuts,
                                                         160);
}

// A page end's line end copied before a variable that numbering removes:
// the writer writes that line end only before a further element.
TEST(StructuredShortcuts, ARestEmptiedAfterAPageEndGivesWhatTheGeneralPathGives) {
    const nbtest::Book book = {{"CONFIG.NUM", "H - I . 1\nS H 1 . 2\nE S 1 . 1\n"},
                               {"DOC.QMK", "(QUILLMARK 4)\n(FONT 1 STANDARD 2 COUNTER 3 ITALIC)\n"
                                           "(DOC (DPI 300)(PGSTART 1))\n(MAIN (BLOCK (NPARS 3)\n"
                                           "(PAR (ALIGN L)\n(T abc(E S)\n(F 2)?(F 1)))\n"
                                           "(PAR (ALIGN L)\n(T abc(E S)\n(F 2)?))\n"
                                           "(PAR (ALIGN L)\n(T (E S)\n(F 2)?))\n))\n"}};
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"DOC", "-THS"}, {"DOC", "-R"}}) {
        nbtest::expectSameOutcome(
            nbtest::numberedInChild(book, args, "tallix", tallixBuild, structuredShortcuts, true),
            nbtest::numberedInChild(book, args, "tallix", tallixBuild, structuredShortcuts, false));
    }
}

} // namespace

} // namespace tallix
