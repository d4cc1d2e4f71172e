// Pathological inputs, each within a time limit: a million nested boxes or
// notes, a paragraph and a line of 100 MB, a million page ends, a style
// file whose parents form a cycle, a book of more distinct words than the
// word table holds. Both programs end in their usual way and lose nothing;
// every run prints its time and peak memory.
#include "tests/e2e_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int SLOWDOWN = 5; // the sanitizers' build runs slower
// and checks the big inputs at a fifth of their size: every byte costs it
// some twenty times as much, and the release build runs them whole.
constexpr size_t BIG = size_t(20) << 20;
#else
constexpr int SLOWDOWN = 1;
constexpr size_t BIG = size_t(100) << 20;
#endif

const char head[] =
    "(QUILLMARK 4)\n(FONT 1 STANDARD 2 COUNTER 3 ITALIC)\n(DOC (DPI 300)(PGSTART 1))\n"
    "(MAIN (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T ";
const char tail[] = "))\n))\n";

// A one-paragraph document whose run is `open` n times, `core`, and
// `close` n times, written as the format writer writes it, so that a run
// without counter variables gives it back byte for byte.
std::string nested(const std::string& open, const std::string& core, const std::string& close,
                   int n) {
    std::string s = head;
    s.reserve(s.size() + n * (open.size() + close.size()) + core.size() + sizeof tail);
    for (int i = 0; i < n; ++i)
        s += open;
    s += core;
    for (int i = 0; i < n; ++i)
        s += close;
    return s + tail;
}

// `unit` repeated to about `bytes`, joined by `join`, as the run of a
// one-paragraph document.
std::string repeated(const std::string& unit, const std::string& join, size_t bytes) {
    size_t n = bytes / (unit.size() + join.size());
    std::string s = head;
    s.reserve(bytes + 256);
    for (size_t i = 0; i < n; ++i) {
        if (i) s += join;
        s += unit;
    }
    return s + tail;
}

class Pathological : public ::testing::Test {
  protected:
    // Runs `program` within `limit` seconds (longer for the sanitizers'
    // build) and prints what it took.
    // The peak memory is the program's own when /usr/bin/time can start it
    // (a child forked from this process counts the image it was forked
    // from too); the last line of standard error is then its report.
    e2e::RunResult run(const std::string& program, const std::vector<std::string>& args,
                       int limit) {
        static const bool timer = access("/usr/bin/time", X_OK) == 0;
        std::vector<std::string> line = args;
        std::string path = e2e::program(program);
        if (timer) {
            line.insert(line.begin(), {"-f", "%M", path});
            path = "/usr/bin/time";
        }
        e2e::RunResult r = e2e::run(path, line, dir.path(), "", limit * SLOWDOWN);
        if (timer) {
            size_t last =
                r.err.size() >= 2 ? r.err.rfind('\n', r.err.size() - 2) : std::string::npos;
            last = last == std::string::npos ? 0 : last + 1;
            r.peakKiB = std::atol(r.err.c_str() + last);
            r.err.erase(last);
            // The timer's own line about the exit code.
            size_t note = r.err.rfind("Command exited with non-zero status");
            if (note != std::string::npos) r.err.erase(note);
        }
        std::printf("[ measure  ] %s %s: %.2f s, %ld KiB peak, exit code %d\n", program.c_str(),
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), r.seconds,
                    r.peakKiB, r.exitCode);
        return r;
    }
    // Both programs on A.QMK holding `text`: tallix writes it back as
    // `numbered` (the text itself when empty), vorlex -a indexes it.
    void bothPrograms(const std::string& text, int limit, const std::string& numbered = "") {
#ifdef HAVE_TALLIX
        dir.write("A.QMK", text);
        e2e::RunResult r = run("tallix", {"A"}, limit);
        ASSERT_EQ(r.exitCode, 0) << r.out.substr(0, 500);
        EXPECT_NE(r.out.find("Renumbering complete.\n"), std::string::npos);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(dir.read("A.QMK") == (numbered.empty() ? text : numbered));
        EXPECT_TRUE(dir.read("A.OLD") == text);
        std::remove(dir.file("A.OLD").c_str());
#endif
#ifdef HAVE_VORLEX
        dir.write("A.QMK", text);
        e2e::RunResult v = run("vorlex", {"A", "-i", "BOOK", "-a", "-b", ""}, limit);
        ASSERT_EQ(v.exitCode, 0) << v.out.substr(0, 500);
        EXPECT_NE(v.out.find("words written.\n"), std::string::npos) << v.out.substr(0, 500);
        EXPECT_EQ(v.err, "");
        EXPECT_TRUE(dir.exists("BOOK.NDX"));
#endif
    }
    void SetUp() override {
        dir.write("CONFIG.NUM", "E\n");
    }
    e2e::ScratchDir dir;
};

