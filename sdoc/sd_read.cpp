#include "sdoc/sd_read.h"

#include <climits>
#include <cstring>
#include <string>
#include <typeinfo>

#include "sdoc/sd_bytes.h"

namespace {

bool isTag(const char* tag, const char* name) {
    return std::strcmp(tag, name) == 0;
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// "(", the tag and a blank, written so that it reads back as the same tag:
// the bytes that could only have come from escape pairs get their backslash.
template <class Put> void putOpening(const char* tag, Put put) {
    put('(');
    for (const char* p = tag; *p; ++p) {
        if (*p == '\\' || *p == ')' || sd_isWhite(static_cast<unsigned char>(*p))) put('\\');
        put(*p);
    }
    put(' ');
}

std::string openingOf(const char* tag) {
    std::string s;
    putOpening(tag, [&s](char c) { s += c; });
    return s;
}

// The opening appended straight to retained text, which takes one for
// every group it keeps.
void appendOpening(Buffer& b, const char* tag) {
    putOpening(tag, [&b](char c) { b.append(c); });
}

// A byte (or escape pair) that cannot stand in a run as a character: kept
// as a group element holding the raw bytes, so it is written back unchanged.
void appendRawGroup(TextRun& run, const unsigned char* bytes, size_t n) {
    BufRef text;
    sd_create<Buffer>(text)->append(bytes, n);
    run.appendGroup(text);
}

// An escape pair in retained text: both bytes are kept. False at the end
// of input, where a backslash alone is dropped: kept, it would escape the
// parenthesis that closes the group when the text is written.
bool copyEscape(SdInput& f, Buffer& b) {
    int c = f.get();
    if (c == SD_EOF) return false;
    b.append('\\');
    b.append(c);
    return true;
}

int readRun(BufRef& ref, SdInput& f, int depth, int font = 1);
int readBox(Box& box, SdInput& f, int depth);
int readPar(Paragraph& par, SdInput& f, int depth);
int readBlock(Block& block, SdInput& f, int depth);
int readNested(SdInput& f, Block& block, int depth);

// The digits and the close of "(F n)" as the writer writes them, from p
// on: where they end (past the close), with the font number kept to 16
// bits as sd_readNumber keeps it; null for any other form, or where the
// bytes end first.
[[gnu::always_inline]] inline const unsigned char* fontDigits(const unsigned char* p,
                                                              const unsigned char* end, int& font) {
    const unsigned char* d = p;
    unsigned value = 0;
    for (; d < end && d - p < 5 && isDigit(*d); ++d)
        value = (value * 10 + unsigned(*d - '0')) & 0xFFFF;
    if (d == p || d == end || *d != ')') return nullptr;
    font = static_cast<int16_t>(value);
    return d + 1;
}

// The digits and the close of "(F n)", taken from the input's window in one
// go: what sd_readNumber and sd_skipGroup would take. False, with nothing
// taken, for any other form.
bool takeFontNumber(SdInput& f, int& font) {
    const unsigned char* begin;
    const unsigned char* end;
    f.window(begin, end);
    const unsigned char* past = fontDigits(begin, end, font);
    if (!past) return false;
    f.consume(size_t(past - begin));
    return true;
}

// A tag of one byte and the blank that ends it, taken from the input's
// window in one go: what sd_readTag would take and store. False, with
// nothing taken, for any other tag.
bool takeShortTag(SdInput& f, char* tag) {
    const unsigned char* begin;
    const unsigned char* end;
    f.window(begin, end);
    if (end - begin < 2 || begin[1] != ' ') return false;
    const unsigned char c = begin[0];
    if (c == 0 || c == ')' || c == '\\' || sd_isWhite(c)) return false;
    tag[0] = static_cast<char>(c);
    tag[1] = '\0';
    f.consume(2);
    return true;
}

// The group just opened in a run, by its tag; 0 at the end of input.
int readRunGroup(TextRun& run, int& font, SdInput& f, int depth) {
    char tag[SD_TAGLEN];
    // Font changes and page ends, the groups of most runs, have such tags.
    if (!takeShortTag(f, tag)) sd_readTag(f, tag, SD_TAGLEN);
    if (isTag(tag, "F")) {
        if (takeFontNumber(f, font)) return 1;
        sd_readNumber(f, font);
        return sd_skipGroup(f);
    }
    bool nestable = isTag(tag, "BOX") || isTag(tag, "N");
    if (isTag(tag, "S")) {
        int value = 0;
        sd_readNumber(f, value);
        run.appendS(value);
        return sd_skipGroup(f);
    }
    if (isTag(tag, "E")) {
        int ch = -1;
        int done = sd_readE(ch, f);
        if (ch >= 0) run.appendE(ch);
        return done;
    }
    if (isTag(tag, "MCELL")) {
        Mcell m;
        int done = sd_readMcell(m, f);
        run.appendMcell(m.ch, m.count);
        return done;
    }
    if (nestable && depth < SD_MAXNEST && isTag(tag, "BOX")) {
        Box box;
        int done = readBox(box, f, depth + 1);
        run.appendBox(box);
        return done;
    }
    if (nestable && depth < SD_MAXNEST) {
        Block block;
        int done = readNested(f, block, depth + 1);
        run.appendBlock(block);
        return done;
    }
    BufRef text;
    int done = sd_readGroup(text, f, tag);
    run.appendGroup(text);
    return done;
}

// A byte of run text after a backslash; false at the end of input.
bool readRunEscape(TextRun& run, int font, SdInput& f) {
    int c = f.get();
    if (c == SD_EOF) return false;
    if (c == 'c') {
        run.appendMark(TX_C);
    } else if (c == 'h') {
        run.appendMark(TX_LH);
    } else if (c == 'H') {
        run.appendMark(TX_UH);
    } else if (c <= SD_MAXCODE) {
        const unsigned char pair[2] = {'\\', static_cast<unsigned char>(c)};
        appendRawGroup(run, pair, 2);
    } else {
        run.appendChar(c, font & 0xFF);
    }
    return true;
}

// The elements at the front of the input's window that most runs are made
// of, appended as the loop of readRun (and readRunGroup, readRunEscape)
// would append them, without a call each: plain characters, blanks, font
// changes as the writer writes them, and escape pairs that stand for a
// character. Stops, with the bytes taken consumed, at the first byte that
// begins anything else (a close among them).
void takeCommon(TextRun& run, int& font, SdInput& f) {
    const unsigned char* begin;
    const unsigned char* end;
    f.window(begin, end);
    const unsigned char* p = begin;
    while (p < end) {
        const unsigned char* q = sd_findSpecial(p, end);
        if (q > p) {
            sd_spreadChars(run.extend(2 * size_t(q - p)), p, size_t(q - p),
                           static_cast<unsigned char>(font & 0xFF));
            p = q;
            if (p == end) break;
        }
        const unsigned char c = *p;
        if (sd_isWhite(c)) {
            run.appendChar(' ', font & 0xFF);
            ++p;
        } else if (c == '\\' && end - p >= 2 && p[1] > SD_MAXCODE && p[1] != 'c' && p[1] != 'h' &&
                   p[1] != 'H') {
            run.appendChar(p[1], font & 0xFF);
            p += 2;
        } else if (c == '(' && end - p >= 5 && p[1] == 'F' && p[2] == ' ' && isDigit(p[3])) {
            // What takeShortTag and takeFontNumber take.
            const unsigned char* past = fontDigits(p + 3, end, font);
            if (!past) break;
            p = past;
        } else {
            break;
        }
    }
    f.consume(size_t(p - begin));
}

// The buffer of exactly class T that `ref` alone holds, emptied, so that a
// reader going from paragraph to paragraph reuses its storage; null when
// there is none to reuse.
template <class T> T* reusable(const BufRef& ref) {
    Buffer* b = ref.get();
    if (!b || b->refs() != 1 || b->fixed() || typeid(*b) != typeid(T)) return nullptr;
    b->remove(0, b->length());
    return static_cast<T*>(b);
}

// A run reused holds no side table: one that held any is made anew.
TextRun* reusableRun(const BufRef& ref) {
    const Buffer* b = ref.get();
    if (!b || typeid(*b) != typeid(TextRun)) return nullptr;
    const TextRun* t = static_cast<const TextRun*>(b);
    if (t->boxCount() != 0 || t->block(0) || t->group(0)) return nullptr;
    return reusable<TextRun>(ref);
}

// The elements of a run up to its close; the characters are in `font`
// until a font change.
int readRun(BufRef& ref, SdInput& f, int depth, int font) {
    TextRun* run = reusableRun(ref);
    if (!run) run = sd_create<TextRun>(ref);
    int done = 1;
    for (;;) {
        takeCommon(*run, font, f);
        int c = f.get();
        if (c == SD_EOF) {
            done = 0;
        } else if (c == ')') {
            break;
        } else if (c == '(') {
            done = readRunGroup(*run, font, f, depth);
        } else if (c == '\\') {
            done = readRunEscape(*run, font, f);
        } else if (sd_isWhite(c)) {
            run->appendChar(' ', font & 0xFF);
        } else if (c <= SD_MAXCODE) {
            const unsigned char byte = static_cast<unsigned char>(c);
            appendRawGroup(*run, &byte, 1);
        } else {
            run->appendChar(c, font & 0xFF);
        }
        if (!done) break;
    }
    run->appendEnd();
    return done;
}

// Room for `count + more` records, kept within an int.
int addCount(size_t count, long long more) {
    long long total = static_cast<long long>(count) + (more > 0 ? more : 0);
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

void readDim(Box& box, CellArray& cells, size_t count, SdInput& f, Buffer& head) {
    int rows = 0, cols = 0;
    if (sd_readNumber(f, rows)) sd_readNumber(f, cols);
    head.append(std::string_view("(DIM "));
    char text[32];
    int n = std::snprintf(text, sizeof text, "%d %d)\n", rows, cols);
    head.append(text, size_t(n));
    if (rows < 0 || cols < 0) rows = cols = 0;
    box.ncols = cols;
    box.ncells = addCount(count, static_cast<long long>(rows) * cols);
    cells.attach(size_t(box.ncells));
}

// A group kept verbatim in a record's retained text (extra, other, around).
int keepGroup(BufRef& extra, SdInput& f, const char* tag) {
    if (!extra) sd_create<Buffer>(extra);
    int done = sd_copyGroup(f, extra, tag, nullptr, nullptr);
    extra->terminate();
    return done;
}

constexpr int SD_NOTMINE = -1;

// Reads to the end of the group, handing the tag of every group opened to
// `group`; what it returns SD_NOTMINE for, and every byte between groups
// but line feeds (escape pairs whole), is kept verbatim in `kept`.
template <class OnGroup> int readKeeping(SdInput& f, BufRef& kept, OnGroup group) {
    auto text = [&kept]() -> Buffer& {
        if (!kept) sd_create<Buffer>(kept);
        return *kept.get();
    };
    for (;;) {
        int c = f.get();
        if (c == SD_EOF) return 0;
        if (c == ')') return 1;
        int done = 1;
        if (c == '(') {
            char tag[SD_TAGLEN];
            sd_readTag(f, tag, SD_TAGLEN);
            done = group(tag);
            if (done == SD_NOTMINE) done = keepGroup(kept, f, tag);
        } else if (c == '\\') {
            done = copyEscape(f, text());
        } else if (c != '\n') {
            text().append(c);
        }
        if (!done) return 0;
    }
}

// The group of `tag` just opened in a box; SD_NOTMINE for a group the head
// keeps verbatim. Only the first DIM group sizes the box: the writer puts
// the head before the cells, so a later one, read where it stood, would
// size the box anew when read back.
int readBoxGroup(Box& box, size_t& count, bool& sized, SdInput& f, const char* tag, int depth) {
    CellArray& cells = *box.cells.as<CellArray>();
    if (isTag(tag, "T") && count < cells.slots()) return readRun(cells.slot(count++), f, depth);
    if (isTag(tag, "T")) return keepGroup(sized ? box.extra : box.early, f, tag);
    if (isTag(tag, "DIM") && !sized) {
        sized = true;
        readDim(box, cells, count, f, *box.head.get());
        return sd_skipGroup(f);
    }
    return SD_NOTMINE;
}

int readBox(Box& box, SdInput& f, int depth) {
    Buffer* head = sd_create<Buffer>(box.head);
    sd_create<CellArray>(box.cells)->attach(0);
    box.ncells = box.ncols = 0;
    box.extra.release();
    box.early.release();
    size_t count = 0;
    bool sized = false;
    int done = readKeeping(f, box.head, [&](const char* tag) {
        return readBoxGroup(box, count, sized, f, tag, depth);
    });
    head->terminate();
    return done;
}

int readPar(Paragraph& par, SdInput& f, int depth) {
    // The storage of the paragraph read before is reused, except a tail
    // with storage: a paragraph with nothing after its run keeps none.
    Buffer* head = reusable<Buffer>(par.head);
    if (!head) head = sd_create<Buffer>(par.head);
    Buffer* tail = par.tail.hasStorage() ? nullptr : reusable<Buffer>(par.tail);
    if (!tail) tail = sd_create<Buffer>(par.tail);
    BufRef spareRun = std::move(par.run); // taken up by the T group
    int done = 1;
    for (;;) {
        Buffer& text = par.run.hasStorage() ? *tail : *head;
        int c = f.get();
        if (c == SD_EOF) {
            done = 0;
        } else if (c == ')') {
            break;
        } else if (c == '(') {
            char tag[SD_TAGLEN];
            sd_readTag(f, tag, SD_TAGLEN);
            // A second T group stays text of the tail rather than replace the run.
            if (isTag(tag, "T") && !par.run.hasStorage()) {
                par.run = std::move(spareRun);
                done = readRun(par.run, f, depth);
            } else
                done = sd_copyGroup(f, par.run.hasStorage() ? par.tail : par.head, tag, nullptr,
                                    nullptr);
        } else if (c == '\\') {
            done = copyEscape(f, text);
        } else if (c != '\n') {
            text.append(c);
        }
        if (!done) break;
    }
    head->terminate();
    if (tail->length() > 0) tail->terminate();
    return done;
}

// The group of `tag` just opened in a block; SD_NOTMINE for a group that is
// neither NPARS nor PAR.
int readBlockGroup(Block& block, size_t& count, SdInput& f, const char* tag, int depth) {
    ParArray& pars = *block.pars.as<ParArray>();
    if (isTag(tag, "PAR") && count < pars.slots()) return readPar(pars.slot(count++), f, depth);
    if (isTag(tag, "PAR")) {
        int done = keepGroup(block.extra, f, tag);
        block.extra->append('\n');
        return done;
    }
    if (isTag(tag, "NPARS")) {
        int n = 0;
        if (sd_readNumber(f, n)) {
            block.npars = addCount(count, n);
            pars.attach(size_t(block.npars));
        }
        return sd_skipGroup(f);
    }
    return SD_NOTMINE;
}

int readBlock(Block& block, SdInput& f, int depth) {
    sd_create<ParArray>(block.pars)->attach(0);
    block.npars = 0;
    block.extra.release();
    block.other.release();
    size_t count = 0;
    return readKeeping(f, block.other, [&](const char* tag) {
        return readBlockGroup(block, count, f, tag, depth);
    });
}

// The first BLOCK group is the note's block; the rest is kept around it.
int readNested(SdInput& f, Block& block, int depth) {
    block.around.release();
    bool read = false;
    return readKeeping(f, block.around, [&](const char* tag) {
        if (read || !isTag(tag, "BLOCK")) return SD_NOTMINE;
        read = true;
        return readBlock(block, f, depth);
    });
}

} // namespace

int sd_isWhite(int c) {
    return c == ' ' || c == '\t' || c == '\n';
}

int sd_isNumberSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void sd_readTag(SdInput& f, char* buf, int n) {
    if (n <= 0) return;
    int stored = 0;
    for (;;) {
        int c = f.get();
        if (stored == n - 1) {
            // A full buffer: the white space that ends a tag of exactly this
            // length still belongs to it, anything else stays content.
            if (!sd_isWhite(c)) f.unget(c);
            break;
        }
        if (c == SD_EOF || sd_isWhite(c)) break;
        if (c == ')' || c == 0) { // a NUL byte cannot be held in a tag: it stays content
            f.unget(c);
            break;
        }
        if (c == '\\') {
            c = f.get();
            if (c == SD_EOF) break;
            if (c == 0) {
                f.unget(c);
                break;
            }
        }
        buf[stored++] = static_cast<char>(c);
    }
    buf[stored] = '\0';
}

void sd_echoTag(const char* tag, SdOutput* echo1, SdOutput* echo2) {
    std::string opening = openingOf(tag);
    if (echo1) echo1->print(opening);
    if (echo2) echo2->print(opening);
}

int sd_readNumber(SdInput& f, int& out) {
    int c = f.get();
    while (sd_isNumberSpace(c))
        c = f.get();
    bool negative = c == '-';
    if (c == '-' || c == '+') c = f.get();
    if (!isDigit(c)) {
        f.unget(c);
        return 0;
    }
    unsigned value = 0;
    for (; isDigit(c); c = f.get())
        value = (value * 10 + unsigned(c - '0')) & 0xFFFF;
    f.unget(c);
    if (negative) value = (0x10000 - value) & 0xFFFF;
    out = static_cast<int16_t>(value);
    return 1;
}

int sd_copyGroup(SdInput& f, const BufRef& ref, const char* tag, SdOutput* echo1, SdOutput* echo2) {
    Buffer* keep = tag ? ref.get() : nullptr;
    if (keep) appendOpening(*keep, tag);
    auto take = [&](int c) {
        if (echo1) echo1->put(c);
        if (echo2) echo2->put(c);
        if (keep) keep->append(c);
    };
    // A group cut off by the end of the input is closed, with every group
    // open in it, so that what was kept and echoed nests as a whole group.
    auto close = [&take](long long depth) {
        for (; depth > 0; --depth)
            take(')');
        return 0;
    };
    for (long long depth = 1; depth > 0;) {
        int c = f.get();
        if (c == SD_EOF) return close(depth);
        if (c == '\\') {
            // A backslash without a byte after it is dropped with the end.
            int escaped = f.get();
            if (escaped == SD_EOF) return close(depth);
            take(c);
            take(escaped);
            continue;
        }
        take(c);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
    }
    return 1;
}

int sd_skipGroup(SdInput& f, SdOutput* echo1, SdOutput* echo2) {
    return sd_copyGroup(f, BufRef(), nullptr, echo1, echo2);
}

int sd_readRun(BufRef& ref, SdInput& f) {
    return readRun(ref, f, 0);
}
int sd_readRunRest(BufRef& ref, SdInput& f, int font) {
    return readRun(ref, f, 0, font);
}
int sd_readBox(Box& box, SdInput& f) {
    return readBox(box, f, 0);
}
int sd_readPar(Paragraph& par, SdInput& f) {
    return readPar(par, f, 0);
}
int sd_readBlock(Block& block, SdInput& f) {
    return readBlock(block, f, 0);
}
int sd_readNested(SdInput& f, Block& block) {
    return readNested(f, block, 0);
}

int sd_readE(int& out, SdInput& f) {
    int c = f.get();
    if (c == SD_EOF) return 0;
    out = c;
    if (!sd_skipGroup(f)) return 0;
    c = f.get();
    if (c != '\n') f.unget(c);
    return 1;
}

int sd_readMcell(Mcell& out, SdInput& f) {
    int c = f.get();
    if (c == SD_EOF) return 0;
    out.ch = c;
    sd_readNumber(f, out.count);
    return sd_skipGroup(f);
}

int sd_readGroup(BufRef& ref, SdInput& f, const char* tag) {
    sd_create<Buffer>(ref);
    int done = sd_copyGroup(f, ref, tag, nullptr, nullptr);
    ref->terminate();
    return done;
}
