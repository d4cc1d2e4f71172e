#include "numberer/nb_structured.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "numberer/nb_counter.h"
#include "numberer/nb_error.h"
#include "numberer/nb_run.h"
#include "numberer/nb_table.h"
#include "numberer/nb_toc_structured.h"
#include "numberer/nb_var.h"
#include "numberer/nb_warn.h"
#include "sdoc/sd_bytes.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_width.h"
#include "sdoc/sd_write.h"

namespace tallix {

bool structuredShortcuts = true;

namespace {

// The characters of a paragraph run as counter variables see them. Edits
// build the new run beside the old one, which is read unchanged while the
// scan goes on, and replace it once at the end: a paragraph with many
// variables costs what its length costs. Positions stay those of the old
// run; after an edit the scan resumes at `resume()`.
//
// The old run stays as it is until `commit`, so its bytes are read
// directly (SdRunBytes).
class RunText : public VarEditText {
  public:
    explicit RunText(const BufRef& run) : run_(run), bytes_(run) {}
    int charAt(long pos) const override { return bytes_.effChar(size_t(pos)); }
    long skip(long pos) const override { return long(nb_skip(run_, size_t(pos))); }
    int fontAt(long pos) const override { return bytes_.font(size_t(pos)); }
    void remove(long from, long to) override {
        edited_ = true;
        copyTo(size_t(from));
        copied_ = std::max(copied_, size_t(to));
    }
    long insertChar(long pos, int ch, int font) override {
        // Codes up to SD_MAXCODE are element codes, never characters of a run.
        if (ch > SD_MAXCODE && ch <= 255) {
            edited_ = true;
            copyTo(size_t(pos));
            edit_ += static_cast<char>(ch);
            edit_ += static_cast<char>(font);
        }
        return long(std::max(size_t(pos), copied_));
    }
    size_t resume() const { return copied_; }
    // Puts the edited run in place of the old one.
    void commit() {
        if (!edited_ || !run_) return;
        copyTo(run_->length());
        run_->remove(0, run_->length());
        run_->insert(0, edit_.data(), edit_.size());
    }

  private:
    void copyTo(size_t pos) {
        if (!run_ || pos <= copied_) return;
        pos = std::min(pos, run_->length());
        if (pos <= copied_) return;
        edit_.append(reinterpret_cast<const char*>(run_->data()) + copied_, pos - copied_);
        copied_ = pos;
    }

