// Whole books numbered twice, with a build's shortcuts on and off, in child
// processes: both runs must leave the same files, messages and exit code.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numberer/nb_build.h"
#include "numberer/nb_main.h"
#include "tests/e2e_support.h"

namespace tallix {

namespace nbtest {

using Book = std::vector<std::pair<std::string, std::string>>;

// The text with a carriage return before every line feed.
inline std::string withCrLf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A few bytes of `s` replaced, inserted or removed, each new one drawn
// from `bytes`.
inline void damage(std::string& s, std::string_view bytes, std::mt19937& rng) {
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int i = 0, n = 1 + pick(4); i < n && !s.empty(); ++i) {
        const size_t at = size_t(pick(int(s.size())));
        const char c = bytes[size_t(pick(int(bytes.size())))];
        switch (pick(3)) {
        case 0:
            s[at] = c;
            break;
        case 1:
            s.insert(s.begin() + long(at), c);
            break;
        default:
            s.erase(at, 1);
            break;
        }
    }
}

// Everything a run leaves: each file of its directory, its messages and
// its exit code.
struct Outcome {
    std::vector<std::pair<std::string, std::string>> files;
    std::string out, err;
    int status = -1;
};

// Copies of the book in a fresh directory, numbered by `program` (built as
// `build`) in a child process with `shortcuts` set to `on`.
inline Outcome numberedInChild(const Book& book, const std::vector<std::string>& args,
                               const char* program, const NumbererBuild& build, bool& shortcuts,
                               bool on) {
    e2e::ScratchDir dir, logs;
    for (const auto& [name, bytes] : book)
        dir.write(name, bytes);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(logs.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(logs.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(dir.path().c_str()) != 0)
            _exit(99);
        std::vector<const char*> argv = {program};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        setBuild(build);
        shortcuts = on;
        const int code = runNumberer(int(argv.size() - 1), argv.data());
        std::fflush(nullptr);
        _exit(code);
    }
    Outcome o;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return o;
    o.status = status;
    for (const std::string& name : dir.list())
        o.files.emplace_back(name, dir.read(name));
    o.out = logs.read("out");
    o.err = logs.read("err");
    return o;
}

// The same exit, messages and files, byte for byte.
inline void expectSameOutcome(const Outcome& fast, const Outcome& general) {
    ASSERT_TRUE(WIFEXITED(general.status)) << general.status;
    EXPECT_EQ(fast.status, general.status);
    EXPECT_EQ(fast.out, general.out);
    EXPECT_EQ(fast.err, general.err);
    ASSERT_EQ(fast.files.size(), general.files.size());
    for (size_t i = 0; i < fast.files.size(); ++i) {
        EXPECT_EQ(fast.files[i].first, general.files[i].first);
        EXPECT_TRUE(fast.files[i].second == general.files[i].second)
            << fast.files[i].first << " differs:\n"
            << fast.files[i].second << "\nagainst\n"
            << general.files[i].second;
    }
}

// Numbers `seeds` books of two documents made by `Maker(seed).document()`,
// each with one of a few command lines, both ways, and compares the runs.
// Both complete runs and failed ones must be met often.
template <class Maker>
void expectShortcutsChangeNothing(const char* program, const NumbererBuild& build, bool& shortcuts,
                                  unsigned seeds) {
    if (const char* set = std::getenv("SEEDS")) seeds = unsigned(std::atoi(set));
    const std::vector<std::vector<std::string>> commands = {
        {"A", "B", "-THS", "-C30"}, {"A", "B", "-TE"}, {"A", "B"}, {"A", "B", "-R", "-THS"}};
    int complete = 0, failed = 0;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        Maker maker(seed);
        const Book book = {{"CONFIG.NUM", "H - I . 1\nS H 1 . 2\nE S 1 . 1\n"},
                           {"A.QMK", maker.document()},
                           {"B.QMK", maker.document()}};
        const std::vector<std::string>& args = commands[seed % commands.size()];
        const Outcome fast = numberedInChild(book, args, program, build, shortcuts, true);
        const Outcome general = numberedInChild(book, args, program, build, shortcuts, false);
        expectSameOutcome(fast, general);
        if (testing::Test::HasFailure()) break;
        (WEXITSTATUS(general.status) == 0 ? complete : failed) += 1;
    }
    EXPECT_GT(complete, int(seeds / 4));
    EXPECT_GT(failed, int(seeds / 8));
}

} // namespace nbtest

} // namespace tallix
