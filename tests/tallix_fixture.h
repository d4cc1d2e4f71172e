// Shared pieces of the tallix end-to-end tests: small format-4 documents
// built from paragraph runs, and a scratch book directory to run in.
#pragma once

#include "tests/e2e_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallixtest {

// The font table every small fixture declares: the counter font is 2.
inline const char* kFonts = "(FONT 1 STANDARD 2 COUNTER 3 ITALIC)";

// Text in the counter font, followed by a return to font 1. The writer
// emits a font switch only before a non-blank character, so fixtures place a
// non-blank character of font 1 after every such piece.
inline std::string cf(const std::string& text) {
    return "(F 2)" + text + "(F 1)";
}

// Fixture text in which "{x}" stands for x in the counter font (see cf).
inline std::string t(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '{') {
            size_t close = s.find('}', i);
            out += cf(s.substr(i + 1, close - i - 1));
            i = close;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A document whose body is one block of the given paragraph runs, written
// exactly as the format writer writes it, so that expected outputs are
// documents of the same shape.
inline std::string doc(const std::vector<std::string>& runs, int pgstart = 1,
                       const std::string& fonts = kFonts) {
    std::string s = "(QUILLMARK 4)\n" + fonts + "\n(DOC (DPI 300)(PGSTART " +
                    std::to_string(pgstart) + "))\n(MAIN (BLOCK (NPARS " +
                    std::to_string(runs.size()) + ")\n";
    for (const std::string& r : runs)
        s += "(PAR (ALIGN L)\n(T " + r + "))\n";
    return s + "))\n";
}

// A scratch directory holding a style file, with a runner for tallix.
class Book : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef HAVE_TALLIX
        GTEST_SKIP() << "tallix is not built";
#endif
    }
    e2e::RunResult tallix(const std::vector<std::string>& args) {
        return e2e::run(e2e::program("tallix"), args, dir.path(), "", 30);
    }
    // Runs tallix and expects a complete run.
    void runOk(const std::vector<std::string>& args) {
        e2e::RunResult r = tallix(args);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_NE(r.out.find("Renumbering complete.\n"), std::string::npos) << r.out;
    }
    e2e::ScratchDir dir;
};

// The fatal report's line, as the numberer prints it.
inline std::string report(const std::string& message, const std::string& detail) {
    return "\nTALLIX ERROR: " + message + " " + detail + ".\n";
}

} // namespace tallixtest
