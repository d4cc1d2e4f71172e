// links: numberer_structured numberer sdoc screen platform
// dict: reffile
// seeds: fuzz/seeds/reffile/*
//
// The reference file of labels ("label letter number" a line). What is
// written from the labels read must read back as the same labels: written
// again, it gives the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fz_report.h"
#include "numberer/nb_file.h"
#include "numberer/nb_reffile.h"
#include "numberer/nb_table.h"
#include "platform/tx_text.h"

namespace {

const std::string path = "/tmp/fz_reffile." + std::to_string(getpid());

// The reference table written to a file of this process, and read back.
std::string written() {
    TextOutput out;
    if (!out.create(path, LineEnd::LF)) std::abort();
    tallix::writeRefs(out);
    out.close();
    std::string text;
    if (!tallix::readTextFile(path, text)) std::abort();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Read as a file is read (line ends decoded, a Ctrl-Z ending it).
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
    tallix::tablesClear();
    tallix::readRefFile(path);
    std::string once = written();
    tallix::tablesClear();
    tallix::readRefText(once);
    std::string twice = written();
    if (twice != once) fz::notFixed(once, twice);
    return 0;
}
