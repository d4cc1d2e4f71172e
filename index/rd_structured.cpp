#include "index/rd_structured.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "index/cd_driver.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

namespace {

constexpr int TAGLEN = 32;
constexpr int FONTNAMELEN = 15; // 14 characters and the terminator

// The escape byte of font marks inside word texts of the structured build.
constexpr char FONTMARK = 5;

constexpr int PLAINSTEP_SHIFT = 2;   // where the WordBits stand in a plainStep entry
constexpr unsigned char PC_MASK = 3; // the PlainClass of a plainStep entry

// Everything the plain run asks of a byte at a character's place, in one
// lookup: its PlainClass (an element code ends the run as PC_GENERAL
// does), and its WordBits above the two bits of the class.
// Built from tables of its own: rd_tables may not be made yet.
struct PlainSteps {
    unsigned char step[256] = {};
    PlainSteps() {
        const RdTables tables;
        for (int c = 0; c < 256; ++c)
            step[c] = static_cast<unsigned char>(
                (c <= SD_MAXCODE ? static_cast<unsigned char>(PC_GENERAL) : tables.plainClass[c]) |
                tables.wordBits[c] << PLAINSTEP_SHIFT);
    }
};
const PlainSteps plainSteps;

// Skips every kind of white space.
int skipSpace(SdInput& in) {
    int c;
    do
        c = in.get();
    while (c != SD_EOF && std::isspace(c));
    return c;
}

// A decimal number as formatted input reads it; false (nothing but white
// space consumed) when none stands there.
bool readNumber(SdInput& in, long& value) {
    int c = skipSpace(in);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = in.get();
    }
    if (c == SD_EOF || !std::isdigit(c)) {
        in.unget(c);
        return false;
    }
    value = 0;
    for (; c != SD_EOF && std::isdigit(c); c = in.get())
        if (value < 100000) value = value * 10 + (c - '0');
    in.unget(c);
    if (negative) value = -value;
    return true;
}

// Declares the fonts of a FONT group, up to its closing parenthesis. 0
// when the input ends first.
int readFontPairs(SdInput& in) {
    for (;;) {
        int c = skipSpace(in);
        if (c == SD_EOF) return 0;
        if (c == ')') break;
        in.unget(c);
        long number = 0;
        if (!readNumber(in, number)) // not a declaration: pass the rest over
            return sd_skipGroup(in, nullptr, nullptr);
        c = skipSpace(in);
        in.unget(c);
        if (c == '(') // a group where a name belongs: no declaration
            return sd_skipGroup(in, nullptr, nullptr);
        char name[FONTNAMELEN];
        sd_readTag(in, name, FONTNAMELEN);
        if (name[0] == '\0') continue;
        if (ft_read(name, ft_font2char(static_cast<int>(number))) != 0)
            error("ft_read", ms_positionError, name);
    }
    return 1;
}

int readFonts(SdInput& in) {
    int done = readFontPairs(in);
    // The symbol font may have moved; phrases read from now on tie with it.
    squiggle[1] = symbolFont;
    return done;
}

} // namespace

int SdDocument::open(SdInput& input, int chapterNumber, bool declareFonts) {
    fi = &input;
    chapter = chapterNumber;
    for (;;) {
        int c = input.get();
        if (c == SD_EOF) cutOff = cutOff || depth > 0;
        if (c == ')' && depth > 0) --depth;
        if (c == SD_EOF || c == ')') return 0;
        if (c != '(') continue;
        char tag[TAGLEN];
        sd_readTag(input, tag, TAGLEN);
        if (std::strcmp(tag, "PAR") == 0) {
            page = 1;
            font = STANDARD_FONT;
            col = 0;
            return 1;
        }
        if (std::strcmp(tag, "FONT") == 0 && declareFonts) {
            if (!readFonts(input)) cutOff = true;
        } else if (std::strcmp(tag, "MAIN") == 0 || std::strcmp(tag, "BLOCK") == 0) {
            ++depth;
        } else if (!sd_skipGroup(input, nullptr, nullptr)) {
            cutOff = true;
        }
    }
}

void SdDocument::scan(const BufRef& text) {
    run.copy(text);
    col = 0;
    font = STANDARD_FONT;
}

int SdDocument::look() {
    // Characters, by far the most common element, are read straight from
    // the run's bytes: the character, then its font byte.
    if (const Buffer* b = run.get()) {
        const unsigned char* d = b->data();
        if (d && col + 1 < b->length() && d[col] > SD_MAXCODE) {
            font = rd_tables.fontChar[d[col + 1]];
            return d[col];
        }
    }
    for (;; col = sd_next(run, col)) {
        switch (sd_type(run, col)) {
        case TX_END:
        case TX_BOX:
            return -1;
        case TX_CHAR:
            font = rd_tables.fontChar[sd_font(run, col) & 0xFF];
            return sd_char(run, col);
        case TX_E: {
            int e = sd_eAt(run, col);
            if (e == 'S' || e == 'H') page = static_cast<int16_t>(page + 1);
            break;
        }
        default:
            break;
        }
    }
}

void SdDocument::eat() {
    if (const Buffer* b = run.get()) {
        const unsigned char* d = b->data();
        if (d && col + 1 < b->length() && d[col] > SD_MAXCODE) {
            col += 2;
            return;
        }
    }
    if (sd_type(run, col) != TX_END) col = sd_next(run, col);
}

