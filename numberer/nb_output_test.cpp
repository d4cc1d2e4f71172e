/*
 * Checks what SafeOutput leaves on disk after a commit, an abandoned output, an injected fault and
 * a fatal error. The usual path is create, text().write, then commit or an early end; after that
 * read compares contents and list compares the names left. The fault setting is shared by the
 * whole process, so the fixture resets it after each test.
 */
#include "numberer/nb_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "numberer/nb_error.h"
#include "numberer/nb_test_support.h"

namespace tallix {

namespace {

using Words = std::vector<std::string>;
using nbtest::ScratchCwd;

mode_t modeOf(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class Output : public testing::Test {
  protected:
    ScratchCwd dir;
    void TearDown() override { failCommitStep(0); }
};

TEST_F(Output, CommitWithBackupKeepsThePreviousText) {
    dir.write("D.QMK", "old text\n");
    dir.write("D.OLD", "older text\n");
    // create gives these bits to the temporary file before any text is written, and the rename
    // carries them to the target.
    chmod("D.QMK", 0640);
    SafeOutput out;
    ASSERT_TRUE(out.create("D.QMK", LineEnd::CRLF, "D.QMK"));
    out.text().write("new\ntext\n");
    EXPECT_EQ(ScratchCwd::read("D.QMK"), "old text\n"); // untouched while writing
    ASSERT_TRUE(out.commit("D.OLD"));
    EXPECT_EQ(ScratchCwd::read("D.QMK"), "new\r\ntext\r\n");
    EXPECT_EQ(ScratchCwd::read("D.OLD"), "old text\n");
    EXPECT_EQ(modeOf("D.QMK"), 0640u);
    EXPECT_EQ(ScratchCwd::list(), (Words{"D.OLD", "D.QMK"}));
}

TEST_F(Output, CommitWithoutBackupReplacesOrCreates) {
    SafeOutput out;
    // R.NUM does not exist yet, so the mode falls back to that of a fresh file.
    ASSERT_TRUE(out.create("R.NUM", LineEnd::LF, "R.NUM"));
    out.text().write("a E 1\n");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(ScratchCwd::read("R.NUM"), "a E 1\n");
    SafeOutput again;
    ASSERT_TRUE(again.create("R.NUM", LineEnd::LF, "R.NUM"));
    again.text().write("b E 2\n");
    ASSERT_TRUE(again.commit());
    EXPECT_EQ(ScratchCwd::read("R.NUM"), "b E 2\n");
    EXPECT_EQ(ScratchCwd::list(), (Words{"R.NUM"}));
}

TEST_F(Output, ADirectoryAtTheTargetRefusesCreation) {
    mkdir("T.TBL", 0777);
    SafeOutput out;
    EXPECT_FALSE(out.create("T.TBL", LineEnd::LF, "T.TBL"));
    // Nothing stands at this target; creation fails because there is no nodir to hold the
    // temporary file.
    EXPECT_FALSE(out.create("nodir/T.TBL", LineEnd::LF, "T.TBL"));
    EXPECT_EQ(ScratchCwd::list(), (Words{"T.TBL"}));
}

TEST_F(Output, AbandonedOutputLeavesNothing) {
    dir.write("D.QMK", "old\n");
    {
        SafeOutput out;
        ASSERT_TRUE(out.create("D.QMK", LineEnd::LF, "D.QMK"));
        out.text().write("half");
    }
    EXPECT_EQ(ScratchCwd::list(), (Words{"D.QMK"}));
    EXPECT_EQ(ScratchCwd::read("D.QMK"), "old\n");
}

// Every file-system step of a commit can fail; whichever does, the files
// are as they were before, or the commit is complete.
TEST_F(Output, AFailingStepLeavesEveryFileAsItWas) {
    // Where hard links work, steps 1, 2, 4 and 5 are the close, the sync and the two renames, and
    // refusing one fails the commit. Refusing step 3, the link, only turns to the copy, so the
    // commit completes; steps 6 and 7 are then not reached.
    for (int step = 1; step <= 7; ++step) {
        dir.write("D.QMK", "old\n");
        dir.write("D.OLD", "older\n");
        SafeOutput out;
        ASSERT_TRUE(out.create("D.QMK", LineEnd::LF, "D.QMK"));
        out.text().write("new\n");
        failCommitStep(step);
        bool done = out.commit("D.OLD");
        failCommitStep(0);
        if (done) {
            EXPECT_EQ(ScratchCwd::read("D.QMK"), "new\n") << step;
            EXPECT_EQ(ScratchCwd::read("D.OLD"), "old\n") << step;
        } else {
            EXPECT_EQ(ScratchCwd::read("D.QMK"), "old\n") << step;
            EXPECT_EQ(ScratchCwd::read("D.OLD"), "older\n") << step;
        }
        EXPECT_EQ(ScratchCwd::list(), (Words{"D.OLD", "D.QMK"})) << step;
    }
}

TEST_F(Output, FatalErrorRemovesOutputsStillOpen) {
    dir.write("D.QMK", "old\n");
    // The block runs in a child process, where exit code 2 tells a failed setup from the 1
    // expected of error().
    EXPECT_EXIT(
        {
            SafeOutput out;
            SafeOutput toc;
            if (!out.create("D.QMK", LineEnd::LF, "D.QMK") ||
                !toc.create("D.TBL", LineEnd::LF, "D.TBL"))
                std::exit(2);
            out.text().write("half written");
            error("Error writing file", "D.QMK");
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(ScratchCwd::list(), (Words{"D.QMK"}));
    EXPECT_EQ(ScratchCwd::read("D.QMK"), "old\n");
}

} // namespace

} // namespace tallix
