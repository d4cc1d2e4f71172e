#include "numberer/nb_toc_structured.h"

#include <algorithm>

#include "numberer/nb_structured.h"
#include "sdoc/sd_width.h"
#include "sdoc/sd_write.h"

namespace tallix {

namespace {

// How far a paragraph's run goes into an entry, and how high it stands
// above (a) and below (b) the base line.
struct EntryCut {
    size_t end = 0;   // position of the first element left out
    bool any = false; // at least one element goes in
    long above = 0;
    long below = 0;
};

EntryCut cutRun(const BufRef& run, long limit) {
    EntryCut cut;
    long count = 0;
    size_t pos = 0;
    // Most elements are lone characters, each counting once: read from the
    // run's bytes.
    const Buffer* b = structuredShortcuts ? sd_detail::runOf(run) : nullptr;
    const unsigned char* d = b ? b->data() : nullptr;
    const size_t n = b ? b->length() : 0;
    while (sd_type(run, pos) != TX_END && count < limit) {
        if (sd_loneCharAt(d, n, pos)) {
            ++count;
            pos += 2;
            cut.any = true;
            continue;
        }
        int type = sd_type(run, pos);
        size_t next = sd_next(run, pos);
        if (type == TX_BOX) {
            const Box& box = sd_boxAt(run, pos);
            count += sd_boxWidth(box);
            if (count > limit) break;
            long bline = sd_blineValue(box);
            cut.above = std::max(cut.above, bline);
            cut.below = std::max(cut.below, long(sd_rowSum(box)) - bline - 4);
        } else if (type == TX_S) {
            long v = sd_char(run, pos);
            if (v > 0) cut.above = std::max(cut.above, v);
            if (v < 0) cut.below = std::max(cut.below, -v);
        } else if (type != TX_E && type != TX_GROUP) {
            // A character joined to the next one by a shift counts once,
            // with the character after the shift; a shift joins only a
            // character.
            bool joined = sd_type(run, next) == TX_S && sd_type(run, sd_next(run, next)) == TX_CHAR;
            if (!joined) ++count;
        }
        pos = next;
        cut.any = true;
    }
    cut.end = pos;
    return cut;
}

} // namespace

void toc_writeOpening(SdOutput& toc) {
    toc.print("(MAIN (BLOCK (NPARS 1)\n"
              "(PAR (CSIZE NORMAL)(LFT 0 in)(RGT 0 in)(INDENT 0 in)(ALIGN T)(SPACE 3)\n"
              "(T ");
}

void tocEntry(const Paragraph& par, SdOutput& toc, int column, int page) {
    const long width = std::max(column, 2) - 1;
    EntryCut cut = cutRun(par.run, width);
    toc.print("(BOX (DIM 1 2)\n(BINFO (NAME tab)(BPOINT X0)(BASE 0)\n(RINFO ");
    toc.printNumber(cut.above + cut.below + 4);
    toc.print(" 0 0 ");
    toc.printNumber(cut.above);
    toc.print(")\n(CINFO -");
    toc.printNumber(width);
    toc.print(" 1 L -5 1 L))\n");
    if (cut.any)
        sd_writeRun(par.run, toc, cut.end);
    else
        toc.print("(T )");
    toc.print("(T ");
    toc.printNumber(page);
    toc.print("))");
}

void toc_writeClosing(SdOutput& toc) {
    toc.print("))))");
}

} // namespace tallix
