// links: sdoc
// dict: sdoc
// seeds: fuzz/seeds/sdoc_groups/*
//
// The group readers of the structured format with the writer behind them.
// The first byte picks the reader (paragraph, block, run, box); the rest is
// the group's content. The tree written must read back as itself: reading
// the written text and writing it again gives the same bytes, and the
// reader takes all of it but the line end the writer puts after a group.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fz_report.h"
#include "sdoc/sd_test_roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto level = static_cast<sd_test::Level>(data[0] % sd_test::LEVELS);
    std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string once = sd_test::writtenFrom(level, content);
    if (once.empty()) return 0; // a block without paragraphs writes nothing
    std::string rest;
    std::string twice = sd_test::rewritten(level, once, &rest);
    bool lineEnd = level == sd_test::Level::PAR || level == sd_test::Level::BLOCK;
    if (twice != once) fz::notFixed(once, twice);
    if (rest != (lineEnd ? "\n" : "")) fz::notFixed(once, rest, "read back short of its end");
    return 0;
}
