// links: numberer_structured numberer sdoc screen platform
// runs: tallix
// dict: sdoc
// seeds: examples/numbering/*.QMK fuzz/seeds/documents/*
// seed-prefix: 02
//
// Whole runs of `tallix` over the example book with its second chapter
// replaced by the fuzzed file (the first byte picks the options). After a
// complete run every chapter is complete and its backup holds what it held,
// and once a second run has resolved the references to the numbers of the
// run before, a third reproduces every file; after a failed one every chapter
// is as it was or complete beside its backup. Nothing else is left behind.
// The numberer's walk runs in this process too, so that its coverage steers
// the fuzzer.
#include <cstdint>
#include <string>

#include "fuzz/fz_runs.h"

namespace {

const char* const chapters[] = {"CHAP1", "CHAP2"};

void checkChapters(const fz::RunDir& dir, const std::map<std::string, std::string>& before,
                   bool removeVars, const e2e::RunResult& r) {
    for (const char* chapter : chapters) {
        const std::string doc = std::string(chapter) + ".QMK";
        const std::string copy = std::string(chapter) + (removeVars ? ".NEW" : ".OLD");
        bool unchanged = dir.read(doc) == before.at(doc);
        if (removeVars) {
            if (!unchanged) fz::runFault("-R changed a chapter", r);
            if (dir.exists(copy) && !fz::isComplete(dir.read(copy)))
                fz::runFault("a copy not complete", r);
            continue;
        }
        // Rewritten: complete, its backup what it held.
        bool rewritten =
            dir.exists(copy) && dir.read(copy) == before.at(doc) && fz::isComplete(dir.read(doc));
        if (r.exitCode == 0 ? !rewritten : !unchanged && !rewritten)
            fz::runFault(
                r.exitCode == 0 ? "a chapter not rewritten whole" : "a chapter half written", r);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fz::RunDir dir;
    if (size == 0) return 0;
    std::string chapter(reinterpret_cast<const char*>(data + 1), size - 1);
    bool complete = false;
    fz::walked(chapter, complete); // coverage of the reading, in this process

    const bool removeVars = data[0] & 1;
    std::vector<std::string> args = {"CHAP1", "CHAP2"};
    if (data[0] & 2) args.push_back("-THS");
    if (removeVars) args.push_back("-R");
    dir.clear();
    dir.write("CHAP1.QMK", fz::example("numbering/CHAP1.QMK"));
    dir.write("CHAP2.QMK", chapter);
    dir.write("CONFIG.NUM", fz::example("numbering/CONFIG.NUM"));
    if (data[0] & 4) dir.write("CHAP1.NUM", "growth E 1.1.1\nwaves H 2\n");
    const std::set<std::string> allowed = {"CHAP1.QMK", "CHAP2.QMK", "CONFIG.NUM",
                                           "CHAP1.NUM", "CHAP1.TBL", "CHAP1.OLD",
                                           "CHAP2.OLD", "CHAP1.NEW", "CHAP2.NEW"};
    std::map<std::string, std::string> before = dir.files();
    e2e::RunResult r = dir.run("tallix", args);
    dir.expectOnly(allowed, r);
    if (r.exitCode == 0 && r.out.find("Renumbering complete.\n") == std::string::npos)
        fz::runFault("success without its closing line", r);
    checkChapters(dir, before, removeVars, r);
    if (r.exitCode != 0 || removeVars) return 0;

    // The first run decided how every chapter reads, and a reference to a
    // number of the run before ("e1") is resolved by the second: the third
    // changes nothing.
    e2e::RunResult second = dir.run("tallix", args);
    if (second.exitCode != 0) fz::runFault("the second run failed", second);
    std::map<std::string, std::string> settled = dir.files();
    e2e::RunResult third = dir.run("tallix", args);
    if (third.exitCode != 0) fz::runFault("the third run failed", third);
    for (const auto& [name, bytes] : dir.files())
        if (name.find(".OLD") == std::string::npos && settled[name] != bytes) {
            std::fprintf(stderr, "the third run changed %s\n", name.c_str());
            fz::notFixed(settled[name], bytes);
        }
    return 0;
}
