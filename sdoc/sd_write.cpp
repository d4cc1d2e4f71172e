#include "sdoc/sd_write.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "sdoc/sd_bytes.h"

namespace {

// A character of font `font` where font `inForce` is in force: the font
// change before it (a blank needs none), then the character, escaped where
// it would read as a group's bracket or an escape.
void putChar(SdOutput& f, int c, int font, int& inForce) {
    if (c != ' ' && font != inForce) {
        inForce = font;
        sd_writeFont(font, f);
    }
    if (c == '\\' || c == '(' || c == ')') f.put('\\');
    f.put(c);
}

// One piece of the tree still being written. A run, box, block or paragraph
// is written in steps; each step may push the piece it contains, which is
// finished before the step after it runs.
struct Frame {
    enum Kind { RUN, BOX, BLOCK, PAR, TEXT } kind;
    const BufRef* run = nullptr; // RUN
    const Box* box = nullptr;    // BOX
    const Block* block = nullptr;
    const Paragraph* par = nullptr;
    std::string_view text = {}; // TEXT: bytes to write
    size_t pos = 0;             // RUN: next element; BOX, BLOCK: next cell or paragraph
    size_t limit = 0;           // RUN
    int font = 1;               // RUN: font in force
    bool lineOwed = false;      // RUN: an E group wants a line end before the next element
    bool holdPlace = false;     // BLOCK: written even when empty
    bool started = false;
};

class Writer {
  public:
    // The stack's storage goes from one writer to the next: most write a
    // paragraph or less, and would otherwise allocate it each time.
    explicit Writer(SdOutput& f) : f_(f) { stack_.swap(spare()); }
    ~Writer() {
        stack_.clear();
        spare().swap(stack_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool run(Frame first) {
        try {
            stack_.push_back(first);
            while (!stack_.empty() && !f_.failed())
                step();
        } catch (const std::bad_alloc&) {
            sd_outOfMemory();
        }
        return !f_.failed();
    }

  private:
    void step() {
        switch (stack_.back().kind) {
        case Frame::RUN:
            return stepRun(stack_.back());
        case Frame::BOX:
            return stepBox(stack_.back());
        case Frame::BLOCK:
            return stepBlock(stack_.back());
        case Frame::PAR:
            return stepPar(stack_.back());
        case Frame::TEXT:
            f_.print(stack_.back().text);
            stack_.pop_back();
            return;
        }
    }

    // Pushing may move the stack; callers touch no frame reference after it.
    void push(Frame frame) { stack_.push_back(frame); }

    void stepRun(Frame& fr) {
        if (!fr.started) {
            fr.started = true;
            f_.print("(T ");
            return;
        }
        const BufRef& run = *fr.run;
        size_t pos = fr.pos;
        int type = sd_type(run, pos);
        if (type == TX_END || (fr.limit != 0 && pos >= fr.limit)) {
            f_.put(')');
            stack_.pop_back();
            return;
        }
        fr.pos = sd_next(run, pos);
        if (fr.pos == pos) fr.pos = SIZE_MAX; // a damaged run: end it here
        if (fr.lineOwed) {
            sd_newline(f_);
            fr.lineOwed = false;
        }
        switch (type) {
        case TX_CHAR:
            return writeChars(fr, pos);
        case TX_BOX:
            return pushBox(sd_boxAt(run, pos));
        case TX_BLOCK: {
            const Block& block = sd_blockAt(run, pos);
            // What the note held besides its block follows the block; an
            // empty block read before it is written to hold its place, or a
            // BLOCK group kept there would read back as the note's block.
            f_.print("(N ");
            push(Frame{.kind = Frame::TEXT, .text = ")"});
            push(Frame{.kind = Frame::TEXT, .text = sd_text(block.around)});
            return push(
                Frame{.kind = Frame::BLOCK,
                      .block = &block,
                      .holdPlace = block.pars.hasStorage() && !sd_text(block.around).empty()});
        }
        case TX_S:
            f_.print("(S ");
            f_.printNumber(sd_char(run, pos));
            f_.put(')');
            return;
        case TX_UH:
            f_.print("\\H");
            return;
        case TX_LH:
            f_.print("\\h");
            return;
        case TX_C:
            f_.print("\\c");
            return;
        case TX_E:
            sd_writeE(sd_eAt(run, pos), f_);
            fr.lineOwed = true;
            return;
        case TX_MCELL:
            sd_writeMcell(sd_mcellAt(run, pos), f_);
            return;
        case TX_GROUP:
            sd_writeGroup(sd_groupAt(run, pos), f_);
            return;
        default:
            return; // no other code is ever stored
        }
    }

    void writeChar(Frame& fr, int c, int font) { putChar(f_, c, font, fr.font); }

    // The character at `pos` and every whole character element directly
    // after it (before the limit): most of a run, written in one step, the
    // stretches that need neither a font change nor an escape in bulk.
    void writeChars(Frame& fr, size_t pos) {
        const Buffer& b = *fr.run->get();
        const unsigned char* d = b.data();
        const size_t end = fr.limit != 0 ? std::min(fr.limit, b.length()) : b.length();
        if (pos + 1 >= b.length()) return writeChar(fr, sd_char(*fr.run, pos), 0);
        unsigned char bare[256];
        do {
            writeChar(fr, d[pos], d[pos + 1]);
            pos += 2;
            for (size_t n; pos < end; pos += 2 * n) {
                n = sd_gatherChars(d, std::min(end, pos + 2 * sizeof bare), pos, fr.font, bare);
                if (n == 0) break;
                f_.write(bare, n);
            }
        } while (pos + 1 < end && d[pos] > SD_MAXCODE);
        fr.pos = pos;
    }

    void pushRun(const BufRef& run, size_t limit) {
        push(Frame{.kind = Frame::RUN, .run = &run, .limit = limit});
    }
    void pushBox(const Box& box) { push(Frame{.kind = Frame::BOX, .box = &box}); }
    void pushPar(const Paragraph& par) { push(Frame{.kind = Frame::PAR, .par = &par}); }

    // A never-filled cell is written as "(T )"; T groups kept from before a
    // declaration past the format's cell count follow the cells.
    static size_t cellsToWrite(const Box& box) { return sd_cellsToWrite(box); }

    // Cells follow the head without separators; T groups the box had no room
    // for come after them, as read.
    void stepBox(Frame& fr) {
        const Box& box = *fr.box;
        if (!fr.started) {
            fr.started = true;
            if (!box.head.hasStorage()) {
                stack_.pop_back();
                return;
            }
            f_.print("(BOX ");
            f_.print(sd_text(box.early));
            f_.print(sd_text(box.head));
            sd_newline(f_);
            return;
        }
        if (fr.pos < cellsToWrite(box)) {
            size_t i = fr.pos++;
            return pushRun(sd_cell(box, i), 0);
        }
        f_.print(sd_text(box.extra));
        f_.put(')');
        stack_.pop_back();
    }

    // The paragraph count to write. With paragraphs beyond the count kept,
    // records never filled are not counted: they are written as nothing, and
    // a kept paragraph would read back into their place.
    static size_t writtenCount(const Block& block, size_t npars) {
        if (sd_text(block.extra).empty()) return npars;
        size_t filled = 0;
        for (size_t i = 0; i < std::min(npars, sd_filledPars(block)); ++i)
            if (sd_par(block, i).head.hasStorage()) ++filled;
        return filled;
    }

    // Paragraphs beyond the count come after the counted ones, then the
    // block's other groups and text, as read.
    void stepBlock(Frame& fr) {
        const Block& block = *fr.block;
        size_t npars = block.npars > 0 ? size_t(block.npars) : 0;
        if (!fr.started) {
            fr.started = true;
            bool counted = block.pars.hasStorage() && npars > 0;
            if (!counted && sd_text(block.extra).empty() && sd_text(block.other).empty() &&
                !fr.holdPlace) {
                stack_.pop_back();
                return;
            }
            f_.print("(BLOCK (NPARS ");
            f_.printNumber(writtenCount(block, npars));
            f_.put(')');
            sd_newline(f_);
            return;
        }
        // Records past the last filled one write nothing.
        if (fr.pos < std::min(npars, sd_filledPars(block))) {
            size_t i = fr.pos++;
            return pushPar(sd_par(block, i));
        }
        f_.print(sd_text(block.extra));
        f_.print(sd_text(block.other));
        f_.put(')');
        sd_newline(f_);
        stack_.pop_back();
    }

    void stepPar(Frame& fr) {
        const Paragraph& par = *fr.par;
        if (!fr.started) {
            fr.started = true;
            if (!par.head.hasStorage()) {
                stack_.pop_back();
                return;
            }
            f_.print("(PAR ");
            f_.print(sd_text(par.head));
            // An empty run is left out, unless a tail follows it: without
            // its T group the tail would read back as head, and a T group
            // kept in the tail would become the run.
            if (sd_type(par.run, 0) != TX_END || par.tail.hasStorage()) {
                sd_newline(f_);
                pushRun(par.run, 0);
            }
            return;
        }
        if (par.tail.hasStorage()) {
            sd_newline(f_);
            f_.print(sd_text(par.tail));
        }
        f_.put(')');
        sd_newline(f_);
        stack_.pop_back();
    }

    static std::vector<Frame>& spare() {
        static std::vector<Frame> frames;
        return frames;
    }

    SdOutput& f_;
    std::vector<Frame> stack_;
};

} // namespace

bool sd_newline(SdOutput& f) {
    return f.put('\n');
}

bool sd_writePar(const Paragraph& par, SdOutput& f) {
    return Writer(f).run(Frame{.kind = Frame::PAR, .par = &par});
}

bool sd_writeBlock(const Block& block, SdOutput& f) {
    return Writer(f).run(Frame{.kind = Frame::BLOCK, .block = &block});
}

bool sd_writeRun(const BufRef& run, SdOutput& f, size_t limit) {
    return Writer(f).run(Frame{.kind = Frame::RUN, .run = &run, .limit = limit});
}

namespace {

// A rest made of character elements alone up to its end, as most rests are
// (a counter's number and the text after it): written in one loop, each
// character as the writer writes it, without the writer's frames. False,
// with nothing written, for any other run.
bool writeCharsAlone(const BufRef& run, SdOutput& f, int font) {
    const Buffer* b = sd_detail::runOf(run);
    if (!b) return false;
    const unsigned char* d = b->data();
    const size_t n = b->length();
    if (n % 2 != 1 || d[n - 1] != TX_END) return false;
    for (size_t pos = 0; pos + 1 < n; pos += 2)
        if (d[pos] <= SD_MAXCODE) return false;
    unsigned char bare[256];
    for (size_t pos = 0; pos + 1 < n;) {
        // Long stretches that need neither a font change nor an escape in
        // bulk; most rests are a few characters, put one at a time.
        if (n - pos > 32) {
            const size_t k = sd_gatherChars(d, std::min(n, pos + 2 * sizeof bare), pos, font, bare);
            if (k > 0) {
                f.write(bare, k);
                pos += 2 * k;
                continue;
            }
        }
        putChar(f, d[pos], d[pos + 1], font);
        pos += 2;
    }
    f.put(')');
    return true;
}

} // namespace

bool sd_writeRunRest(const BufRef& run, SdOutput& f, int font) {
    if (writeCharsAlone(run, f, font)) return !f.failed();
    return Writer(f).run(Frame{.kind = Frame::RUN, .run = &run, .font = font, .started = true});
}

bool sd_writeBox(const Box& box, SdOutput& f) {
    return Writer(f).run(Frame{.kind = Frame::BOX, .box = &box});
}

namespace {

// "(F n)" of every font a run can hold (a byte), made once: a run changes
// font around every counter variable.
struct FontGroups {
    char text[256][8];
    unsigned char size[256];
    FontGroups() {
        for (int font = 0; font < 256; ++font) {
            char* p = text[font];
            *p++ = '(';
            *p++ = 'F';
            *p++ = ' ';
            if (font >= 100) *p++ = char('0' + font / 100);
            if (font >= 10) *p++ = char('0' + font / 10 % 10);
            *p++ = char('0' + font % 10);
            *p++ = ')';
            size[font] = static_cast<unsigned char>(p - text[font]);
        }
    }
};

} // namespace

bool sd_writeFont(int font, SdOutput& f) {
    if (font >= 0 && font < 256) {
        static const FontGroups groups;
        return f.write(groups.text[font], groups.size[font]);
    }
    return f.print("(F ") && f.printNumber(font) && f.put(')');
}

bool sd_writeE(int ch, SdOutput& f) {
    if (!f.print("(E ")) return false;
    if (ch >= 0 && ch <= 255 && !f.put(ch)) return false;
    return f.put(')');
}

bool sd_writeMcell(const Mcell& m, SdOutput& f) {
    return f.print("(MCELL ") && (m.ch < 0 || m.ch > 255 || f.put(m.ch)) && f.put(' ') &&
           f.printNumber(m.count) && f.put(')');
}

bool sd_writeGroup(const BufRef& ref, SdOutput& f) {
    return f.print(sd_text(ref));
}
