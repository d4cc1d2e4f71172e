/*
 * Tests how the command line becomes run settings and how an automatic run then checks them.
 * Arguments go through `cd_parseArgs` into a fresh `RunSettings`, which the tests inspect directly
 * or pass on to `cd_checkSettings` or `cd_indexLineEnd`. Parsing only completes and resolves
 * names, so a missing file shows up in the checks and not before. Names are resolved against the
 * current directory, so the fixture moves the process into a scratch directory and a test creates
 * there the files it depends on.
 */
#include "index/cd_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "index/ms_messages.h"
#include "platform/pl_files.h"
#include "tests/e2e_support.h"

namespace vorlex {

namespace {

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = pl_getcwd();
        ASSERT_EQ(pl_chdir(dir.path()), 0);
    }
    // The fixture's members are destroyed after this runs, so the process has left the scratch
    // directory before `dir` goes away.
    void TearDown() override { ASSERT_EQ(pl_chdir(saved), 0); }

    // Returns the settings even after Usage, filled as far as parsing got; a status mismatch is
    // recorded without stopping the test.
    RunSettings parse(const std::vector<std::string>& args, ArgsStatus expected = ArgsStatus::Ok) {
        RunSettings s;
        EXPECT_EQ(cd_parseArgs(args, s), expected);
        return s;
    }

    e2e::ScratchDir dir;
    std::string saved;
};

TEST_F(CommandLine, NoArgumentsKeepTheDefaults) {
    RunSettings s = parse({});
    EXPECT_FALSE(s.automatic);
    EXPECT_FALSE(s.flipPhrases);
    EXPECT_EQ(s.pageColumn, 41);
    EXPECT_EQ(s.rightMargin, 66);
    EXPECT_EQ(s.firstPage, "1");
    EXPECT_EQ(s.boringFile, "BORING.NDX");
    EXPECT_EQ(s.indexFile, "");
    EXPECT_TRUE(s.inputFiles.empty());
}

TEST_F(CommandLine, OptionLettersAndTheirValues) {
    // Letters combine until one takes a value: `a` sets its flag, then `i` ends the argument and
    // so takes "X" from the next one.
    RunSettings s = parse({"-ai", "X"});
    EXPECT_TRUE(s.automatic);
    EXPECT_EQ(s.indexFile, "X.NDX");
    EXPECT_EQ(parse({"-iX"}).indexFile, "X.NDX");
    EXPECT_EQ(parse({"-i", "X.IDX"}).indexFile, "X.IDX");
    EXPECT_EQ(parse({"-ib"}).indexFile, "b.NDX"); // the value ends the argument
    EXPECT_EQ(parse({"-bWORDS"}).boringFile, "WORDS.NDX");
    EXPECT_EQ(parse({"-p", "iv-12x"}).firstPage, "iv-12x"); // copied unchecked
    RunSettings f = parse({"/FA", "-R70", "-c", "20"});
    EXPECT_TRUE(f.flipPhrases);
    EXPECT_TRUE(f.automatic);
    EXPECT_EQ(f.rightMargin, 70);
    EXPECT_EQ(f.pageColumn, 20);
    EXPECT_TRUE(parse({"/A"}).automatic);
    EXPECT_TRUE(parse({"/", "-", "-a"}).inputFiles.empty()); // lone "/" and "-" ignored
}

TEST_F(CommandLine, MalformedLinesGiveTheUsageText) {
    // A value option fails only when nothing follows it in its argument and no argument comes
    // after. In "-a?" the `a` is accepted first, then the unknown letter refuses the whole line.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"-r"}, {"ch1", "-i"}, {"-ai"}, {"-x"}, {"-1"}, {"-?"}, {"-a?"}, {"/Q"}, {"-fz"}})
        parse(args, ArgsStatus::Usage);
}

TEST_F(CommandLine, AtMostTenInputs) {
    std::vector<std::string> names;
    for (int i = 0; i < MAXINPUTFILES; ++i)
        names.push_back("ch" + std::to_string(i));
    // The literal 10 pins the limit itself; the loop above would follow any change to
    // MAXINPUTFILES.
    EXPECT_EQ(parse(names).inputFiles.size(), 10u);
    names.push_back("ch10");
    parse(names, ArgsStatus::Usage);
}

TEST_F(CommandLine, InputsTakeTheDocumentExtensionAndNameTheIndex) {
    RunSettings s = parse({"CH1", "CH2.TXT"});
    EXPECT_EQ(s.inputFiles, (std::vector<std::string>{"CH1.QMK", "CH2.TXT"}));
    EXPECT_EQ(s.indexFile, "CH1.NDX");
    EXPECT_EQ(parse({"book/ch1.qmk", "ch2"}).indexFile, "book/ch1.NDX");
    // A leading "/" does not make this an option, because the argument is recognised as a path.
    EXPECT_EQ(parse({"/srv/book/ch1"}).inputFiles[0], "/srv/book/ch1.QMK");
    EXPECT_EQ(parse({"/srv/book/ch1"}).indexFile, "/srv/book/ch1.NDX");
    EXPECT_EQ(parse({"ch1", "-iother"}).indexFile, "other.NDX");
}

