// The structured-format (format 4) document pass of `tallix`: it copies the
// document's groups to the output, finds the counter font and the first page
// start, reads one paragraph at a time, finds the counter variables of its
// run (in box cells and notes too), counts pages and lines, and in pass 2
// writes each paragraph back with its boxes refitted and hands paragraphs
// that step a table-of-contents counter to the table of contents.
#pragma once

#include <cstddef>
#include <string>

#include "numberer/nb_build.h"
#include "sdoc/sd_scan.h"
#include "sdoc/sd_stream.h"
#include "sdoc/sd_tree.h"

namespace tallix {

// The pass's shortcuts: paragraphs numbered from the input's bytes where a
// scan shows they may be (numberScannedPar), plain characters passed over
// in bulk by the walk of numberRun and counted from the run's bytes when a
// table-of-contents entry is cut. Off, every paragraph is read as a tree
// and every element walked; the result is the same, and tests compare the
// two.
extern bool structuredShortcuts;

// One open input document of a pass.
struct PassDocument {
    SdInput& in;
    bool header = false; // inside a HEADER or FOOTER group
    int pass = 1;        // 1 collects, 2 renumbers
    long open = 0;       // groups the walk is inside (DOC, MAIN, BLOCK, ...)
    long tocOpen = 0;    // of them, those opened in the table of contents' prolog
    bool cut = false;    // the input ended inside a group
    SdParScan scan = {}; // the last scan, and the run it left to read, kept for their storage
    BufRef rest = {};
    std::string held = {}; // the bytes before a rest that is the whole run
};

// Copies the document up to and including the opening of its next BLOCK
// group to `out`, and to `toc` until a MAIN, HEADER or FOOTER group. False
// at the end of the input. `out` and `toc` may be null.
bool nextBlock(PassDocument& doc, SdOutput* out, SdOutput* toc);

// Copies the block's content up to its next PAR group to `out`. True when a
// PAR tag was read, false when the block (or the input) ended.
bool nextPar(PassDocument& doc, SdOutput* out);

// Numbers the paragraph whose PAR tag was just read straight from the
// input's bytes, as numberBlock would, when a scan shows that it may; false,
// with nothing read, when it must be read as a tree.
bool numberScannedPar(PassDocument& doc, SdOutput* out, SdOutput* toc);

// Every paragraph of the current block: read, numbered, and in pass 2
// written to `out` and, when it holds a table-of-contents counter, entered
// in `toc`.
void numberBlock(PassDocument& doc, SdOutput* out, SdOutput* toc);

// Finds every counter variable of a run, its box cells and its notes and
// applies the pass's action to it; counts page and line ends outside
// headers, footers and notes.
void numberRun(const BufRef& run, bool header, int pass);

// A shift element joins the character that follows it into one blank
// position; any other element after a shift is reached as if the shift were
// not there. The position after the element (or joined pair) at `pos`.
size_t nb_skip(const BufRef& run, size_t pos);

// Every block of the document, as `nb_documentPass` walks it. A document cut
// off inside a group is written closed: every group still open at the end
// of the input gets its parenthesis. False when it was cut off.
bool nb_numberDocument(PassDocument& doc, SdOutput* out, SdOutput* toc);

// The whole pass over one document, as the run calls it (tallixBuild's
// `documentPass`).
void nb_documentPass(int pass, const DocumentIO& io);

// Writes the closing of the table of contents (tallixBuild's `tocClose`).
void nb_tocClose(TextOutput& toc);

} // namespace tallix
