/*
 * Checks name resolution, existence tests, the working directory and file identities against real
 * files, which each test that needs them makes in its own scratch directory. The expected names
 * rely on a file system that tells letter case apart. One test changes the working directory,
 * which the whole process shares, and puts it back.
 */
#include "platform/pl_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e_support.h"

namespace {

struct ResolveCase {
    const char* typed;
    const char* resolved;
};

TEST(PlResolve, MapsEachComponentOntoItsOnlyCaseInsensitiveMatch) {
    e2e::ScratchDir dir;
    mkdir(dir.file("Book").c_str(), 0700);
    dir.write("Book/chap1.qmk", "x");
    dir.write("Book/INDEX.NDX", "x");
    dir.write("twin.txt", "x");
    // A second entry differing only in case, which makes "Twin.txt" ambiguous while "twin.txt"
    // still exists as written.
    dir.write("TWIN.TXT", "x");
    const ResolveCase cases[] = {
        {"/book/CHAP1.QMK", "/Book/chap1.qmk"}, // both components mapped
        {"/Book/chap1.qmk", "/Book/chap1.qmk"}, // exists as written
        {"/BOOK/index.ndx", "/Book/INDEX.NDX"},
        {"/book/chap2.qmk", "/Book/chap2.qmk"},   // new file in a mapped directory
        {"/Twin.txt", "/Twin.txt"},               // two candidates: left as written
        {"/twin.txt", "/twin.txt"},               // exists as written among twins
        {"/nodir/CHAP1.QMK", "/nodir/CHAP1.QMK"}, // nothing below a missing directory
        {"/book/", "/Book/"},
        {"/book/./CHAP1.QMK", "/Book/./chap1.qmk"},
    };
    // The scratch path goes in front of both names, and the typed one labels a failing row.
    for (const ResolveCase& c : cases)
        EXPECT_EQ(pl_resolve(dir.path() + c.typed), dir.path() + c.resolved) << c.typed;
}

TEST(PlResolve, RelativeNamesResolveAgainstTheWorkingDirectory) {
    e2e::ScratchDir dir;
    dir.write("chap1.qmk", "x");
    std::string saved = pl_getcwd();
    ASSERT_EQ(pl_chdir(dir.path()), 0);
    // No directory part, so the match is sought in ".".
    EXPECT_EQ(pl_resolve("CHAP1.QMK"), "chap1.qmk");
    EXPECT_EQ(pl_resolve("./Chap1.Qmk"), "./chap1.qmk");
    EXPECT_EQ(pl_resolve(""), "");
    ASSERT_EQ(pl_chdir(saved), 0);
}

TEST(PlFiles, ExistenceTestsTellFilesFromDirectories) {
    e2e::ScratchDir dir;
    dir.write("f", "");
    mkdir(dir.file("d").c_str(), 0700);
    EXPECT_TRUE(pl_isFile(dir.file("f")));
    EXPECT_FALSE(pl_isDirectory(dir.file("f")));
    EXPECT_TRUE(pl_isDirectory(dir.file("d")));
    EXPECT_FALSE(pl_isFile(dir.file("d")));
    EXPECT_TRUE(pl_exists(dir.file("d")));
    EXPECT_FALSE(pl_exists(dir.file("F"))); // tests do not resolve
    EXPECT_FALSE(pl_exists(""));
}

TEST(PlFiles, SelfExeIsTheRunningTestBinary) {
    std::string self = pl_selfExe();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self[0], '/');
    // Depends on the path of the test binary: renaming it so that "platform_tests" drops out fails
    // this test.
    EXPECT_NE(self.find("platform_tests"), std::string::npos);
}

TEST(PlFiles, ChdirReportsFailure) {
    EXPECT_EQ(pl_chdir("/no/such/directory/here"), -1);
}

TEST(PlFileIdentity, TwoNamesOfOneFileAreOneFile) {
    e2e::ScratchDir dir;
    dir.write("A.QMK", "a");
    // A hard link gives the same inode a second name, so both identities come from one
    // device:inode pair.
    ASSERT_EQ(link(dir.file("A.QMK").c_str(), dir.file("L.QMK").c_str()), 0);
    EXPECT_EQ(pl_fileIdentity(dir.file("A.QMK")), pl_fileIdentity(dir.file("L.QMK")));
    EXPECT_EQ(pl_fileIdentity(dir.file("A.QMK")), pl_fileIdentity(dir.path() + "/./A.QMK"));
    // Names not made yet: by their directory and entry.
    EXPECT_EQ(pl_fileIdentity(dir.file("new.txt")), pl_fileIdentity(dir.path() + "/./new.txt"));
    // Case is not folded here: new.txt and New.txt would be two files.
    EXPECT_NE(pl_fileIdentity(dir.file("new.txt")), pl_fileIdentity(dir.file("New.txt")));
    EXPECT_NE(pl_fileIdentity(dir.file("A.QMK")), pl_fileIdentity(dir.file("B.QMK")));
}

} // namespace
