// links: numberer_structured numberer sdoc screen platform
// runs: vorlex
// dict: sdoc
// seeds: examples/*.QMK fuzz/seeds/documents/*
// seed-prefix: 01
//
// Whole automatic runs of `vorlex` over the example's first chapter and the
// fuzzed file, with the example's dictionary (the first byte decides whether
// a previous index exists). The inputs are never changed; the index is the
// previous one or complete, its backup the previous one; nothing else is
// left behind. The numberer's walk reads the file in this process too, so
// that the coverage of the reading steers the fuzzer.
#include <cstdint>
#include <string>

#include "fuzz/fz_runs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fz::RunDir dir;
    static std::string previous; // an index of the example chapters
    if (previous.empty()) {
        dir.clear();
        dir.write("CHAP1.QMK", fz::example("CHAP1.QMK"));
        dir.write("CHAP2.QMK", fz::example("CHAP2.QMK"));
        e2e::RunResult r = dir.run("vorlex", {"CHAP1", "CHAP2", "-i", "BOOK", "-a", "-b", ""});
        if (r.exitCode != 0) fz::runFault("the example does not index", r);
        previous = dir.read("BOOK.NDX");
    }
    if (size == 0) return 0;
    std::string chapter(reinterpret_cast<const char*>(data + 1), size - 1);
    bool complete = false;
    fz::walked(chapter, complete);

    dir.clear();
    dir.write("CHAP1.QMK", fz::example("CHAP1.QMK"));
    dir.write("A.QMK", chapter);
    dir.write("BORING.NDX", fz::example("BORING.NDX"));
    const bool hadIndex = data[0] & 1;
    if (hadIndex) dir.write("BOOK.NDX", previous);
    std::map<std::string, std::string> before = dir.files();
    e2e::RunResult r = dir.run("vorlex", {"CHAP1", "A", "-i", "BOOK", "-a"});
    dir.expectOnly({"CHAP1.QMK", "A.QMK", "BORING.NDX", "BOOK.NDX", "BOOK.OLD"}, r);
    for (const char* input : {"CHAP1.QMK", "A.QMK", "BORING.NDX"})
        if (dir.read(input) != before.at(input)) fz::runFault("an input was changed", r);
    if (dir.exists("BOOK.NDX")) {
        std::string index = dir.read("BOOK.NDX");
        if (!(hadIndex && index == previous) && !fz::isComplete(index))
            fz::runFault("an index not complete", r);
    } else if (hadIndex) {
        fz::runFault("the previous index is gone", r);
    }
    if (dir.exists("BOOK.OLD") && !(hadIndex && dir.read("BOOK.OLD") == previous))
        fz::runFault("a backup that is not the previous index", r);
    return 0;
}
