#include "index/rd_scan.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "index/cd_build.h"
#include "index/cd_driver.h"
#include "index/ha_table.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

namespace {

constexpr int TAGLEN = 32;
constexpr int FONTNAMELEN = 15; // 14 characters and the terminator

const char separators[] = ".,;:!?&+(){}[]/<>`\"~";
const char wordExtras[] = "-_,/0123456789";

// Membership tables of the character sets above, and the position
// character of every font byte of a run: the scanner asks for each
// character it looks at.
// What a character of an alphabetic font is to rd_isWord.
enum WordClass : unsigned char { WC_BAD, WC_ROMAN, WC_LETTER, WC_EXTRA };
// What a character of an alphabetic font is to the plain-run fast path.
enum PlainClass : unsigned char { PC_PLAIN, PC_ENDS, PC_GENERAL };
// What a character is to rd_isWord, as bits the plain run gathers while it
// copies: rd_isWord's verdict on its characters needs no pass of its own.
enum WordBits : unsigned char { WB_LETTER = 1, WB_NOTROMAN = 2, WB_BAD = 4, WB_EXTRA = 8 };
constexpr int PLAINSTEP_SHIFT = 2;   // where the WordBits stand in a plainStep entry
constexpr unsigned char PC_MASK = 3; // the PlainClass of a plainStep entry

bool isLetter(int c) {
    return c > 126 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isRoman(int c) {
    return c == 'i' || c == 'v' || c == 'x' || c == 'I' || c == 'V' || c == 'X';
}

struct CharTables {
    bool separator[256] = {};
    char fontChar[256] = {};
    unsigned char wordClass[256] = {};
    unsigned char plainClass[256] = {};
    unsigned char wordBits[256] = {};
    // Everything the plain run asks of a byte at a character's place, in one
    // lookup: its PlainClass (an element code ends the run as PC_GENERAL
    // does), and its WordBits above the two bits of the class.
    unsigned char plainStep[256] = {};
    CharTables() {
        for (const char* p = separators; *p; ++p)
            separator[static_cast<unsigned char>(*p)] = true;
        bool wordExtra[256] = {};
        for (const char* p = wordExtras; *p; ++p)
            wordExtra[static_cast<unsigned char>(*p)] = true;
        for (int c = 0; c < 256; ++c) {
            fontChar[c] = static_cast<char>(ft_font2char(c));
            wordClass[c] = isLetter(c)    ? (isRoman(c) ? WC_ROMAN : WC_LETTER)
                           : wordExtra[c] ? WC_EXTRA
                                          : WC_BAD;
            // A comma may continue a phrase and a backslash is doubled:
            // both are left to the general loop.
            wordBits[c] = wordClass[c] == WC_ROMAN    ? WB_LETTER
                          : wordClass[c] == WC_LETTER ? WB_LETTER | WB_NOTROMAN
                          : wordClass[c] == WC_EXTRA  ? WB_EXTRA
                                                      : WB_BAD;
            plainClass[c] = c == ',' || c == '\\'                 ? PC_GENERAL
                            : c == ' ' || c == 12 || separator[c] ? PC_ENDS
                                                                  : PC_PLAIN;
            plainStep[c] = static_cast<unsigned char>(
                (c <= SD_MAXCODE ? static_cast<unsigned char>(PC_GENERAL) : plainClass[c]) |
                wordBits[c] << PLAINSTEP_SHIFT);
        }
    }
};
const CharTables tables;

inline bool separatorIn(int c, char font) {
    if (c == 0 || c == 12 || c == ' ') return true;
    if (ft_isAlphaFont(font)) return c > 0 && c < 256 && tables.separator[c];
    if (font == symbolFont) return c != '~';
    return false;
}

// The look-ahead token of `Document::index`, shared by every document read.
char lookahead[RD_BUFLEN];

bool lineFormat() {
    return build().documentFormat == 3;
}
char escapeByte() {
    return build().escapeByte;
}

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

// Declares the fonts of a FONT group, up to its closing parenthesis.
void readFonts(SdInput& in) {
    for (;;) {
        int c = skipSpace(in);
        if (c == SD_EOF || c == ')') break;
        in.unget(c);
        long number = 0;
        if (!readNumber(in, number)) {
            sd_skipGroup(in, nullptr, nullptr); // not a declaration: pass the rest over
            break;
        }
        c = skipSpace(in);
        in.unget(c);
        if (c == '(') { // a group where a name belongs: no declaration
            sd_skipGroup(in, nullptr, nullptr);
            break;
        }
        char name[FONTNAMELEN];
        sd_readTag(in, name, FONTNAMELEN);
        if (name[0] == '\0') continue;
        if (ft_read(name, ft_font2char(static_cast<int>(number))) != 0)
            error("ft_read", ms_positionError, name);
    }
    // The symbol font may have moved; phrases read from now on tie with it.
    squiggle[1] = symbolFont;
}

} // namespace

int rd_isFontChange(int c) {
    if ((c >= '0' && c <= '9') || (c >= 33 && c <= 42)) return c;
    return 0;
}

int rd_isSeparator(int c, int font) {
    return separatorIn(c, static_cast<char>(font)) ? 1 : 0;
}

int rd_isWord(const char* text) {
    bool marked;
    return rd_isWord(text, marked);
}

int rd_isWord(const char* text, bool& marked) {
    marked = false;
    int letters = 0;
    bool allRoman = true;
    bool alphabetic = ft_isAlphaFont(Document::STANDARD_FONT);
    const unsigned char escape = static_cast<unsigned char>(escapeByte());
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == escape) {
            marked = true;
            if (rd_isFontChange(p[1])) {
                alphabetic = ft_isAlphaFont(p[1]);
                ++p;
            }
            continue;
        }
        if (!alphabetic) continue;
        switch (tables.wordClass[*p]) {
        case WC_ROMAN:
            ++letters;
            break;
        case WC_LETTER:
            ++letters;
            allRoman = false;
            break;
        case WC_EXTRA:
            break;
        default:
            return 0;
        }
    }
    return !allRoman && letters >= 2;
}

