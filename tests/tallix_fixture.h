// Shared pieces of the tallix end-to-end tests: small format-4 documents
// built from paragraph runs, and a scratch book directory to run in, for
// either build of the numberer.
#pragma once

#include "tests/e2e_support.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// A scratch directory holding a style file, with a runner for a numberer
// build ("tallix" unless a fixture names "tallix3"), and the checks that
// both builds' tests make.
class Book : public ::testing::Test {
  protected:
    explicit Book(const char* program = "tallix") : program_(program) {}
    void SetUp() override {
        if (!built()) GTEST_SKIP() << program_ << " is not built";
    }
    e2e::RunResult tallix(const std::vector<std::string>& args) {
        return e2e::run(e2e::program(program_), args, dir.path(), "", 30);
    }
    // Runs the numberer and expects a complete run.
    void runOk(const std::vector<std::string>& args) {
        e2e::RunResult r = tallix(args);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        ASSERT_NE(r.out.find("Renumbering complete.\n"), std::string::npos) << r.out;
    }
    // Runs the numberer under a file-size limit, so that writing a large
    // file fails part-way. With `ignoreSignal` the write reports an error;
    // without it the process is killed at that moment.
    e2e::RunResult limited(const std::vector<std::string>& args, bool ignoreSignal) {
        std::string cmd = std::string(ignoreSignal ? "trap '' XFSZ; " : "") +
                          "ulimit -f 64; exec '" + e2e::program(program_) + "'";
        for (const std::string& a : args)
            cmd += " " + a;
        return e2e::run("/bin/sh", {"-c", cmd}, dir.path(), "", 60);
    }
    // DOC.QMK numbered with `options` becomes `output` (its backup holding
    // `input`), and numbered again stays as it is.
    void expectRewrite(const std::string& input, const std::string& output,
                       const std::vector<std::string>& options) {
        dir.write("DOC.QMK", input);
        std::vector<std::string> args = {"DOC"};
        args.insert(args.end(), options.begin(), options.end());
        runOk(args);
        EXPECT_EQ(dir.read("DOC.QMK"), output);
        EXPECT_EQ(dir.read("DOC.OLD"), input);
        runOk(args);
        EXPECT_EQ(dir.read("DOC.QMK"), output);
    }
    // The documents D1, D2, ... numbered three times: every run leaves them
    // as `outputs`.
    void expectStableRuns(const std::vector<std::string>& inputs,
                          const std::vector<std::string>& outputs) {
        std::vector<std::string> args;
        for (size_t i = 0; i < inputs.size(); ++i) {
            dir.write("D" + std::to_string(i + 1) + ".QMK", inputs[i]);
            args.push_back("D" + std::to_string(i + 1));
        }
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            runOk(args);
            for (size_t i = 0; i < outputs.size(); ++i)
                EXPECT_EQ(dir.read("D" + std::to_string(i + 1) + ".QMK"), outputs[i]);
        }
    }
    // A run with `args` and a second one on its output leave `files` alike;
    // then the files go.
    void expectFixedPoint(const std::vector<std::string>& files,
                          const std::vector<std::string>& args) {
        runOk(args);
        std::vector<std::string> first;
        for (const std::string& f : files)
            first.push_back(dir.exists(f) ? dir.read(f) : "");
        runOk(args);
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(dir.exists(files[i]) ? dir.read(files[i]) : "", first[i]) << files[i];
        for (const std::string& f : files)
            if (dir.exists(f)) std::remove(dir.file(f).c_str());
    }
    // A document that the numberer either refuses with a report, leaving
    // it untouched, or numbers completely (its backup holding it), after
    // which a second run on the output succeeds or reports too; with
    // `fixedPoint`, it succeeds and leaves the output as it is.
    void expectReportOrCompleteRun(const std::string& text, bool fixedPoint) {
        dir.write("DOC.QMK", text);
        if (dir.exists("DOC.OLD")) std::remove(dir.file("DOC.OLD").c_str());
        e2e::RunResult r = tallix({"DOC"});
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << r.out << r.err;
        if (r.exitCode == 0) {
            EXPECT_EQ(dir.read("DOC.OLD"), text);
            const std::string once = dir.read("DOC.QMK");
            r = tallix({"DOC"});
            if (!fixedPoint) {
                EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << r.out << r.err;
                return;
            }
            EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
            EXPECT_EQ(dir.read("DOC.QMK"), once);
        } else {
            EXPECT_NE(r.out.find("\nTALLIX ERROR: "), std::string::npos) << r.out;
            EXPECT_EQ(dir.read("DOC.QMK"), text);
            EXPECT_FALSE(dir.exists("DOC.OLD"));
        }
    }
    e2e::ScratchDir dir;

  private:
    bool built() const {
#ifndef HAVE_TALLIX3
        if (std::string(program_) == "tallix3") return false;
#endif
#ifndef HAVE_TALLIX
        if (std::string(program_) == "tallix") return false;
#endif
        return true;
    }
    const char* program_;
};

// The counters of the variable cases that both builds run.
inline const char* kCaseStyles = "* counters of the cases\n"
                                 "E - 1 . 1\n"
                                 "D - 1 . 0\n"
                                 "C - 1 . 1\n"
                                 "K C 1 : 2\n"
                                 "X P 1 . 1\n"
                                 "H - I . 1\n"
                                 "S H 1 . 2\n"
                                 "Q S 1 . 1\n"
                                 "A - A . 1\n"
                                 "R - i . 1\n";

// The fatal report's line, as the numberer prints it.
inline std::string report(const std::string& message, const std::string& detail) {
    return "\nTALLIX ERROR: " + message + " " + detail + ".\n";
}

} // namespace tallixtest