bool SdDocument::atBox() const {
    return sd_type(run, col) == TX_BOX;
}

bool SdDocument::holdsBox() const {
    // Most runs were given no box at all: nothing to look for.
    if (const TextRun* t = run.as<TextRun>(); t && t->boxCount() == 0) return false;
    const Buffer* b = run.get();
    const unsigned char* d = b ? b->data() : nullptr;
    const size_t n = d ? b->length() : 0;
    for (size_t pos = 0;; pos = sd_next(run, pos)) {
        while (pos + 1 < n && d[pos] > SD_MAXCODE)
            pos += 2; // characters
        const int type = sd_type(run, pos);
        if (type == TX_END) return false;
        if (type == TX_BOX) return true;
    }
}

int SdDocument::eachCell(CellScan& scan) {
    const Box& box = sd_boxAt(run, col);
    const size_t cells = sd_cellsToWrite(box);
    for (size_t i = 0; i < cells; ++i) {
        SdDocument cell = *this;
        cell.run.copy(sd_cell(box, i));
        cell.col = 0;
        if (!scan.scan(cell)) return 0;
    }
    return 1;
}

// The fast paths below read character elements straight from the run's
// bytes and do exactly what look and eat would do for them; anything else
// is left to the general loops.

// Both work on copies of the scan position and font: stores into the
// token buffer could otherwise alias them and force a reload per character.

bool SdDocument::skipSeparatorRun() {
    const Buffer* b = run.get();
    if (!b || !b->data()) return false;
    const unsigned char* d = b->data();
    const size_t n = b->length();
    size_t at = col;
    char f = font;
    bool word = false;
    for (; at + 1 < n && d[at] > SD_MAXCODE; at += 2) {
        f = rd_tables.fontChar[d[at + 1]];
        if (!rd_separatorIn(d[at], f)) {
            word = true;
            break;
        }
    }
    col = at;
    font = f;
    return word;
}

int SdDocument::plainRun(char* buffer, int& i, int limit) {
    const Buffer* b = run.get();
    if (!b || !b->data()) return 0;
    const unsigned char* d = b->data();
    const size_t n = b->length();
    size_t at = col;
    int k = i;
    char f = font;
    int ended = 0;
    unsigned char bits = 0;
    if (k >= limit || at + 1 >= n) return 0;
    // A character is two bytes: the run ends before `stop`, where the run's
    // bytes end or the buffer is full.
    const size_t stop = std::min(n - 1, at + 2 * static_cast<size_t>(limit - k));
    // The font byte of the last character is most often the next one's:
    // only a new one is looked up.
    int alphaByte = -1;
    char alphaFont = f;
    for (; at < stop; at += 2) {
        const unsigned char c = d[at];
        const unsigned char fontByte = d[at + 1];
        if (fontByte != alphaByte) {
            const char cf = rd_tables.fontChar[fontByte];
            if (!ft_isAlphaFont(cf)) break;
            alphaByte = fontByte;
            alphaFont = cf;
        }
        const unsigned char step = plainSteps.step[c];
        const unsigned char kind = step & PC_MASK;
        if (kind != PC_PLAIN) {
            if (kind == PC_ENDS) {
                f = alphaFont;
                ended = 1;
            }
            break;
        }
        f = alphaFont;
        buffer[k++] = static_cast<char>(c);
        bits |= step;
    }
    col = at;
    i = k;
    font = f;
    plainBits_ |= static_cast<unsigned char>(bits >> PLAINSTEP_SHIFT);
    return ended;
}

void SdDocument::storeChar(char* buffer, int& i, int c) {
    rd_storeStructured(buffer, i, c, font);
}

void rd_storeStructured(char* buffer, int& i, int c, char font) {
    if (c == '~' && font == symbolFont) {
        buffer[i++] = FONTMARK;
        buffer[i++] = font;
        buffer[i++] = '~';
        buffer[i++] = FONTMARK;
        buffer[i++] = '1';
        return;
    }
    if (c == '\\') buffer[i++] = '\\';
    buffer[i++] = static_cast<char>(c);
}

int rd_nextPar(SdInput& input, SdDocument* doc) {
    for (;;) {
        int c = input.get();
        if (doc && c == SD_EOF) doc->cutOff = doc->cutOff || doc->depth > 0;
        if (doc && c == ')' && doc->depth > 0) --doc->depth;
        if (c == SD_EOF || c == ')') return 0;
        if (c != '(') continue;
        char tag[TAGLEN];
        sd_readTag(input, tag, TAGLEN);
        if (std::strcmp(tag, "PAR") == 0) return 1;
        if (!sd_skipGroup(input, nullptr, nullptr) && doc) doc->cutOff = true;
    }
}

void rd_finish(SdInput& input, SdDocument& doc) {
    for (;;) {
        int c = input.get();
        if (c == SD_EOF) {
            doc.cutOff = doc.cutOff || doc.depth > 0;
            return;
        }
        if (c == ')' && doc.depth > 0) --doc.depth;
        if (c != '(') continue;
        char tag[TAGLEN];
        sd_readTag(input, tag, TAGLEN);
        if (!sd_skipGroup(input, nullptr, nullptr)) doc.cutOff = true;
    }
}

} // namespace vorlex
