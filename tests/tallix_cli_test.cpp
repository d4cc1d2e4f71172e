// The command line of tallix and tallix3: banner, usage text, reports, exit
// codes. Both builds share all of it but the banner.
#include <gtest/gtest.h>

#include "tests/e2e_support.h"

#ifdef HAVE_TALLIX

namespace {

// The line count has to agree with the banner the program prints, since afterBanner uses it to
// find where the compared text starts.
struct Program {
    const char* name;
    const char* title; // the banner's first line
    int lines;         // the banner's lines
};

// The second entry exists only when tallix3 is built as well, so the loops over this table run for
// one program or for two.
const Program PROGRAMS[] = {
    {"tallix", "Tallix: A Reference Numbering Utility for Quillmark Files. Version 2.0\n", 4},
#ifdef HAVE_TALLIX3
    {"tallix3", "Tallix: A Reference Numbering Utility for Quillmark Files. Version 1.01\n", 3},
#endif
};

// Compared whole with what follows the banner, including the empty line at the start, so any
// change to the usage text must be made here too.
const char* const USAGE =
    "\n"
    "Usage:    TALLIX  docfile1 docfile2 ... option1 option2 ...\n"
    "Options:  -Tcounters Make table of contents for these counters\n"
    "          -Ccolumn   Place page numbers in this column (Default: 60)\n"
    "          -Ffont     Use font for counter variables (Default: COUNTER)\n"
    "          -Nfile     Use file for external references (Default: docfile1.NUM)\n"
    "          -R         Remove counter variables\n"
    "          -Sfile     Read counter styles from file (Default: CONFIG.NUM)\n"
    "          @file      Read document file names and options from file\n"
    "Examples: TALLIX  ARTICLE\n"
    "          TALLIX  ART1.QMK  ART2.QMK  -NREFS.NUM  -TCS  -C40  -R  -FSHADOW\n"
    "          TALLIX  @THESIS\n";

class TallixCli : public ::testing::Test {
  protected:
    // The program runs inside the scratch directory, so plain names such as ch1 and the default
    // CONFIG.NUM are looked up there.
    e2e::RunResult run(const Program& p, const std::vector<std::string>& args) {
        return e2e::run(e2e::program(p.name), args, dir.path());
    }
    // What follows the banner (the title first).
    static std::string afterBanner(const Program& p, const std::string& out) {
        // Each step moves just past the next line feed. With a banner of 3 lines, pos ends at the
        // first character after the third line feed.
        std::size_t pos = 0;
        for (int i = 0; i < p.lines && pos != std::string::npos; ++i)
            pos = out.find('\n', pos) + 1;
        return pos == std::string::npos ? out : out.substr(pos);
    }
    e2e::ScratchDir dir;
};

TEST_F(TallixCli, MalformedCommandLinesPrintTheUsageText) {
    dir.write("ch1.qmk", "x");
    // The argument file holds an option without its value, so @ARGS must fail just as -C does when
    // typed directly.
    dir.write("ARGS", "-C");
    const std::vector<std::vector<std::string>> lines = {
        {},           {"-R"},       {"ch1", "-C"}, {"ch1", "-T"},    {"ch1", "-x"},
        {"ch1", "-"}, {"ch1", "/"}, {"@ARGS"},     {"ch1", "@ARGS"},
    };
    for (const Program& p : PROGRAMS) {
        for (const auto& args : lines) {
            e2e::RunResult r = run(p, args);
            EXPECT_EQ(r.exitCode, 1) << p.name << testing::PrintToString(args);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for a prefix.
            EXPECT_EQ(r.out.rfind(p.title, 0), 0u) << p.name;
            EXPECT_EQ(afterBanner(p, r.out), USAGE) << p.name << testing::PrintToString(args);
        }
    }
    // A rejected command line must leave the directory with just the two files written above.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"ARGS", "ch1.qmk"}));
}

// No CONFIG.NUM is written, so a plain ch1 fails on the missing styles file. The other cases
// expect a different report, which shows that their checks come before that file is opened. The
// names also show that case is ignored when files are compared: -NCH1.QMK clashes with ch1.qmk,
// and ./CH1.qmk is reported in the spelling found on disk.
TEST_F(TallixCli, FatalReportsBeforeAnyDocumentIsRead) {
    dir.write("ch1.qmk", "x");
    struct Case {
        std::vector<std::string> args;
        const char* report;
    } cases[] = {
        {{"ch1"}, "\nTALLIX ERROR: Can't open file CONFIG.NUM.\n"},
        {{"ch1", "@MISSING"}, "\nTALLIX ERROR: Can't open file MISSING.\n"},
        {{"ch1", "ch1.OLD"}, "\nTALLIX ERROR: File used twice ch1.OLD.\n"},
        {{"ch1", "-NCH1.QMK"}, "\nTALLIX ERROR: File used twice ch1.qmk.\n"},
        {{"ch1", "./CH1.qmk"}, "\nTALLIX ERROR: Document named twice ./ch1.qmk.\n"},
    };
    for (const Program& p : PROGRAMS) {
        for (const Case& c : cases) {
            e2e::RunResult r = run(p, c.args);
            EXPECT_EQ(r.exitCode, 1) << p.name << c.report;
            // Equality rather than a search, so nothing may be printed between the banner and the
            // report or after it.
            EXPECT_EQ(afterBanner(p, r.out), c.report) << p.name;
        }
    }
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"ch1.qmk"}));
}

} // namespace

#endif
