// The command line of vorlex and vorlex3: usage text, reports, exit codes.
#include <gtest/gtest.h>

#include "tests/e2e_support.h"

namespace {

// Each build must print this text character for character, since the whole output is compared with
// it. A changed default, option or space in the program has to be changed here as well.
const char* const USAGE = "USAGE: VORLEX input1 input2 ... [-i index] [-a] [other options]\n"
                          "       -i: index file (default: input1.NDX)\n"
                          "       -b: boring dictionary (default: BORING.NDX)\n"
                          "       -p: first page number (default: 1)\n"
                          "       -a: automatic run (default: no)\n"
                          "       -f: flip phrases during automatic run (default: no)\n"
                          "       -r: right margin of the index file (default: 66)\n"
                          "       -c: column for page numbers (default: 40)\n"
                          "EXAMPLES:\n"
                          "       VORLEX  ARTICLE\n"
                          "       VORLEX  CHAPTER1  CHAPTER2  CHAPTER3  -iINDEX.NDX  -a\n"
                          "To run VORLEX interactively, just enter \"VORLEX\"\n";

// Gives the complete first line of a failed run, line feed included: report("Bad page number:",
// "3-") yields "[getargs] VORLEX ERROR: Bad page number: 3-.\n".
std::string report(const std::string& message, const std::string& argument) {
    return "[getargs] VORLEX ERROR: " + message + " " + argument + ".\n";
}

class VorlexCli : public ::testing::TestWithParam<const char*> {
  protected:
    e2e::RunResult vorlex(const std::vector<std::string>& args) {
        return e2e::run(e2e::program(GetParam()), args, dir.path());
    }
    // GoogleTest builds a new fixture for each test, so files never pass from one test to another,
    // but the cases looped over inside one test share this directory.
    e2e::ScratchDir dir;
};

TEST_P(VorlexCli, MalformedCommandLinesPrintTheUsageText) {
    // Exists so that the lines naming ch1 can fail only for their options. In "-ai" the i wants a
    // value and no argument follows, while a later test has it take the next argument.
    dir.write("ch1.qmk", "x");
    const std::vector<std::vector<std::string>> lines = {
        {"-x"},
        {"ch1", "-r"},
        {"-a", "ch1", "-i"},
        {"-ai"},
        {"-?"},
        {"/Q"},
        {"-a9"},
        {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}, // eleven inputs
    };
    for (const auto& args : lines) {
        e2e::RunResult r = vorlex(args);
        EXPECT_EQ(r.exitCode, 1) << args.back();
        EXPECT_EQ(r.out, USAGE) << args.back();
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(dir.list(), std::vector<std::string>{"ch1.qmk"}); // nothing written
}

TEST_P(VorlexCli, AutomaticRunWithoutInputsReportsTheEmptyIndexName) {
    // The bare "-" and "/" must not bring up the usage text, and "/a" and "-A" must count as "-a".
    // Only the first element spells out its type, from which the type of the list is deduced.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-a"}, {"/A"}, {"-", "/a", "/"}, {"-A", "-f"}}) {
        e2e::RunResult r = vorlex(args);
        EXPECT_EQ(r.exitCode, 1);
        // Cuts out the first line with its line feed and lets more output follow. Without a line
        // feed, npos + 1 wraps to 0, the piece is empty and the comparison fails.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
                  "[getargs] VORLEX ERROR: Can't open file .\n")
            << args[0];
    }
    EXPECT_TRUE(dir.list().empty());
}

TEST_P(VorlexCli, AutomaticChecksReportTheFirstFailure) {
    dir.write("ch1.qmk", "x");
    // Keeps the cases without -b from failing on the default dictionary.
    dir.write("boring.ndx", "");
    // Two rows hold two faults and so fix the order of the checks: a missing ch2 is reported
    // before the page number x, and a missing dictionary before the page number 3-. The
    // twenty-digit page number is too large for a signed 64-bit integer and must be refused, not
    // wrapped.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"-a", "ch1", "ch2", "-p", "x"}, report("Can't open file", "ch2.QMK")},
        {{"-ai", "X*", "ch1"}, report("Can't open file", "X*.NDX")}, // -ai X gives X.NDX
        {{"-a", "-iX*", "ch1"}, report("Can't open file", "X*.NDX")},
        {{"-a", "ch1", "-bnone", "-p3-"}, report("Can't open file", "none.NDX")},
        {{"-a", "ch1", "-p", "3-"}, report("Bad page number:", "3-")},
        {{"-a", "ch1", "-p", "12345678901234567890"},
         report("Bad page number:", "12345678901234567890")},
        {{"-a", "/no/such/dir/ch1"}, report("Can't open file", "/no/such/dir/ch1.QMK")},
    };
    for (const auto& c : cases) {
        e2e::RunResult r = vorlex(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.line;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.line);
    }
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"boring.ndx", "ch1.qmk"}));
}

TEST_P(VorlexCli, IndexNameComesFromTheFirstInputsDirectory) {
    // A "+" makes the derived name unacceptable, so the report shows it.
    e2e::ScratchDir book;
    book.write("c+1.qmk", "x");
    book.write("ch2.qmk", "x");
    // Lies in the directory of the run rather than beside the documents, so the index name is left
    // as the only thing to report.
    dir.write("BORING.NDX", "");
    e2e::RunResult r = vorlex({"-a", book.file("c+1"), book.file("ch2")});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
              report("Can't open file", book.file("c+1.NDX")));
    EXPECT_EQ(r.exitCode, 1);
}

TEST_P(VorlexCli, NamesForgiveLetterCase) {
    dir.write("chap1.qmk", "x");
    dir.write("boring.ndx", "");
    e2e::RunResult r = vorlex({"-a", "CHAP1", "-b", "BORING"});
    EXPECT_EQ(r.out.find("VORLEX ERROR"), std::string::npos) << r.out;
    e2e::RunResult missing = vorlex({"-a", "CHAP2"});
    // A name that matches no file in either case is reported as it was typed, with the extension
    // added.
    EXPECT_EQ(missing.out.substr(0, missing.out.find('\n') + 1),
              report("Can't open file", "CHAP2.QMK"));
}

TEST_P(VorlexCli, AnInteractiveRunWithoutATerminalSaysSo) {
    dir.write("CHAP1.QMK", "");
    e2e::RunResult r = vorlex({"CHAP1"}); // standard input and output are pipes here
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "VORLEX needs a terminal for its interactive screen; use -a for an "
                     "automatic run.\n");
    // The refusal comes before an index file is created.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"CHAP1.QMK"});
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, VorlexCli, ::testing::Values("vorlex", "vorlex3"));

} // namespace