    const BufRef& run_;
    SdRunBytes bytes_;
    std::string edit_;  // the new run up to `copied_` of the old one
    size_t copied_ = 0; // bytes of the old run taken over or dropped
    bool edited_ = false;
};

void put(SdOutput* out, int c) {
    if (out) out->put(c);
}

void print(SdOutput* out, std::string_view s) {
    if (out) out->print(s);
}

bool isDigitChar(int c);

// A font name as read (escape pairs resolved), written so that it reads
// back the same: also as a name, not as a number, when it begins like one
// ("\6", "-\5", "\+"), and whole when it begins with white space.
void printName(SdOutput* out, const std::string& name) {
    if (!out) return;
    size_t digitAt = !name.empty() && (name[0] == '-' || name[0] == '+') ? 1 : 0;
    bool numberLike =
        digitAt < name.size() && isDigitChar(static_cast<unsigned char>(name[digitAt]));
    // A sign alone would be read as the start of a number without digits.
    if (name.size() == 1 && digitAt == 1) {
        numberLike = true;
        digitAt = 0;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // White space of any kind: a name is looked for past it.
        bool escaped = c == ')' || c == '\\' || sd_isNumberSpace(c) || (numberLike && i == digitAt);
        if (escaped) out->put('\\');
        out->put(c);
    }
}

void printGroupOpen(SdOutput* out, const char* tag) {
    sd_echoTag(tag, out);
}

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigitChar(int c) {
    return c >= '0' && c <= '9';
}

// The next byte that is not white space, left in the input.
int peekNonSpace(SdInput& in) {
    int c = in.get();
    while (isSpace(c))
        c = in.get();
    in.unget(c);
    return c;
}

// A decimal number with an optional sign, kept to 16 bits. `text` receives
// every byte taken, so that a sign without digits can be kept as text.
bool readDecimal(SdInput& in, int& value, std::string& text) {
    int c = in.get();
    if (c == '-' || c == '+') {
        text += char(c);
        c = in.get();
    }
    if (!isDigitChar(c)) {
        in.unget(c);
        return false;
    }
    unsigned v = 0;
    for (; isDigitChar(c); c = in.get())
        v = (v * 10 + unsigned(c - '0')) & 0xFFFF;
    in.unget(c);
    if (!text.empty() && text[0] == '-') v = (0x10000 - v) & 0xFFFF;
    value = static_cast<int16_t>(v);
    text.clear();
    return true;
}

void printNumber(SdOutput* out, int value) {
    if (out) out->printNumber(value);
}

// The pairs of a FONT group, up to the one that names the counter font;
// what follows is copied by the caller.
void readFonts(PassDocument& doc, SdOutput* out, SdOutput* toc) {
    for (;;) {
        int c = peekNonSpace(doc.in);
        if (c == ')' || c == SD_EOF) return;
        int number = 0;
        std::string loose;
        bool haveNumber = readDecimal(doc.in, number, loose);
        if (haveNumber) {
            printNumber(out, number);
            printNumber(toc, number);
        }
        c = peekNonSpace(doc.in);
        if (c == ')' || c == SD_EOF) {
            print(out, loose);
            print(toc, loose);
            return;
        }
        char name[SD_TAGLEN];
        sd_readTag(doc.in, name, SD_TAGLEN);
        if (!haveNumber && loose.empty() && name[0] == '\0') {
            // A byte that can begin neither a number nor a name (a NUL) is
            // kept where it stands; the pairs after it are still read.
            int byte = doc.in.get();
            if (byte == SD_EOF) return;
            put(out, byte);
            put(toc, byte);
            continue;
        }
        std::string full = loose + name;
        // A number the end of the input follows (a lone backslash dropped)
        // gets no blank: read back, the group's close follows it.
        int next = doc.in.get();
        doc.in.unget(next);
        if (full.empty() && next == SD_EOF) return;
        if (haveNumber) {
            put(out, ' ');
            put(toc, ' ');
        }
        printName(out, full);
        printName(toc, full);
        put(out, ' ');
        put(toc, ' ');
        if (isCounterFontName(full)) {
            if (haveNumber) counterFont = number;
            return;
        }
    }
}

void readPageStart(PassDocument& doc, SdOutput* out, SdOutput* toc) {
    peekNonSpace(doc.in);
    int number = 0;
    std::string loose;
    if (!readDecimal(doc.in, number, loose)) {
        print(out, loose);
        print(toc, loose);
        return;
    }
    curPage = static_cast<int16_t>(number);
    if (firstPgstart) {
        setPage(static_cast<int16_t>(number));
        // Pages before it (in earlier documents) may be numbered again.
        remapRestart('P');
        firstPgstart = false;
    }
    printNumber(out, number);
    printNumber(toc, number);
}

bool isTag(const char* tag, const char* name) {
    return std::strcmp(tag, name) == 0;
}

// A note's paragraphs count as header, footer and footnote text. Cells and
// paragraphs are read in order, so the first slot never filled ends them
// (a declared size costs nothing beyond what the document holds).
void numberNote(const Block& block, int pass) {
    for (int i = 0; i < block.npars; ++i) {
        const Paragraph& par = sd_par(block, size_t(i));
        if (!par.head.hasStorage()) return;
        numberRun(par.run, true, pass);
    }
}

void numberBox(const Box& box, bool header, int pass) {
    for (int i = 0; i < box.ncells; ++i) {
        const BufRef& cell = sd_cell(box, size_t(i));
        if (!cell) return;
        numberRun(cell, header, pass);
    }
}

void countEnd(int ch) {
    if (ch == 'H' || ch == 'S') {
        curPage = static_cast<int16_t>(curPage + 1);
        curLine = 1;
        stepPage();
    } else if (ch == 'L') {
        curLine = static_cast<int16_t>(curLine + 1);
    }
}

bool beginsVariable(const BufRef& run, size_t pos) {
    return counterFont != NOFONT && sd_font(run, pos) == counterFont && sd_effChar(run, pos) != ' ';
}

} // namespace

size_t nb_skip(const BufRef& run, size_t pos) {
    // Most often a lone character.
    if (const Buffer* b = structuredShortcuts ? sd_detail::runOf(run) : nullptr;
        b && sd_loneCharAt(b->data(), b->length(), pos))
        return pos + 2;
    size_t p = pos;
    do {
        if (sd_type(run, p) == TX_S) {
            p = sd_next(run, p);
            if (sd_type(run, p) == TX_CHAR) p = sd_next(run, p);
        } else {
            p = sd_next(run, p);
        }
    } while (sd_type(run, p) == TX_S);
    return p;
}

namespace {

// The position of the first element from `pos` on that the walk of
// numberRun must look at: characters outside the counter font (or blank)
// with no shift after them are passed over, as nb_skip would pass them one
// at a time, without a call each.
size_t pastPlainChars(const BufRef& run, size_t pos) {
    const Buffer* b = structuredShortcuts ? sd_detail::runOf(run) : nullptr;
    if (!b) return pos;
    size_t past = sd_pastCharsOutside(b->data(), b->length(), pos, counterFont);
    // The character before a shift is joined to what follows it.
    if (past > pos && b->at(past) == TX_S) past -= 2;
    return past;
}

} // namespace

void numberRun(const BufRef& run, bool header, int pass) {
    RunText text(run);
    size_t pos = 0;
    for (int type; (pos = pastPlainChars(run, pos), type = sd_type(run, pos)) != TX_END;) {
        if (type == TX_CHAR && beginsVariable(run, pos)) {
            CounterVar var;
            if (const char* fault = recogniseVar(text, long(pos), var))
                error(fault, locationText(header));
            applyVar(pass, text, var, [header] { return locationText(header); });
            // The scan goes on after the variable, past any text it replaced.
            size_t next = std::max(size_t(var.end), text.resume());
            pos = next > pos ? next : nb_skip(run, pos);
            continue;
        }
        if (type == TX_BOX)
            numberBox(sd_boxAt(run, pos), header, pass);
        else if (type == TX_BLOCK)
            numberNote(sd_blockAt(run, pos), pass);
        else if (type == TX_E && !header)
            countEnd(sd_eAt(run, pos));
        pos = nb_skip(run, pos);
    }
    text.commit();
}

namespace {

// The groups of the prolog still open when the table of contents stops
// taking it are closed there, so that its own groups do not nest in them.
void endProlog(PassDocument& doc, SdOutput*& toc) {
    for (; doc.tocOpen > 0; --doc.tocOpen)
        put(toc, ')');
    toc = nullptr;
}

} // namespace

bool nextBlock(PassDocument& doc, SdOutput* out, SdOutput* toc) {
    for (;;) {
        int c = doc.in.get();
        if (c == SD_EOF) {
            endProlog(doc, toc);
            return false;
        }
        if (c != '(') {
            if (c == ')' && doc.open > 0) --doc.open;
            if (c == ')' && doc.tocOpen > 0) --doc.tocOpen;
            put(out, c);
            put(toc, c);
            continue;
        }
        char tag[SD_TAGLEN];
        sd_readTag(doc.in, tag, SD_TAGLEN);
        printGroupOpen(out, tag);
        ++doc.open;
        if (isTag(tag, "BLOCK")) {
            endProlog(doc, toc);
            return true;
        }
        if (isTag(tag, "MAIN") || isTag(tag, "HEADER") || isTag(tag, "FOOTER")) {
            doc.header = !isTag(tag, "MAIN");
            endProlog(doc, toc);
            continue;
        }
        printGroupOpen(toc, tag);
        if (toc) ++doc.tocOpen;
        if (isTag(tag, "FONT")) {
            readFonts(doc, out, toc);
        } else if (isTag(tag, "PGSTART")) {
            readPageStart(doc, out, toc);
        } else if (!isTag(tag, "DOC")) {
            // The group is copied whole (closed, if the input ends in it).
            if (!sd_skipGroup(doc.in, out, toc)) doc.cut = true;
            --doc.open;
            if (toc) --doc.tocOpen;
        }
    }
}

namespace {

// Whether the input's window begins with `text`, which is then taken.
bool takeWord(SdInput& in, std::string_view text) {
    const unsigned char* begin;
    const unsigned char* end;
    in.window(begin, end);
    if (size_t(end - begin) < text.size() || std::memcmp(begin, text.data(), text.size()) != 0)
        return false;
    in.consume(text.size());
    return true;
}

} // namespace

bool nextPar(PassDocument& doc, SdOutput* out) {
    // Most paragraphs follow the line end after the one before.
    if (takeWord(doc.in, "\n(PAR ") || takeWord(doc.in, "(PAR ")) return true;
    for (;;) {
        int c = doc.in.get();
        if (c == SD_EOF) return false;
        if (c == ')') {
            if (doc.open > 0) --doc.open;
            put(out, c);
            return false;
        }
        if (c == '\n') continue;
        if (c != '(') {
            put(out, c);
            continue;
        }
        char tag[SD_TAGLEN];
        sd_readTag(doc.in, tag, SD_TAGLEN);
        if (isTag(tag, "PAR")) return true;
        printGroupOpen(out, tag);
        // A group cut off by the end of the input is copied closed.
        if (!sd_skipGroup(doc.in, out)) doc.cut = true;
        put(out, '\n');
    }
}

// Most paragraphs hold plain text with a few counter variables, stored as
// the writer writes them. The tree of such a paragraph is not needed: up to
// its first character in the counter font (or its first shift) nothing in
// its run can be a variable, and the only elements that count are its page
// and line ends, which the scan lists. In pass 2 those bytes are already
// what the writer would write, so they are copied; the rest of the run is
// read, numbered and written as a run of its own, which the walk of
// numberRun reaches exactly as it would reach it in the whole run. A
// paragraph whose variables may step a counter of the table of contents,
// or with boxes or notes (which are fitted and walked), is read as a tree
// unless the rest of its run is the whole run.
bool numberScannedPar(PassDocument& doc, SdOutput* out, SdOutput* toc) {
    if (!structuredShortcuts) return false;
    const unsigned char* begin;
    const unsigned char* end;
    doc.in.window(begin, end);
    SdParScan& scan = doc.scan;
    sd_scanPar(begin, end, counterFont, scan);
    // A paragraph that the input's block cuts is scanned again with the
    // rest of it.
    if (scan.cut && doc.in.widen()) {
        doc.in.window(begin, end);
        sd_scanPar(begin, end, counterFont, scan);
    }
    if (!scan.plain || (out && !scan.same)) return false;
    // A rest that is the whole run may be left empty by numbering; the
    // writer then leaves out the run's T group, and the line end before it.
    static constexpr std::string_view runOpening = "\n(T ";
    const bool wholeRun = out && scan.stopped && scan.restIsRun;
    if (wholeRun && (scan.copyEnd < runOpening.size() ||
                     std::memcmp(begin + scan.copyEnd - runOpening.size(), runOpening.data(),
                                 runOpening.size()) != 0))
        return false;
    const bool entries = out && toc && !settings.tocCounters.empty();
    if (entries && !scan.restIsRun) {
        for (char letter : settings.tocCounters)
            if (scan.watched.test(static_cast<unsigned char>(letter))) return false;
    }
    tocHit = false;
    const int page = counters['P'].value;
    if (!doc.header) {
        for (char ch : scan.ends)
            countEnd(static_cast<unsigned char>(ch));
    }
    if (wholeRun) {
        doc.held.assign(reinterpret_cast<const char*>(begin), scan.copyEnd);
    } else if (out) {
        out->print("(PAR ");
        out->write(begin, scan.stopped ? scan.copyEnd : scan.end);
    }
    if (!scan.stopped) {
        doc.in.consume(scan.end);
        put(out, '\n');
        return true;
    }
    doc.in.consume(scan.restAt);
    sd_readRunRest(doc.rest, doc.in, scan.readFont);
    doc.in.get(); // the paragraph's close, which the scan found after the run
    numberRun(doc.rest, doc.header, doc.pass);
    if (wholeRun && sd_type(doc.rest, 0) == TX_END) {
        out->print("(PAR ");
        out->write(doc.held.data(), doc.held.size() - runOpening.size());
        out->print(")\n");
    } else if (out) {
        if (wholeRun) {
            out->print("(PAR ");
            out->print(doc.held);
        }
        sd_writeRunRest(doc.rest, *out, scan.writeFont);
        out->print(")\n");
    }
    if (entries && tocHit) {
        Paragraph par;
        par.run = doc.rest;
        tocEntry(par, *toc, settings.tocColumn, page);
    }
    return true;
}

void numberBlock(PassDocument& doc, SdOutput* out, SdOutput* toc) {
    while (nextPar(doc, out)) {
        if (numberScannedPar(doc, out, toc)) continue;
        Paragraph par;
        // A paragraph cut off by the end of the input is still numbered and
        // written (closed), so that its text is not lost.
        bool complete = sd_readPar(par, doc.in) != 0;
        tocHit = false;
        int page = counters['P'].value;
        numberRun(par.run, doc.header, doc.pass);
        if (out) {
            sd_fitParagraph(par);
            sd_writePar(par, *out);
            if (toc && !settings.tocCounters.empty() && tocHit)
                tocEntry(par, *toc, settings.tocColumn, page);
        }
        if (!complete) {
            doc.cut = true;
            return;
        }
    }
}

bool nb_numberDocument(PassDocument& doc, SdOutput* out, SdOutput* toc) {
    // The first document's text before its first MAIN, HEADER or FOOTER
    // group is the prolog of the table of contents.
    while (nextBlock(doc, out, tocPending ? toc : nullptr)) {
        if (toc && tocPending) {
            toc_writeOpening(*toc);
            tocPending = nullptr;
        }
        numberBlock(doc, out, toc);
    }
    if (doc.open > 0) doc.cut = true;
    for (; doc.open > 0; --doc.open)
        put(out, ')');
    return !doc.cut;
}

void nb_documentPass(int pass, const DocumentIO& io) {
    SdTextInput in(*io.in);
    PassDocument doc{in};
    doc.pass = pass;
    std::optional<SdTextOutput> out, toc;
    if (pass == 2 && io.out) out.emplace(*io.out);
    if (pass == 2 && io.toc) toc.emplace(*io.toc);
    SdOutput* outp = out ? &*out : nullptr;
    SdOutput* tocp = toc ? &*toc : nullptr;
    if (!nb_numberDocument(doc, outp, tocp) && pass == 2)
        warning(io.name, "ends inside a group: its open groups were closed");
    // What the outputs hold goes to the files before they are synced.
    if (outp) outp->flush();
    if (tocp) tocp->flush();
}

void nb_tocClose(TextOutput& toc) {
    SdTextOutput out(toc);
    // A book without any block still gets a complete document.
    if (tocPending) {
        toc_writeOpening(out);
        tocPending = nullptr;
    }
    toc_writeClosing(out);
}

// The description of `tallix`, the build for structured-format documents.

namespace {

const char* const tallixBanner[] = {
    "Tallix: A Reference Numbering Utility for Quillmark Files. Version 2.0",
    "Numbers counter variables, resolves labels and references across documents,",
    "and keeps the previous text of every document it rewrites.",
    "Structured-format (format 4) documents.",
    nullptr,
};

} // namespace

const NumbererBuild tallixBuild = {
    .programName = "tallix",
    .banner = tallixBanner,
    .locationFormat = "in %s, page %d, line %d",
    .fontNameIgnoresCase = true,
    .stepsOldWithoutNumber = false,
    .documentPass = nb_documentPass,
    .tocClose = nb_tocClose,
};

} // namespace tallix
