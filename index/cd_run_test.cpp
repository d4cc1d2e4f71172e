#include "index/cd_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/cd_build.h"
#include "index/cd_driver.h"
#include "platform/pl_files.h"
#include "screen/ft_fonts.h"
#include "index/test_encoded.h"
#include "index/wd_entry.h"
#include "tests/e2e_support.h"

namespace vorlex {

namespace {

std::string chapter(const char* fonts, char tie) {
    return std::string("(QUILLMARK 4)\n(FONT ") + fonts +
           ")\n(MAIN (BLOCK (NPARS 1)\n(PAR (T linear(F " + tie +
           ")~(F 1)algebra and other algebra))\n))\n";
}

// cd_main in this process, in `dir`, with the output it printed.
int runInProcess(const std::string& dir, std::vector<std::string> args, std::string& out) {
    std::string home = pl_getcwd();
    pl_chdir(dir);
    args.insert(args.begin(), "vorlex");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    int code = cd_main(static_cast<int>(argv.size()), argv.data());
    out = ::testing::internal::GetCapturedStdout();
    pl_chdir(home);
    return code;
}

TEST(Runs, TwoRunsInOneProcessAreTwoFreshRuns) {
    // The first book moves the symbol font to position 3 and fills a
    // table; the second must be read as a run of its own process reads it.
    e2e::ScratchDir dir;
    dir.write("CH1.QMK", chapter("1 STANDARD 3 SYMBOL", '3'));
    dir.write("CH2.QMK", chapter("1 STANDARD 6 SYMBOL", '6'));
    std::string out;
    ASSERT_EQ(runInProcess(dir.path(), {"CH1", "-a", "-b", "", "-i", "FIRST"}, out), 0);
    ASSERT_EQ(runInProcess(dir.path(), {"CH2", "-a", "-b", "", "-i", "SECOND"}, out), 0);
    e2e::RunResult alone =
        e2e::run(e2e::program("vorlex"), {"CH2", "-a", "-b", "", "-i", "ALONE"}, dir.path());
    ASSERT_EQ(alone.exitCode, 0);
    EXPECT_EQ(dir.read("SECOND.NDX"), dir.read("ALONE.NDX"));
    std::string expected = alone.out;
    expected.replace(expected.find("ALONE"), 5, "SECOND");
    EXPECT_EQ(out, expected);
    EXPECT_NE(dir.read("SECOND.NDX").find("linear(F 6)~(F 1)algebra"), std::string::npos);
    ft_reset();
}

// A word may start a phrase the table holds when it is the phrase's first
// word but for case: starts short and longer than the filter's hash takes,
// and texts that share a long start's first characters only.
class PhraseStartsOf : public EncodedTest {};

TEST_P(PhraseStartsOf, AWordStartsAPhraseByItsFirstWordButForCase) {
    PhraseStarts starts;
    EXPECT_FALSE(starts.mayStart("linear"));
    for (const char* phrase : {"linear~algebra", "Eigenvalues~of~matrices", "x~y", "plain"}) {
        Word entry(text(phrase).c_str(), 1, 1);
        starts.note(&entry);
    }
    const struct {
        const char* text;
        bool starts;
    } cases[] = {
        {"linear", true},       {"LINEAR", true},        {"linea", false},
        {"linears", false},     {"eigenvalues", true},   {"EigenValues", true},
        {"eigenvalue", false},  {"eigenvaluesx", false}, {"eigenvaXues", false},
        {"x", true},            {"y", false},            {"plain", false},
        {"algebra", false},     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(starts.mayStart(c.text), c.starts) << c.text;
}

INSTANTIATE_FOR_BUILDS(PhraseStartsOf);

} // namespace

} // namespace vorlex
