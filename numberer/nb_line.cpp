#include "numberer/nb_line.h"

#include <algorithm>

#include "numberer/nb_counter.h"
#include "numberer/nb_document_line.h"
#include "numberer/nb_error.h"
#include "numberer/nb_run.h"
#include "numberer/nb_var.h"
#include "platform/tx_text.h"

namespace tallix {

bool lineShortcuts = true;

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
        : doc_(doc), text_(text), row_(doc.row(doc.mainIndex())), end_(long(row_.size())) {}

    // The next variable, recognised; false when the row has no more. A
    // malformed one ends the run with its location.
    bool next(CounterVar& var) {
        // The cells' fonts as text_.fontAt gives them: the old main row's,
        // which edits leave alone until the group is done.
        while (pos_ < end_ && row_[size_t(pos_)].font != counterFont)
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
    const Row& row_;
    const long end_;
    long pos_ = 0;
};

// The cells of a row as counter variables read them, in pass 1.
class RowText : public VarText {
  public:
    explicit RowText(const Row& row) : row_(row) {}
    int charAt(long pos) const override {
        return pos >= 0 && pos < long(row_.size()) ? row_[size_t(pos)].ch : 0;
    }
    long skip(long pos) const override { return pos + 1; }
    int fontAt(long pos) const override {
        return pos >= 0 && pos < long(row_.size()) ? row_[size_t(pos)].font : 0;
    }

  private:
    const Row& row_;
};

// Pass 1 of a group whose main row has a cell in the counter font. It
// only reads the variables, whose places nothing uses: the cells before
// the first one in the counter font, where no variable begins, are left
// out, and the rest is read as numberGroup reads it.
void collectGroup(Document& doc) {
    const Row& row = doc.counterCells();
    RowText text(row);
    for (long pos = 0, end = long(row.size()); pos < end;) {
        if (row[size_t(pos)].font != counterFont) {
            ++pos;
            continue;
        }
        CounterVar var;
        if (const char* fault = recogniseVar(text, pos, var)) error(fault, doc.where());
        if (const char* fault = collectVar(var)) error(fault, doc.where());
        pos = std::max(var.end, pos + 1);
    }
}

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
    doc.shortcuts = lineShortcuts;
    // The first document of pass 2 gives the table of contents its prolog.
    const bool first = tocPending != nullptr;
    if (first) tocFont = '1';
    TextOutput* toc = io.toc && !settings.tocCounters.empty() ? io.toc : nullptr;
    unsigned char font = '1';
    for (;;) {
        // Most groups are a plain line, which numbering leaves as it is.
        if (lineShortcuts) doc.takePlainRows(pass == 2 ? io.out : nullptr, font);
        if (!doc.getGroup()) break;
        if (doc.pageBreak()) stepPage();
        tocHit = false;
        if (doc.hasMainRow() && counterFont != NOFONT) {
            if (!lineShortcuts) {
                numberGroup(doc, pass);
            } else if (doc.mayHoldVariables() && pass == 1) {
                collectGroup(doc);
            } else if (doc.mayHoldVariables()) {
                // A group that may go to the table of contents is copied
                // there whole: it needs all its cells.
                doc.decodeFromCounter(font, toc ? std::string_view(settings.tocCounters) : "");
                numberGroup(doc, pass);
            }
        }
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
