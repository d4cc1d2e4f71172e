#include "numberer/nb_reffile.h"

#include <gtest/gtest.h>

#include "numberer/nb_table.h"
#include "numberer/nb_test_support.h"
#include "platform/tx_text.h"

#include <unistd.h>

namespace tallix {

namespace {

using V = std::vector<int16_t>;

class RefFile : public testing::Test {
  protected:
    void SetUp() override { tablesClear(); }
    void TearDown() override { tablesClear(); }
};

TEST_F(RefFile, EntriesAreReadAndWrittenInLabelOrder) {
    readRefText("beta E 2.3.5\nAlpha S II.3\nalpha e 4\n"
                "eqtwo E 1\neqtwo E 7\n"
                "averyveryveryveryveryverylonglabel12 H 9\n"
                "nodigits F x\n"
                "odd 3 1\n"
                "incomplete E\n");
    EXPECT_EQ(refLookup("beta")->number.values(), (V{5, 3, 2}));
    EXPECT_EQ(refLookup("Alpha")->number.values(), (V{3}));
    EXPECT_EQ(refLookup("alpha")->letter, 'E');
    EXPECT_EQ(refLookup("eqtwo")->number.values(), (V{7}));
    EXPECT_EQ(refLookup("averyveryveryveryveryverylonglabel")->number.values(), (V{9}));
    EXPECT_TRUE(refLookup("nodigits")->number.empty());
    EXPECT_EQ(refLookup("incomplete"), nullptr);

    nbtest::ScratchCwd dir;
    TextOutput out;
    ASSERT_TRUE(out.create("R.NUM", LineEnd::LF));
    writeRefs(out);
    ASSERT_TRUE(out.close());
    std::string written = nbtest::ScratchCwd::read("R.NUM");
    EXPECT_EQ(written, "Alpha S 3\n"
                       "alpha E 4\n"
                       "averyveryveryveryveryverylonglab H 9\n"
                       "beta E 2.3.5\n"
                       "eqtwo E 7\n"
                       "nodigits F -\n"
                       "odd 3 1\n");
    // What is written reads back to the same table.
    tablesClear();
    ASSERT_TRUE(readRefFile("R.NUM"));
    TextOutput again;
    ASSERT_TRUE(again.create("R2.NUM", LineEnd::LF));
    writeRefs(again);
    again.close();
    EXPECT_EQ(nbtest::ScratchCwd::read("R2.NUM"), written);
    EXPECT_FALSE(readRefFile("MISSING.NUM"));
}

// Values past 32767 wrap below 0 in a counter; the file keeps their 16 bits,
// so that a later run reads the same number back.
TEST_F(RefFile, WrappedValuesReadBackAsTheSameNumber) {
    refDefine("wrapped", 'E', NumList::fromOutermost({-1, 2, -32768}));
    nbtest::ScratchCwd dir;
    TextOutput out;
    ASSERT_TRUE(out.create("R.NUM", LineEnd::LF));
    writeRefs(out);
    ASSERT_TRUE(out.close());
    EXPECT_EQ(nbtest::ScratchCwd::read("R.NUM"), "wrapped E 65535.2.32768\n");
    tablesClear();
    ASSERT_TRUE(readRefFile("R.NUM"));
    EXPECT_EQ(refLookup("wrapped")->number.outermostFirst(), (V{-1, 2, -32768}));
}

// Whatever label a file gave is written back byte for byte, a NUL in it
// included, so that it reads back as the same label.
TEST_F(RefFile, LabelsAreWrittenWhole) {
    std::string label("a\0b", 3);
    readRefText(label + " E 2\n");
    nbtest::ScratchCwd dir;
    TextOutput out;
    ASSERT_TRUE(out.create("R.NUM", LineEnd::LF));
    writeRefs(out);
    ASSERT_TRUE(out.close());
    EXPECT_EQ(nbtest::ScratchCwd::read("R.NUM"), label + " E 2\n");
}

// A file whose reading fails part-way is not taken for a shorter one: the
// reference file is rewritten from what was read.
TEST_F(RefFile, AFileThatCannotBeReadToItsEndIsFatal) {
    nbtest::ScratchCwd dir;
    if (symlink("/proc/self/mem", "R.NUM") != 0) GTEST_SKIP() << "no symbolic links here";
    EXPECT_REPORT(readRefFile("R.NUM"), "\nTALLIX ERROR: Error reading file R.NUM.\n");
}

} // namespace

} // namespace tallix