int Document::open(SdInput& input, int chapterNumber) {
    fi = &input;
    chapter = chapterNumber;
    for (;;) {
        int c = input.get();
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
        if (std::strcmp(tag, "FONT") == 0 && runSettings.automatic)
            readFonts(input);
        else if (std::strcmp(tag, "MAIN") != 0 && std::strcmp(tag, "BLOCK") != 0)
            sd_skipGroup(input, nullptr, nullptr);
    }
}

void Document::scan(const BufRef& text) {
    run.copy(text);
    col = 0;
    font = STANDARD_FONT;
}

int Document::look() {
    // Characters, by far the most common element, are read straight from
    // the run's bytes: the character, then its font byte.
    if (const Buffer* b = run.get()) {
        const unsigned char* d = b->data();
        if (d && col + 1 < b->length() && d[col] > SD_MAXCODE) {
            font = tables.fontChar[d[col + 1]];
            return d[col];
        }
    }
    for (;; col = sd_next(run, col)) {
        switch (sd_type(run, col)) {
        case TX_END:
        case TX_BOX:
            return -1;
        case TX_CHAR:
            font = tables.fontChar[sd_font(run, col) & 0xFF];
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

void Document::eat() {
    if (const Buffer* b = run.get()) {
        const unsigned char* d = b->data();
        if (d && col + 1 < b->length() && d[col] > SD_MAXCODE) {
            col += 2;
            return;
        }
    }
    if (sd_type(run, col) != TX_END) col = sd_next(run, col);
}

bool Document::atBox() const {
    return sd_type(run, col) == TX_BOX;
}

// The fast paths below read character elements straight from the run's
// bytes and do exactly what look and eat would do for them; anything else
// is left to the general loops.

// Both work on copies of the scan position and font: stores into the
// token buffer could otherwise alias them and force a reload per character.

bool Document::skipSeparatorRun() {
    const Buffer* b = run.get();
    if (!b || !b->data()) return false;
    const unsigned char* d = b->data();
    const size_t n = b->length();
    size_t at = col;
    char f = font;
    bool word = false;
    for (; at + 1 < n && d[at] > SD_MAXCODE; at += 2) {
        f = tables.fontChar[d[at + 1]];
        if (!separatorIn(d[at], f)) {
            word = true;
            break;
        }
    }
    col = at;
    font = f;
    return word;
}

int Document::plainRun(char* buffer, int& i, int limit) {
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
            const char cf = tables.fontChar[fontByte];
            if (!ft_isAlphaFont(cf)) break;
            alphaByte = fontByte;
            alphaFont = cf;
        }
        const unsigned char step = tables.plainStep[c];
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

void Document::skipWhite() {
    // Stopped at a character that is no separator, the scan stands where
    // look would leave it.
    while (!skipSeparatorRun()) {
        int c = look();
        if (c == -1 || !separatorIn(c, font)) return;
        eat();
    }
}

char* Document::getWord(char* buffer, int buflen) {
    skipWhite();
    return cutToken(buffer, buflen);
}

// The plain run is tried before look: at a character both begin alike, and
// at anything else the run stops at once and look takes over.
char* Document::cutToken(char* buffer, int buflen) {
    int i = 0;
    plainBits_ = 0;
    general_ = false;
    auto store = [&](int c) {
        buffer[i++] = static_cast<char>(c);
        general_ = true;
    };
    const int limit = buflen - 6;
    for (int c; i < limit;) {
        if (plainRun(buffer, i, limit)) break;
        if (i >= limit || (c = look()) == -1) break;
        if (c == ',' && ft_isAlphaFont(font)) {
            eat();
            if (look() == '~' && font == symbolFont) {
                store(',');
                continue;
            }
            break;
        }
        if (rd_isSeparator(c, font)) break;
        eat();
        if (lineFormat()) {
            bool marked = !ft_isAlphaFont(font);
            if (marked) store('\\'), store(font);
            if (c == '\\') store('\\');
            store(c);
            if (marked) store('\\'), store('1');
        } else if (c == '~' && font == symbolFont) {
            store(RD_FONTMARK), store(font), store('~'), store(RD_FONTMARK), store('1');
        } else {
            if (c == '\\') store('\\');
            store(c);
        }
    }
    buffer[i] = '\0';
    length_ = i;
    return buffer;
}

bool Document::readToken(char* token, int16_t& start) {
    bool marked;
    return readToken(token, start, marked);
}

bool Document::readToken(char* token, int16_t& start, bool& marked) {
    do {
        skipWhite();
        start = page;
        cutToken(token, RD_BUFLEN); // getWord's own skipWhite would change nothing now
        if (token[0] == '\0') return false;
    } while (!isWord(token, marked));
    return true;
}

// rd_isWord for the token just cut. A token of plain characters alone holds
// no escape byte (a plain character is never one), and the bits its plain
// runs gathered decide it as rd_isWord would, when the standard font is
// alphabetic as rd_isWord assumes at a text's start.
bool Document::isWord(const char* token, bool& marked) const {
    const unsigned char escape = static_cast<unsigned char>(escapeByte());
    const bool escapeIsPlain = escape > SD_MAXCODE && tables.plainClass[escape] == PC_PLAIN;
    if (general_ || escapeIsPlain || !ft_isAlphaFont(STANDARD_FONT))
        return rd_isWord(token, marked);
    marked = false;
    if ((plainBits_ & WB_BAD) || !(plainBits_ & WB_NOTROMAN)) return false;
    // Without an extra character every character is a letter; with one,
    // which is rare, the letters are counted.
    if (!(plainBits_ & WB_EXTRA)) return length_ >= 2;
    int letters = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(token); *p && letters < 2;
         ++p)
        letters += tables.wordBits[*p] & WB_LETTER;
    return letters >= 2;
}

// A token of plain characters alone holds neither "~" nor a zero byte
// before its end: cd_hash's walk needs no test but its length.
int Document::tokenHash(const char* token) const {
    if (general_) return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(token);
    const int n = std::min(length_, CD_HASHCHARS);
    uint32_t h = 0;
    for (int i = 0; i < n; ++i)
        h = cd_hashStep(h, p[i]);
    return cd_hashFinish(h);
}

Word* Document::read() {
    char token[RD_BUFLEN];
    int16_t start;
    if (!readToken(token, start)) return nullptr;
    Word* w = new (std::nothrow) Word(token, chapter, start);
    if (!w) error("Document::read", ms_memoryError, nullptr);
    return w;
}

Word* Document::index() {
    if (lookahead[0] == '\0') getWord(lookahead, RD_BUFLEN);
    for (;;) {
        if (lookahead[0] == '\0') return nullptr;
        if (rd_isWord(lookahead)) break;
        getWord(lookahead, RD_BUFLEN);
    }
    Word* w = new (std::nothrow) Word(lookahead, 0, 0);
    if (!w) error("Document::index", ms_memoryError, nullptr);
    int c = 1;
    for (;;) {
        getWord(lookahead, RD_BUFLEN);
        if (wd_style(lookahead) == CS_BAD) break;
        if (int ch = wd_chapter(lookahead)) c = ch;
        w->pages.add(c, wd_page(lookahead));
    }
    return w;
}

int Document::setpage(int p) {
    int old = page;
    page = static_cast<int16_t>(p);
    return old;
}

int rd_nextPar(SdInput& input) {
    for (;;) {
        int c = input.get();
        if (c == SD_EOF || c == ')') return 0;
        if (c != '(') continue;
        char tag[TAGLEN];
        sd_readTag(input, tag, TAGLEN);
        if (std::strcmp(tag, "PAR") == 0) return 1;
        sd_skipGroup(input, nullptr, nullptr);
    }
}

void rd_clearLookahead() {
    lookahead[0] = '\0';
}

} // namespace vorlex
