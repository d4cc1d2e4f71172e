// Test helpers of the numberer's unit tests: fatal reports (which go to
// standard output) checked through death tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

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

} // namespace nbtest

// Runs `statement` in a child whose standard output goes to its standard
// error, and expects exit code 1 with `report` (the exact text) printed.
#define EXPECT_REPORT(statement, report)                                                   \
    EXPECT_EXIT(                                                                           \
        {                                                                                  \
            dup2(2, 1);                                                                    \
            statement;                                                                     \
        },                                                                                 \
        testing::ExitedWithCode(1), nbtest::literal(report))
