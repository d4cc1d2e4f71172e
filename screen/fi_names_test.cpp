/*
 * Pins down the merging, splitting and checking of names and the calls that touch the disk. The
 * first tests are pure string cases, run from tables or single calls; the rest use a fixture that
 * moves the process into a scratch directory, so that relative names such as "Sub" refer to
 * entries made by the test itself. Several expectations depend on letter case: entries are created
 * in one spelling and looked up in another.
 */
#include "screen/fi_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/pl_files.h"
#include "tests/e2e_support.h"

namespace {

TEST(FiMakefnam, CompletesMissingPartsFromTheDefaults) {
    const struct {
        const char* name;
        const char* defaults;
        const char* merged;
    } cases[] = {
        {"REPORT", ".QMK", "REPORT.QMK"},
        {"A:\\X\\REPORT.TXT", ".QMK", "A:\\X\\REPORT.TXT"},
        {".NDX", "D:\\DOCS\\CHAP1.QMK", "D:\\DOCS\\CHAP1.NDX"},
        {".DRV", "EGA", "EGA.DRV"},
        {"/srv/book/ch1", ".QMK", "/srv/book/ch1.QMK"},
        {".NDX", "/srv/book/ch1.qmk", "/srv/book/ch1.NDX"},
        {".OLD", "book/index.ndx", "book/index.OLD"},
        {"", "D:\\DOCS\\CHAP1.QMK", "D:\\DOCS\\CHAP1.QMK"},
        {"REPORT.*", ".QMK", "REPORT."}, // a wildcard ends the extension
        {"REPORT.T?T", ".QMK", "REPORT.T"},
        {"*.QMK", "ch1.NDX", "*.QMK"},
        {"verylongdirectoryname/averylongbasename", ".extension",
         "verylongdirectoryname/averylongbasename.extension"}, // nothing is cut
        {"dir.v2/notes", ".QMK", "dir.v2/notes.QMK"}, // a dot in a directory is no extension
        {"mixed/dir\\name", ".QMK", "mixed/dir\\name.QMK"},
        {"C:name", "\\DOCS\\X.QMK", "C:\\DOCS\\name.QMK"}, // a drive is merged like any part
        {"./ch1", ".QMK", "./ch1.QMK"},
    };
    // Both inputs are printed on a mismatch, since the merged name alone would not tell which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(makefnam(c.name, c.defaults), c.merged) << c.name << " + " << c.defaults;
}

TEST(FiSplit, SeparatesTheFourParts) {
    FileNameParts p = fi_split("C:\\docs/book\\chap1.qmk.bak");
    EXPECT_EQ(p.drive, "C:");
    EXPECT_EQ(p.directory, "\\docs/book\\");
    EXPECT_EQ(p.base, "chap1");
    EXPECT_EQ(p.extension, ".qmk.bak");
    // One character is too short for a drive prefix, so it is the base.
    FileNameParts q = fi_split("C");
    EXPECT_EQ(q.drive, "");
    EXPECT_EQ(q.base, "C");
}

// The last good name holds bytes of 128 and above, which pass whatever character they stand for.
TEST(FiGoodfnam, AcceptsNamesOfNewFiles) {
    for (const char* good : {"INDEX.NDX", "my index.ndx", "A:\\BOOK\\INDEX.NDX",
                             "/srv/book/index.ndx", "$#&@!%()-_{}'`.x", "\xe9t\xe9.ndx"})
        EXPECT_EQ(goodfnam(good), 1) << good;
    for (const char* bad : {"", "IN*.NDX", "IN?.NDX", "A+B", "A;B", "A=B", "A<B", "A>B", "A|B",
                            "A\"B", "A,B", "A[B]", "tab\there"})
        EXPECT_EQ(goodfnam(bad), 0) << bad;
}

TEST(FiGoodfnam, LengthLimitIsTheHostPathLimit) {
    EXPECT_EQ(goodfnam(std::string(200, 'a')), 1); // far beyond the old 80
    // PATH_MAX counts the terminating zero, so the longest name has one character less.
    EXPECT_EQ(goodfnam(std::string(PATH_MAX - 1, 'a')), 1);
    EXPECT_EQ(goodfnam(std::string(PATH_MAX, 'a')), 0);
}

class FiInScratch : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = pl_getcwd();
        ASSERT_EQ(pl_chdir(dir.path()), 0);
    }
    // The process must leave the directory before `dir` is destroyed, which happens after
    // TearDown.
    void TearDown() override { ASSERT_EQ(pl_chdir(saved), 0); }
    e2e::ScratchDir dir;
    std::string saved;
};

TEST_F(FiInScratch, SearchForgivesLetterCase) {
    dir.write("chap1.qmk", "x");
    mkdir("Sub", 0700);
    EXPECT_EQ(search("chap1.qmk"), 1);
    EXPECT_EQ(search("CHAP1.QMK"), 1);
    EXPECT_EQ(search("sub"), 1); // directories count
    EXPECT_EQ(search("chap2.qmk"), 0);
    EXPECT_EQ(search(""), 0);
    // chap1.qmk exists, so its spelling on disk is returned; no chap2.qmk does, so the merged name
    // comes back as given.
    EXPECT_EQ(fi_formName("CHAP1", ".QMK"), "chap1.qmk");
    EXPECT_EQ(fi_formName("CHAP2", ".QMK"), "CHAP2.QMK");
}

TEST_F(FiInScratch, ChwdirChangesDirectoriesButNoDrives) {
    mkdir("Sub", 0700);
    EXPECT_EQ(chwdir(""), 0);
    // The drive prefix is refused before anything else is looked at.
    EXPECT_EQ(chwdir("C:"), -1);
    EXPECT_EQ(chwdir("C:\\"), -1);
    EXPECT_EQ(chwdir("missing"), -1);
    EXPECT_EQ(curdir(), pl_getcwd());
    EXPECT_EQ(chwdir("SUB"), 0);
    EXPECT_EQ(curdir(), pl_getcwd());
    // Entered as "SUB", the directory is reported under its name on disk.
    EXPECT_EQ(curdir().substr(curdir().size() - 4), "/Sub");
}

TEST_F(FiInScratch, SlashArgumentIsAPathOnlyWhenItCanBeOne) {
    // Absolute names of the scratch directory always hold a second "/".
    dir.write("x.qmk", "x");
    EXPECT_TRUE(fi_isPathArgument(dir.file("x"), ".QMK"));
    EXPECT_TRUE(fi_isPathArgument("/no/such/file", ".QMK"));
    EXPECT_FALSE(fi_isPathArgument("/", ".QMK"));
    // Holds as long as the host has no file of that name at its root, with or without the
    // extension.
    EXPECT_FALSE(fi_isPathArgument("/A", ".QMK"));
    EXPECT_FALSE(fi_isPathArgument("/ai", ".QMK"));
    EXPECT_FALSE(fi_isPathArgument("-a", ".QMK"));
    EXPECT_FALSE(fi_isPathArgument("/tmp", ".QMK")); // a directory is no file
}

} // namespace