TEST_F(CommandLine, NamesAreHeldAsTheFileSystemHoldsThem) {
    dir.write("chap1.qmk", "");
    dir.write("Chap1.Ndx", "");
    dir.write("boring.ndx", "");
    RunSettings s = parse({"CHAP1"});
    EXPECT_EQ(s.inputFiles[0], "chap1.qmk");
    EXPECT_EQ(s.indexFile, "Chap1.Ndx"); // derived from the resolved input, then resolved
    EXPECT_EQ(s.boringFile, "boring.ndx");
    EXPECT_EQ(parse({"-iCHAP1"}).indexFile, "Chap1.Ndx");
}

// The value wraps modulo 65536 at each digit and is then read as signed: 70000 - 65536 = 4464 and
// 40000 - 65536 = -25536. Twenty nines are 10^20 - 1, and 65536 divides 10^20, which leaves -1.
TEST_F(CommandLine, LeadingIntegersKeptToSixteenBits) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"70", 70},  {"20x", 20}, {"x", 0},        {"", 0},           {"-5", -5},
        {" 12", 12}, {"+3", 3},   {"70000", 4464}, {"40000", -25536}, {"99999999999999999999", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(cd_leadingInt(c.text), c.value) << c.text;
}

TEST_F(CommandLine, AutomaticChecksRunInOrder) {
    dir.write("ch1.qmk", "");
    dir.write("notes.v2.QMK", "");
    // The default dictionary name resolves to this file; without it the cases meant to pass would
    // stop at the dictionary check.
    dir.write("boring.ndx", "");
    struct Case {
        std::vector<std::string> args;
        const char* message; // null: accepted
        const char* argument;
    } cases[] = {
        {{"-a", "ch1", "ch2", "-p", "x"}, ms_openError, "ch2.QMK"},
        {{"-a"}, ms_openError, ""},
        {{"-a", "ch1", "-i", "in*x"}, ms_openError, "in*x.NDX"},
        {{"-a", "ch1", "-b", "none", "-p", "x"}, ms_openError, "none.NDX"},
        {{"-a", "ch1", "-p", "3-"}, ms_pageNumber, "3-"},
        {{"-a", "ch1", "-p", "12345678901234567890"}, ms_pageNumber, "12345678901234567890"},
        {{"-a", "ch1", "-p", "1234567890123456789"}, nullptr, ""},
        {{"-a", "CH1", "-p", "iv-1"}, nullptr, ""},
        {{"-a", "notes.v2"}, nullptr, ""},
    };
    for (const Case& c : cases) {
        RunSettings s = parse(c.args);
        CheckFailure failure;
        bool passed = cd_checkSettings(s, failure);
        EXPECT_EQ(passed, c.message == nullptr) << c.args.back();
        if (c.message) {
            EXPECT_STREQ(failure.message, c.message) << c.args.back();
            EXPECT_EQ(failure.argument, c.argument);
        }
    }
}

TEST_F(CommandLine, ChecksCompleteNames) {
    dir.write("notes.v2.QMK", "");
    RunSettings s = parse({"-a", "notes.v2", "-i", "book", "-b", ""});
    EXPECT_EQ(s.indexFile, "book.NDX");
    // Parsing has already added the extension, so the bare name is put back to show that the check
    // completes it too.
    s.indexFile = "book";
    s.boringFile = "";
    CheckFailure failure;
    ASSERT_TRUE(cd_checkSettings(s, failure));
    EXPECT_EQ(s.inputFiles[0], "notes.v2.QMK");
    EXPECT_EQ(s.indexFile, "book.NDX");
    EXPECT_EQ(s.boringFile, "");
}

TEST_F(CommandLine, IndexTakesTheLineEndsOfTheFirstInput) {
    dir.write("dos.qmk", "(QUILLMARK 4)\r\n");
    dir.write("unix.qmk", "(QUILLMARK 4)\n");
    EXPECT_EQ(cd_indexLineEnd(parse({"DOS", "unix"})), LineEnd::CRLF);
    EXPECT_EQ(cd_indexLineEnd(parse({"unix", "dos"})), LineEnd::LF);
    // A missing first input is no error here and gives LF, the same as no inputs at all.
    EXPECT_EQ(cd_indexLineEnd(parse({"missing"})), LineEnd::LF);
    EXPECT_EQ(cd_indexLineEnd(parse({})), LineEnd::LF);
}

} // namespace

namespace {

TEST_F(CommandLine, AnEmptyDictionaryValueMeansNoDictionary) {
    // An empty argument still counts as the value, unlike a final "-b" with nothing after it,
    // which gives Usage.
    EXPECT_EQ(parse({"-b", ""}).boringFile, "");
    EXPECT_EQ(parse({"-b", "WORDS"}).boringFile, "WORDS.NDX");
    EXPECT_EQ(parse({"-bDULL.TXT"}).boringFile, "DULL.TXT");
    EXPECT_EQ(parse({}).boringFile, "BORING.NDX");
}

} // namespace

} // namespace vorlex
