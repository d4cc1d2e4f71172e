#include "numberer/nb_line.h"

#include <algorithm>

#include "numberer/nb_counter.h"
#include "numberer/nb_document_line.h"
#include "numberer/nb_error.h"
#include "numberer/nb_run.h"
#include "numberer/nb_var.h"
#include "platform/tx_text.h"

namespace tallix {

namespace {

// The table of contents is one document: its font runs on from one
// numbered document to the next.
unsigned char tocFont = '1';

// The counter variables of a main row, in order: each begins at a cell in
// the counter font and is read on through the cells that follow it,
// whatever their fonts.
class VarScanner {
  public:
    VarScanner(Document& doc, GroupText& text)
        : doc_(doc), text_(text), end_(long(doc.row(doc.mainIndex()).size())) {}

    // The next variable, recognised; false when the row has no more. A
    // malformed one ends the run with its location.
    bool next(CounterVar& var) {
        while (pos_ < end_ && text_.fontAt(pos_) != counterFont)
            ++pos_;
        if (pos_ >= end_) return false;
        if (const char* fault = recogniseVar(text_, pos_, var)) error(fault, doc_.where());
        return true;
    }
    // Goes on after the variable, past the text that replaced it.
    void after(const CounterVar& var) { pos_ = std::max({var.end, text_.resume(), pos_ + 1}); }

  private:
    Document& doc_;
    GroupText& text_;
    const long end_;
    long pos_ = 0;
};

} // namespace

void numberGroup(Document& doc, int pass) {
    GroupText text(doc);
    VarScanner scanner(doc, text);
    for (CounterVar var; scanner.next(var);) {
        applyVar(pass, text, var, [&doc] { return doc.where(); });
        text.finishEdit();
        scanner.after(var);
    }
    text.commit();
}

void nb_linePass(int pass, const DocumentIO& io) {
    Document doc(*io.in, io.name);
    // The first document of pass 2 gives the table of contents its prolog.
    const bool first = tocPending != nullptr;
    if (first) tocFont = '1';
    TextOutput* toc = io.toc && !settings.tocCounters.empty() ? io.toc : nullptr;
    unsigned char font = '1';
    while (doc.getGroup()) {
        if (doc.pageBreak()) stepPage();
        tocHit = false;
        if (doc.hasMainRow() && counterFont != NOFONT) numberGroup(doc, pass);
        if (pass != 2) continue;
        doc.putGroup(*io.out, font);
        if (toc && ((first && doc.isProlog()) || tocHit)) {
            if (tocHit) doc.putPage(settings.tocColumn);
            doc.putGroup(*toc, tocFont);
        }
    }
    if (pass == 2) tocPending = nullptr;
}

void nb_lineTocClose(TextOutput& toc) {
    tocPending = nullptr;
    toc.write("\\=");
}

// The description of `tallix3`, the build for line-format documents.

namespace {

const char* const tallix3Banner[] = {
    "Tallix: A Reference Numbering Utility for Quillmark Files. Version 1.01",
    "Numbers counter variables, resolves labels and references across documents.",
    "Line-format (format 3) documents.",
    nullptr,
};

} // namespace

const NumbererBuild tallix3Build = {
    .programName = "tallix3",
    .banner = tallix3Banner,
    .locationFormat = "in %s, page %d, row %d",
    .fontNameIgnoresCase = false,
    .stepsOldWithoutNumber = true,
    .documentPass = nb_linePass,
    .tocClose = nb_lineTocClose,
};

} // namespace tallix
