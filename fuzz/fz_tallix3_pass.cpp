// links: numberer_line numberer screen platform
// dict: line
// seeds: examples/numbering3/*.QMK examples/line/*.QMK
// seed-prefix: 03
//
// The numberer's pass over a line-format document, as tallix3 runs it (the
// first byte picks: bit 0 numbers the counters of the example book's style
// file, bit 1 writes a table of contents). Both passes run over the
// document; a fault the pass reports ends it through this harness's own
// fatal path, which returns here instead of ending the process. Walked
// without a counter font, the document written back is a fixed point:
// walked again, it gives the same bytes. (It is written with CR LF line
// ends, which text mode reads back as they were whatever the lines hold.)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fz_report.h"
#include "numberer/nb_build.h"
#include "numberer/nb_counter.h"
#include "numberer/nb_error.h"
#include "numberer/nb_line.h"
#include "numberer/nb_run.h"
#include "numberer/nb_style.h"
#include "numberer/nb_table.h"
#include "platform/pl_files.h"
#include "platform/tx_text.h"

namespace tallix {

// The fatal path of the run, in place of the program's: the pass ends and
// the harness goes on with the next input.
struct RunEnded {};

void endRun() {
    throw RunEnded{};
}
void libraryOutOfMemory(const char*) {
    throw RunEnded{};
}
void error(const char*, const char*) {
    throw RunEnded{};
}
void error(const char*, const std::string&) {
    throw RunEnded{};
}
void outOfMemory(const char*) {
    throw RunEnded{};
}

} // namespace tallix

namespace {

using namespace tallix;

// A file in memory that a TextOutput writes to, read back after each pass.
class MemoryFile {
  public:
    MemoryFile() : fd_(memfd_create("fz_tallix3_pass", 0)) {
        if (fd_ < 0) std::abort();
    }
    // A descriptor for a TextOutput to write to (and close), the file emptied.
    int writer() {
        if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) std::abort();
        return dup(fd_);
    }
    std::string bytes() const {
        std::string text;
        char block[65536];
        for (off_t at = 0;;) {
            ssize_t got = pread(fd_, block, sizeof block, at);
            if (got <= 0) break;
            text.append(block, size_t(got));
            at += got;
        }
        return text;
    }

  private:
    int fd_;
};

void startPass() {
    firstPgstart = true;
    counterFont = NOFONT;
    tocHit = false;
    remapResetGenerations();
    curFile = "CHAP1.QMK";
    curPage = 1;
    curLine = 1;
}

// Both passes over `text`; the second one's document, or false when the
// pass ended on a fault. `numbered` tells whether a counter font was found.
bool walked(const std::string& text, bool numbering, bool toc, std::string& written,
            bool& numbered) {
    static const std::string styles = [] {
        std::string text;
        if (pl_readFile(std::string(QT_SOURCE_DIR) + "/examples/numbering3/CONFIG.NUM", text))
            std::abort();
        return text;
    }();
    static MemoryFile document, contents;
    setBuild(tallix3Build);
    runStateClear();
    tablesClear();
    counters.clear();
    oldCounters.clear();
    // No "\U" line can name a counter font of 9 characters.
    if (!numbering) settings.counterFontName = "NOCOUNTER";
    if (toc) settings.tocCounters = "HS";
    numbered = false;
    try {
        readStylesText(oldCounters, styles);
        readStylesText(counters, styles);
        startPass();
        {
            TextInput in;
            in.openBytes(text);
            nb_linePass(1, DocumentIO{"CHAP1.QMK", &in, nullptr, nullptr});
            stepPage();
        }
        counters.resetAll();
        oldCounters.resetAll();
        startPass();
        TextInput in;
        in.openBytes(text);
        TextOutput out, tocOut;
        out.attach(document.writer(), LineEnd::CRLF);
        if (toc) tocOut.attach(contents.writer(), LineEnd::LF);
        tocPending = toc ? &tocOut : nullptr;
        nb_linePass(2, DocumentIO{"CHAP1.QMK", &in, &out, toc ? &tocOut : nullptr});
        numbered = counterFont != NOFONT;
        if (toc) nb_lineTocClose(tocOut);
        if (!out.close() || (toc && !tocOut.close())) std::abort();
    } catch (const RunEnded&) {
        tocPending = nullptr;
        return false;
    }
    written = document.bytes();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool numbering = data[0] & 1, toc = data[0] & 2;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string once, twice;
    bool numbered = false;
    if (!walked(text, numbering, toc, once, numbered) || numbered) return 0;
    // What was written reads back, and the same.
    if (!walked(once, false, toc, twice, numbered)) fz::notFixed(once, "", "written, not read back");
    if (twice != once) fz::notFixed(once, twice);
    return 0;
}
