// Whole runs of a program of this build on a fuzzed file, for the harnesses
// that check what a run leaves behind: a scratch directory of user files,
// what they held before the run, and the checks every run must pass. A
// run ends in success or in its message with exit code 1, never in a
// crash, a sanitizer report or a hang; every user file is unchanged or
// complete; nothing else is left in the directory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fz_report.h"
#include "numberer/nb_build.h"
#include "numberer/nb_structured.h"
#include "numberer/nb_run.h"
#include "tests/e2e_support.h"

namespace fz {

// [[noreturn]] with what the run printed.
[[noreturn]] inline void runFault(const char* what, const e2e::RunResult& r) {
    std::fprintf(stderr, "%s (exit code %d)\nstandard output:\n%s\nstandard error:\n%s\n", what,
                 r.exitCode, r.out.c_str(), r.err.c_str());
    std::abort();
}

// A directory of files, the same one for every run of the process.
class RunDir {
  public:
    RunDir() {
        char name[] = "/tmp/fz_run.XXXXXX";
        if (!mkdtemp(name)) std::abort();
        path_ = name;
    }
    ~RunDir() {
        clear();
        rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    void clear() {
        for (const std::string& name : e2e::listDir(path_))
            std::remove((path_ + "/" + name).c_str());
    }
    void write(const std::string& name, const std::string& bytes) {
        e2e::writeFile(path_ + "/" + name, bytes);
    }
    bool exists(const std::string& name) const {
        return access((path_ + "/" + name).c_str(), F_OK) == 0;
    }
    std::string read(const std::string& name) const { return e2e::readFile(path_ + "/" + name); }
    // Every file and its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (const std::string& name : e2e::listDir(path_))
            all[name] = read(name);
        return all;
    }

    // Runs `program` here; sanitizer reports get an exit code of their own.
    e2e::RunResult run(const std::string& program, const std::vector<std::string>& args) const {
        e2e::RunResult r = e2e::run(e2e::program(program), args, path_, "", 20,
                                    {"ASAN_OPTIONS=exitcode=86:detect_leaks=1",
                                     "UBSAN_OPTIONS=exitcode=86:halt_on_error=1"});
        if (r.exitCode != 0 && r.exitCode != 1)
            runFault("the run did not end in success or exit code 1", r);
        if (r.err.find("Sanitizer") != std::string::npos ||
            r.err.find("runtime error") != std::string::npos)
            runFault("a sanitizer report", r);
        return r;
    }

    // Every name left must be one of `allowed`: a temporary or anything
    // else a run made besides is a fault.
    void expectOnly(const std::set<std::string>& allowed, const e2e::RunResult& r) const {
        for (const std::string& name : e2e::listDir(path_))
            if (!allowed.count(name)) {
                std::fprintf(stderr, "left behind: %s\n", name.c_str());
                runFault("a file the run should not have left", r);
            }
    }

  private:
    std::string path_;
};

// The numberer's walk over a document with no counter font: it only reads
// and writes. `complete` tells whether the document held no open group.
inline std::string walked(const std::string& text, bool& complete) {
    tallix::setBuild(tallix::tallixBuild);
    tallix::runStateClear();
    tallix::settings.counterFontName = std::string(1, '\0'); // no font table can name it
    SdStringInput in(text);
    tallix::PassDocument doc{in};
    doc.pass = 2;
    SdStringOutput out;
    complete = tallix::nb_numberDocument(doc, &out, nullptr);
    return out.text();
}

// A structured document written whole: no group open at its end. (That it
// reads back the same is for a second run to show: how a font table is
// written depends on the counter font the run looked for.)
inline bool isComplete(const std::string& text) {
    bool complete = false;
    walked(text, complete);
    return complete;
}

inline std::string example(const std::string& name) {
    return e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/" + name);
}

} // namespace fz
