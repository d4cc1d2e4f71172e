// Each program killed (SIGKILL) at random points of a large run: whatever
// the moment, every user file is as it was before the run or as the
// complete run leaves it, and nothing else is left in the directory but,
// from the instant a finished file was being renamed into place, a
// temporary file named for the killed process, which the next run puts
// away.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/pl_replace.h"
#include "tests/e2e_support.h"

namespace {

using Files = std::map<std::string, std::string>;
using Words = std::vector<std::string>;

constexpr int TRIALS = 100;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' build runs some eight times slower: its books are a
// quarter of the size, their runs still long enough to be killed anywhere.
constexpr int SHRINK = 4;
#else
constexpr int SHRINK = 1;
#endif

std::string example(const std::string& name) {
    return e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/" + name);
}

// Words of a made-up language, the same every time: some two thousand
// distinct ones, well within the index generator's word table.
class Text {
  public:
    explicit Text(unsigned seed) : rng_(seed) {}
    std::string word() {
        static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti",
                                                "vo", "ze", "pa", "do", "fe", "gu"};
        std::string w;
        for (int i = 0, n = 2 + pick(2); i < n; ++i)
            w += syllables[pick(13)];
        return w;
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  private:
    std::mt19937 rng_;
};

// A structured chapter for the index generator: paragraphs of words, now
// and then a phrase tied with the SYMBOL font's tilde.
std::string structuredChapter(Text& text, int paragraphs) {
    std::string body;
    for (int p = 0; p < paragraphs; ++p) {
        body += "(PAR (CSIZE NORMAL)(LFT 0 in)(RGT 0 in)(INDENT 0 in)(ALIGN T)(SPACE 3)\n(T ";
        for (int w = 0; w < 60; ++w) {
            body += text.word();
            body += text.pick(40) == 0 ? "(F 6)~(F 1)" : " ";
        }
        body += "end.))\n";
    }
    return "(QUILLMARK 4)\n(FONT 1 STANDARD 6 SYMBOL)\n(DOC (PGSTART 1))\n(MAIN (BLOCK (NPARS " +
           std::to_string(paragraphs) + ")\n" + body + "))\n";
}

// A line-format chapter for the index generator: rows of words, a page of
// fifty rows.
std::string lineChapter(Text& text, int rows) {
    std::string s = "\\1qm Book\n\\U1STANDARD\n\\U6SYMBOL\n";
    for (int r = 0; r < rows; ++r) {
        std::string row;
        while (row.size() < 64) {
            row += text.word();
            row += text.pick(40) == 0 ? "\\6~\\1" : " ";
        }
        s += row + (r % 50 == 49 ? "\f\n" : "\n");
    }
    return s;
}

// A chapter for the numberer: a chapter heading, sections, and paragraphs
// of equations with labels and references to labels anywhere in the book,
// in the line format or the structured one.
std::string numberedChapter(Text& text, int chapter, int paragraphs, int labels, bool line) {
    // Labels are words of letters: "eq" and the number in letters.
    auto label = [](int n) {
        std::string name = "eq";
        do {
            name += char('a' + n % 26);
            n /= 26;
        } while (n > 0);
        return name;
    };
    // A variable and the blank after it in the counter font.
    auto counter = [line](const std::string& var) {
        return line ? "\\2" + var + " \\1" : "(F 2)" + var + " (F 1)";
    };
    std::vector<std::string> pieces;
    pieces.push_back("Chapter " + counter("H") + "Title " + std::to_string(chapter));
    for (int p = 0; p < paragraphs; ++p) {
        if (p % 20 == 0) pieces.push_back(counter("S") + "Section " + text.word());
        std::string par;
        for (int w = 0; w < 10; ++w)
            par += text.word() + " ";
        par += counter("E>" + label(chapter * paragraphs + p) + "=E") + "see " +
               counter("<" + label(text.pick(labels))) + "and " + text.word() + ".";
        pieces.push_back(par);
    }
    if (line) {
        std::string s = "\\1qm\n\\U1STANDARD\n\\U2COUNTER\n\\U3ITALIC\n\\=\n";
        for (const std::string& piece : pieces)
            s += piece + "\n";
        return s;
    }
    std::string s = "(QUILLMARK 4)\n(FONT 1 STANDARD 2 COUNTER 3 ITALIC)\n(DOC (DPI 300)(PGSTART "
                    "1))\n(MAIN (BLOCK (NPARS " +
                    std::to_string(pieces.size()) + ")\n";
    for (const std::string& piece : pieces)
        s += "(PAR (ALIGN L)\n(T " + piece + "))\n";
    return s + "))\n";
}

struct Book {
    std::string program;
    Files before;
    Words args;
    const char* prefix; // of the program's temporary names
};

// The books: four chapters each, and for the index generator a previous
// index (made by a first run over the book) with its backup, so that a run
// replaces the index and keeps the old one.
Book makeBook(const std::string& program) {
    Text text(2024);
    Book book{program, {}, {}, nullptr};
    const bool line = program.back() == '3';
    Words chapters = {"CHAP1", "CHAP2", "CHAP3", "CHAP4"};
    if (program.rfind("vorlex", 0) == 0) {
        book.prefix = ".vorlex-";
        for (const std::string& c : chapters)
            book.before[c + ".QMK"] =
                line ? lineChapter(text, 2500 / SHRINK) : structuredChapter(text, 350 / SHRINK);
        book.before["BORING.NDX"] = example(line ? "line/BORING.NDX" : "BORING.NDX");
        book.args = chapters;
        book.args.insert(book.args.end(), {"-i", "BOOK", "-a"});
    } else {
        book.prefix = ".tallix-";
        // About the same time in both builds.
        const int paragraphs = (line ? 3000 : 1200) / SHRINK;
        for (size_t i = 0; i < chapters.size(); ++i)
            book.before[chapters[i] + ".QMK"] =
                numberedChapter(text, int(i), paragraphs, int(chapters.size()) * paragraphs, line);
        book.before["CONFIG.NUM"] =
            example(line ? "numbering3/CONFIG.NUM" : "numbering/CONFIG.NUM");
        book.args = chapters;
        book.args.push_back("-THS");
    }
    return book;
}

Files filesIn(const e2e::ScratchDir& dir) {
    Files files;
    for (const std::string& name : dir.list())
        files[name] = dir.read(name);
    return files;
}

void writeAll(const e2e::ScratchDir& dir, const Files& files) {
    for (const std::string& name : dir.list())
        std::remove(dir.file(name).c_str());
    for (const auto& [name, bytes] : files)
        dir.write(name, bytes);
}

struct Ending {
    bool killed = false;
    int exitCode = -1;
    pid_t pid = 0;
    double seconds = 0;
};

// Runs the program in `dir` (its output thrown away) and kills it after
// `killAfter` seconds, unless it ends first; a negative time lets it end.
Ending runKilled(const Book& book, const e2e::ScratchDir& dir, double killAfter) {
    const std::string path = e2e::program(book.program);
    std::vector<std::string> args = book.args;
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0 || !std::freopen("/dev/null", "w", stdout) ||
            !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    Ending ending;
    ending.pid = pid;
    if (killAfter >= 0) {
        timespec pause{time_t(killAfter), long((killAfter - double(time_t(killAfter))) * 1e9)};
        while (nanosleep(&pause, &pause) != 0) {
        }
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ending.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ending.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    ending.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ending;
}

class Killed : public testing::TestWithParam<const char*> {};

TEST_P(Killed, EveryFileIsAsItWasOrCompleteAndNothingIsLeft) {
    Book book = makeBook(GetParam());
    e2e::ScratchDir dir;
    if (book.prefix == std::string(".vorlex-")) {
        // The previous index, and the backup of the run before it.
        writeAll(dir, book.before);
        ASSERT_EQ(runKilled(book, dir, -1).exitCode, 0);
        book.before["BOOK.NDX"] = dir.read("BOOK.NDX");
        book.before["BOOK.OLD"] = "the backup of an earlier run\n";
    }
    // The complete run, twice for its duration.
    writeAll(dir, book.before);
    e2e::RunResult complete = e2e::run(e2e::program(book.program), book.args, dir.path());
    ASSERT_EQ(complete.exitCode, 0) << complete.out << complete.err;
    const Files after = filesIn(dir);
    ASSERT_NE(after, book.before);
    double duration = complete.seconds;
    for (int i = 0; i < 3; ++i) {
        writeAll(dir, book.before);
        duration = std::min(duration, runKilled(book, dir, -1).seconds);
    }

    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::set<std::string> names;
    for (const auto& [name, bytes] : book.before)
        names.insert(name);
    for (const auto& [name, bytes] : after)
        names.insert(name);
    int killed = 0, finished = 0, leftovers = 0;
    for (int trial = 0; trial < TRIALS && !HasFailure(); ++trial) {
        writeAll(dir, book.before);
        // A run that ended before its kill was faster than those measured:
        // its time is the new bound, so most trials still meet a live run.
        const double at = std::uniform_real_distribution<double>(0, duration)(rng);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial) +
                     ", killed after " + std::to_string(at) + " s");
        Ending ending = runKilled(book, dir, at);
        ASSERT_TRUE(ending.killed || ending.exitCode == 0) << ending.exitCode;
        ++(ending.killed ? killed : finished);
        if (!ending.killed) duration = std::min(duration, ending.seconds);
        const Files now = filesIn(dir);
        bool left = false;
        for (const auto& [name, bytes] : now) {
            if (names.count(name)) continue;
            long owner = 0;
            EXPECT_TRUE(pl_temporaryOwner(name, book.prefix, owner) && owner == ending.pid)
                << name << " left behind";
            left = true;
        }
        for (const std::string& name : names) {
            auto held = [&name](const Files& files) {
                auto it = files.find(name);
                return it == files.end() ? std::optional<std::string>() : it->second;
            };
            EXPECT_TRUE(held(now) == held(book.before) || held(now) == held(after))
                << name << " neither as it was nor complete";
        }
        if (left) {
            // The next run puts away what the killed one left.
            ++leftovers;
            std::string was;
            for (const std::string& name : dir.list())
                was += " " + name;
            Ending next = runKilled(book, dir, -1);
            ASSERT_EQ(next.exitCode, 0);
            for (const std::string& name : dir.list())
                EXPECT_TRUE(names.count(name))
                    << name << " left after the next run (process " << next.pid << ", killed "
                    << ending.pid << "), left by the killed one:" << was;
        }
    }
    std::printf("%s: %d trials over %.3f s runs (seed %u): %d killed, %d finished, %d left a "
                "temporary file that the next run put away\n",
                book.program.c_str(), killed + finished, duration, seed, killed, finished,
                leftovers);
    EXPECT_GE(killed, TRIALS / 2);
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, Killed,
                         testing::Values("vorlex", "vorlex3", "tallix", "tallix3"));

} // namespace
