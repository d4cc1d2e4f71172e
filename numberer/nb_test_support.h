// Test helpers of the numberer's unit tests: fatal reports (which go to
// standard output) checked through death tests.
#pragma once

#include "tests/e2e_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tallix {

namespace nbtest {

// A POSIX extended regular expression that matches `text` literally.
inline std::string literal(const std::string& text) {
    std::string re;
    for (char ch : text) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos) re += '\\';
        re += ch;
    }
    return re;
}

// A fresh directory that is the working directory while the object lives.
class ScratchCwd {
  public:
    ScratchCwd() {
        char* here = getcwd(nullptr, 0);
        previous_ = here ? here : ".";
        std::free(here);
        if (chdir(dir_.path().c_str()) != 0) ADD_FAILURE() << "no scratch directory";
    }
    ~ScratchCwd() {
        if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
    }
    ScratchCwd(const ScratchCwd&) = delete;
    ScratchCwd& operator=(const ScratchCwd&) = delete;

    static void write(const std::string& name, const std::string& bytes) {
        e2e::writeFile(name, bytes);
    }
    // The file's bytes, or "<missing>" when there is no such file.
    static std::string read(const std::string& name) {
        if (access(name.c_str(), R_OK) != 0) return "<missing>";
        return e2e::readFile(name);
    }
    // The names in the directory, sorted, without "." and "..".
    static std::vector<std::string> list(const std::string& dir = ".") { return e2e::listDir(dir); }

  private:
    std::string previous_;
    e2e::ScratchDir dir_; // removed after the destructor has left it
};

} // namespace nbtest

// Runs `statement` in a child whose standard output goes to its standard
// error, and expects exit code 1 with `report` (the exact text) printed.
#define EXPECT_REPORT(statement, report)                                                           \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            dup2(2, 1);                                                                            \
            statement;                                                                             \
        },                                                                                         \
        testing::ExitedWithCode(1), nbtest::literal(report))

} // namespace tallix
