// Files a run must refuse before it waits on them or writes over them: a
// FIFO or a device named as an input of any of the four programs, a
// previous index that cannot be read, and an index (or its backup) that is
// one of the index generator's own inputs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e_support.h"

namespace {

using Files = std::map<std::string, std::string>;
using Words = std::vector<std::string>;

std::string example(const std::string& name) {
    return e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/" + name);
}

// Each program's book: the example chapters of its format.
Files bookOf(const std::string& program) {
    if (program == "vorlex")
        return {{"CHAP1.QMK", example("CHAP1.QMK")}, {"BORING.NDX", example("BORING.NDX")}};
    if (program == "vorlex3")
        return {{"CHAP1.QMK", example("line/CHAP1.QMK")},
                {"BORING.NDX", example("line/BORING.NDX")}};
    const std::string dir = program == "tallix" ? "numbering/" : "numbering3/";
    return {{"CHAP1.QMK", example(dir + "CHAP1.QMK")},
            {"CHAP2.QMK", example(dir + "CHAP2.QMK")},
            {"CONFIG.NUM", example(dir + "CONFIG.NUM")}};
}

Files filesIn(const e2e::ScratchDir& dir) {
    Files files;
    for (const std::string& name : dir.list()) {
        struct stat st;
        if (lstat(dir.file(name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files[name] = dir.read(name);
        else
            files[name] = "<not a regular file>";
    }
    return files;
}

// A run of `program` over its book with `special` made a FIFO (or, with
// `device`, a link to a device that never ends): it is refused at once
// with its name, exit code 1, and the book is left as it was except for an
// index the index generator's fatal path writes from the words read.
struct SpecialCase {
    const char* what;
    const char* special;
    Words args;
    const char* report; // on standard output
    bool device = false;
    bool completes = false; // the run does without the file, as without a directory
};

class SpecialFiles : public testing::TestWithParam<const char*> {};

TEST_P(SpecialFiles, AreRefusedAsFilesThatCannotBeOpened) {
    const std::string program = GetParam();
    const bool index = program.rfind("vorlex", 0) == 0;
    const std::vector<SpecialCase> cases =
        index ? std::vector<SpecialCase>{
                    {"a document", "F.QMK", {"CHAP1", "F", "-i", "BOOK", "-a"},
                     "[cd_readFiles] VORLEX ERROR: Can't open file F.QMK.\n"},
                    {"a device as a document", "F.QMK", {"CHAP1", "F", "-i", "BOOK", "-a"},
                     "[cd_readFiles] VORLEX ERROR: Can't open file F.QMK.\n", true},
                    {"the previous index", "F.NDX", {"CHAP1", "-i", "F", "-a"},
                     "[getargs] VORLEX ERROR: Can't open file F.NDX.\n"},
                    {"the dictionary", "F.NDX", {"CHAP1", "-i", "BOOK", "-a", "-b", "F"},
                     "[cd_readDict] VORLEX ERROR: Can't open file F.NDX.\n"},
                    {"the sort file", "VORLEX.SOR", {"CHAP1", "-i", "BOOK", "-a"}, "", false,
                     true},
                }
              : std::vector<SpecialCase>{
                    {"a document", "F.QMK", {"CHAP1", "F"},
                     "\nTALLIX ERROR: Can't open file F.QMK.\n"},
                    {"a device as a document", "F.QMK", {"CHAP1", "F"},
                     "\nTALLIX ERROR: Can't open file F.QMK.\n", true},
                    {"the style file", "CONFIG.NUM", {"CHAP1", "CHAP2"},
                     "\nTALLIX ERROR: Can't open file CONFIG.NUM.\n"},
                    {"the reference file", "CHAP1.NUM", {"CHAP1", "CHAP2"},
                     "\nTALLIX ERROR: Can't open file CHAP1.NUM.\n"},
                    {"an argument file", "ARGS", {"CHAP1", "@ARGS"},
                     "\nTALLIX ERROR: Can't open file ARGS.\n"},
                };
    for (const SpecialCase& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::ScratchDir dir;
        for (const auto& [name, bytes] : bookOf(program))
            if (name != c.special) dir.write(name, bytes);
        if (c.device)
            ASSERT_EQ(symlink("/dev/zero", dir.file(c.special).c_str()), 0);
        else
            ASSERT_EQ(mkfifo(dir.file(c.special).c_str(), 0600), 0);
        const Files before = filesIn(dir);
        e2e::RunResult r = e2e::run(e2e::program(program), c.args, dir.path(), "", 10);
        EXPECT_LT(r.seconds, 5);
        Files after = filesIn(dir);
        if (c.completes) {
            EXPECT_EQ(r.exitCode, 0) << r.out;
            EXPECT_TRUE(after.count("BOOK.NDX")) << r.out;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.out.find(c.report), std::string::npos) << r.out;
        // What the index generator had read of its inputs still goes into
        // the index; nothing else changes.
        if (index) after.erase("BOOK.NDX");
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, SpecialFiles,
                         testing::Values("vorlex", "vorlex3", "tallix", "tallix3"));

class IndexInputs : public testing::TestWithParam<const char*> {};

// An index or backup that is a file the run reads is refused before
// anything is read or written: "File used twice" and the name written.
TEST_P(IndexInputs, AnIndexOrItsBackupThatIsAnInputIsRefused) {
    const std::string program = GetParam();
    const Files book = bookOf(program);
    struct Case {
        const char* what;
        Words args;
        const char* report;
    } cases[] = {
        {"the index named like an input", {"CHAP1", "CHAP2", "-i", "CHAP2.QMK", "-a"},
         "File used twice CHAP2.QMK.\n"},
        {"in another letter case", {"CHAP1", "CHAP2", "-i", "chap2.qmk", "-a"},
         "File used twice CHAP2.QMK.\n"},
        {"the backup named like an input", {"CHAP1", "CHAP2.OLD", "-i", "CHAP2", "-a"},
         "File used twice CHAP2.OLD.\n"},
        {"the index named like the dictionary", {"CHAP1", "-i", "BORING", "-a"},
         "File used twice BORING.NDX.\n"},
        {"the backup named like the dictionary", {"CHAP1", "-i", "WORDS", "-a", "-b", "WORDS.OLD"},
         "File used twice WORDS.OLD.\n"},
        {"a second name of an input", {"CHAP1", "-i", "LINKED", "-a"},
         "File used twice LINKED.NDX.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::ScratchDir dir;
        for (const auto& [name, bytes] : book)
            dir.write(name, bytes);
        dir.write("CHAP2.QMK", book.at("CHAP1.QMK"));
        dir.write("CHAP2.OLD", book.at("CHAP1.QMK"));
        dir.write("WORDS.OLD", book.at("BORING.NDX"));
        ASSERT_EQ(link(dir.file("CHAP1.QMK").c_str(), dir.file("LINKED.NDX").c_str()), 0);
        const Files before = filesIn(dir);
        e2e::RunResult r = e2e::run(e2e::program(program), c.args, dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.out.find(std::string("[getargs] VORLEX ERROR: ") + c.report),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("Reading"), std::string::npos) << r.out;
        EXPECT_EQ(filesIn(dir), before);
    }
    // Distinct files are no collision: the index goes beside the inputs.
    e2e::ScratchDir dir;
    for (const auto& [name, bytes] : book)
        dir.write(name, bytes);
    e2e::RunResult r = e2e::run(e2e::program(program), {"CHAP1", "-i", "CHAP1.IDX", "-a"},
                                dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(dir.exists("CHAP1.IDX"));
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, IndexInputs, testing::Values("vorlex", "vorlex3"));

} // namespace