TEST_F(Pathological, AMillionNestedBoxes) {
    bothPrograms(nested("box (BOX (DIM 1 1)\n\n(T ", "core", "))", 1000000), 60);
}

TEST_F(Pathological, AMillionNestedNotes) {
    bothPrograms(nested("note (N (BLOCK (NPARS 1)\n(PAR \n(T ", "core", "))\n)\n)", 1000000), 60);
}

TEST_F(Pathological, AMillionPageEnds) {
    bothPrograms(repeated("page (E S)", "\n", 11000000), 60);
}

TEST_F(Pathological, AHundredMegabyteLine) {
    bothPrograms(repeated("abcdefg", " ", BIG), 120);
}

// Line after line of one paragraph, each with an equation to number: the
// equations count on past 16 bits, as the counters keep them.
TEST_F(Pathological, AHundredMegabyteParagraph) {
    const std::string line = "word (F 2)E(F 1) text.";
    std::string text = repeated(line, "\n", BIG);
    size_t n = BIG / (line.size() + 1);
    std::string numbered = head;
    numbered.reserve(text.size() + 8 * n);
    for (size_t i = 1; i <= n; ++i) {
        if (i > 1) numbered += ' '; // a line end in a run is a blank
        numbered += "word (F 2)E(F 1)" + std::to_string(i % 65536) + " text.";
    }
    numbered += tail;
    bothPrograms(text, 180, numbered);
}

TEST_F(Pathological, AStyleFileWhoseParentsFormACycle) {
#ifdef HAVE_TALLIX
    dir.write("CONFIG.NUM", "A B\nB C\nC A\nD D\n");
    std::string text = head;
    for (int i = 0; i < 1000; ++i)
        text += "(F 2)A(F 1) (F 2)B(F 1) (F 2)C(F 1) (F 2)D(F 1) ";
    dir.write("A.QMK", text + tail);
    e2e::RunResult r = run("tallix", {"A"}, 30);
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.out;
    EXPECT_TRUE(r.exitCode == 0 ? r.out.find("Renumbering complete.\n") != std::string::npos
                                : r.out.find("TALLIX ERROR:") != std::string::npos)
        << r.out;
#endif
}

// One word more than the word table holds: the table's own message, and
// the index of the words it holds is still written.
TEST_F(Pathological, MoreDistinctWordsThanTheTableHolds) {
#ifdef HAVE_VORLEX
    std::string text = head;
    for (int i = 0; i < 5001; ++i)
        text += std::string("w") + char('a' + i % 26) + char('a' + i / 26 % 26) +
                char('a' + i / 676) + " ";
    dir.write("A.QMK", text + tail);
    e2e::RunResult r = run("vorlex", {"A", "-i", "BOOK", "-a", "-b", ""}, 30);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("VORLEX ERROR: Table overflow.\nWriting BOOK.NDX...\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\r5000 words written.\n"), std::string::npos);
#endif
}

} // namespace
