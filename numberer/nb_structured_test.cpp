#include "numberer/nb_structured.h"

#include <gtest/gtest.h>

#include "numberer/nb_run.h"
#include "sdoc/sd_read.h"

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

} // namespace

} // namespace tallix
