/*
 * Checks how the system directory is found, entered and left, against a scratch tree that the
 * fixture builds for each test. SetUp makes the tree, moves into cwd/ and puts p1/ and p2/ on
 * PATH; a test then places empty qm.cs markers or names a directory, and looks at where the search
 * or a dr_sysdir call ends up. The working directory and PATH belong to the whole process, so
 * TearDown has to put both back.
 */
#include "screen/dr_sysdir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/pl_files.h"
#include "tests/e2e_support.h"

namespace {

// A separator that marks the root stays, so "D:\VORLEX.EXE" gives "D:\" and not "D:", which would
// mean the drive's current directory. With neither separator nor drive the whole text comes back.
TEST(DrDirname, CutsAtTheLastSeparator) {
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"D:\\QM\\VORLEX.EXE", "D:\\QM"},
        {"D:\\VORLEX.EXE", "D:\\"},
        {"\\VORLEX.EXE", "\\"},
        {"D:VORLEX.EXE", "D:"},
        {"VORLEX.EXE", "VORLEX.EXE"},
        {"", ""},
        {"/usr/local/bin/vorlex", "/usr/local/bin"},
        {"/vorlex", "/"},
        {"bin/vorlex", "bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dr_dirname(c.path), c.dir) << c.path;
}

// A scratch tree: prog/ (the program's directory), cwd/ (the working
// directory), p1/ and p2/ (on PATH).
class DrSysdir : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = pl_getcwd();
        savedPath = pl_getenv("PATH");
        for (const char* d : {"prog", "cwd", "p1", "p2"})
            mkdir(dir.file(d).c_str(), 0700);
        // Comparisons with pl_getcwd need the name with symbolic links resolved, and the scratch
        // path may run through one.
        real = realpathOf(dir.path());
        ASSERT_EQ(pl_chdir(dir.file("cwd")), 0);
        // To reach p2 the search must get past a directory that does not exist and an empty entry.
        setenv("PATH", (dir.file("p1") + ":" + dir.file("missing") + "::" + dir.file("p2")).c_str(),
               1);
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the process has left the tree by the time
        // `dir` goes.
        ASSERT_EQ(pl_chdir(saved), 0);
        setenv("PATH", savedPath.c_str(), 1);
    }
    static std::string realpathOf(const std::string& p) {
        char* r = realpath(p.c_str(), nullptr);
        std::string s = r ? r : "";
        free(r);
        return s;
    }
    void mark(const char* where) { dir.write(std::string(where) + "/qm.cs", ""); }
    // No test creates prog/vorlex; the directory part of the path is enough.
    int find(std::string& out) { return dr_findSysdir(dir.file("prog/vorlex"), "qm.cs", out); }

    e2e::ScratchDir dir;
    std::string saved, savedPath, real;
};

TEST_F(DrSysdir, ProgramDirectoryComesFirst) {
    mark("prog");
    mark("cwd");
    mark("p1");
    std::string out;
    EXPECT_EQ(find(out), 1);
    EXPECT_EQ(out, real + "/prog");
    EXPECT_EQ(pl_getcwd(), real + "/cwd"); // left where it was
}

TEST_F(DrSysdir, ThenTheCurrentDirectory) {
    mark("cwd");
    mark("p1");
    std::string out;
    EXPECT_EQ(find(out), 1);
    EXPECT_EQ(out, real + "/cwd");
}

TEST_F(DrSysdir, ThenTheFirstPathDirectoryHoldingTheMarker) {
    mark("p2");
    std::string out;
    EXPECT_EQ(find(out), 1);
    EXPECT_EQ(out, real + "/p2");
    // p1 stands earlier on PATH, so its new marker wins over the one in p2.
    mark("p1");
    EXPECT_EQ(find(out), 1);
    EXPECT_EQ(out, real + "/p1");
}

TEST_F(DrSysdir, ElseTheCurrentDirectoryWithoutSuccess) {
    // The old text shows that a failed search overwrites `out` as well.
    std::string out = "stale";
    EXPECT_EQ(find(out), 0);
    EXPECT_EQ(out, real + "/cwd");
}

TEST_F(DrSysdir, MarkerNameForgivesLetterCase) {
    dir.write("prog/QM.CS", "");
    std::string out;
    EXPECT_EQ(find(out), 1);
    EXPECT_EQ(out, real + "/prog");
    // The directory's own name is matched without regard to case too.
    EXPECT_EQ(dr_hasFile(dir.file("PROG"), "qm.cs"), 1);
    EXPECT_EQ(dr_hasFile(dir.file("nowhere"), "qm.cs"), 0);
    EXPECT_EQ(dr_hasFile(dir.file("cwd"), "qm.cs"), 0);
}

TEST_F(DrSysdir, EnteringAndLeavingPairUp) {
    dr_useSysdir(dir.file("prog"));
    dr_sysdir(0); // leaving before any entry changes nothing
    EXPECT_EQ(pl_getcwd(), real + "/cwd");
    dr_sysdir(1);
    EXPECT_EQ(pl_getcwd(), real + "/prog");
    dr_sysdir(0);
    EXPECT_EQ(pl_getcwd(), real + "/cwd");
    // The user's directory was saved at the first entry only.
    ASSERT_EQ(pl_chdir(dir.file("p1")), 0);
    dr_sysdir(1);
    EXPECT_EQ(pl_getcwd(), real + "/prog");
    dr_sysdir(0);
    EXPECT_EQ(pl_getcwd(), real + "/cwd");
}

TEST_F(DrSysdir, VariableIsReadAtTheFirstEntry) {
    dr_useSysdirVariable("QT_TEST_SYSDIR");
    // Relative to cwd/, so the first entry lands in p2.
    setenv("QT_TEST_SYSDIR", "../p2", 1);
    dr_sysdir(1);
    EXPECT_EQ(pl_getcwd(), real + "/p2");
    setenv("QT_TEST_SYSDIR", "../p1", 1); // fixed already
    dr_sysdir(0);
    dr_sysdir(1);
    EXPECT_EQ(pl_getcwd(), real + "/p2");
    dr_sysdir(0);
    EXPECT_EQ(pl_getcwd(), real + "/cwd");
    unsetenv("QT_TEST_SYSDIR");
}

TEST_F(DrSysdir, WithoutTheVariableNothingChanges) {
    unsetenv("QT_TEST_SYSDIR");
    dr_useSysdirVariable("QT_TEST_SYSDIR");
    dr_sysdir(1);
    EXPECT_EQ(pl_getcwd(), real + "/cwd");
    dr_sysdir(0);
    EXPECT_EQ(pl_getcwd(), real + "/cwd");
}

TEST_F(DrSysdir, MissingSystemDirectoryLeavesTheDirectoryAlone) {
    dr_useSysdir(dir.file("gone"));
    dr_sysdir(1);
    EXPECT_EQ(pl_getcwd(), real + "/cwd");
    dr_sysdir(0);
    EXPECT_EQ(pl_getcwd(), real + "/cwd");
}

} // namespace
