// links: numberer_structured numberer sdoc screen platform
// dict: sdoc
// seeds: examples/*.QMK examples/numbering/*.QMK fuzz/seeds/documents/*
//
// The numberer's walk over a whole structured document (its groups, the
// font table, the page start, blocks and paragraphs read into trees and
// written back), with no counter font, so that the walk only reads and
// writes. What it writes must be a fixed point: walked again, the written
// document gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fz_report.h"
#include "numberer/nb_build.h"
#include "numberer/nb_run.h"
#include "numberer/nb_structured.h"

namespace {

std::string walked(const std::string& text, bool& complete) {
    tallix::setBuild(tallix::tallixBuild);
    tallix::runStateClear();
    // A name no font table can hold: tags end before a NUL.
    tallix::settings.counterFontName = std::string(1, '\0');
    SdStringInput in(text);
    tallix::PassDocument doc{in};
    doc.pass = 2;
    SdStringOutput out;
    complete = tallix::nb_numberDocument(doc, &out, nullptr);
    return out.text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool complete = false;
    std::string once = walked(std::string(reinterpret_cast<const char*>(data), size), complete);
    std::string twice = walked(once, complete);
    if (twice != once) fz::notFixed(once, twice);
    if (!complete) fz::notFixed(once, twice, "written with a group open");
    return 0;
}
