#include "index/rd_direct_structured.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "index/rd_structured.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_tree.h"

namespace vorlex {

namespace {

// What a byte of a run is to the tree reader.
enum ByteClass : unsigned char {
    BC_CHAR,   // a character, itself
    BC_WHITE,  // a tab or line feed: a blank
    BC_RAW,    // another byte up to the element codes: a group of its own
    BC_ESCAPE, // a backslash: it and the byte after it are one element
    BC_OPEN,   // a group
    BC_CLOSE,  // the run's end
};

constexpr int PLAINSTEP_SHIFT = 2;   // where the WordBits stand in a plainStep entry
constexpr unsigned char PC_MASK = 3; // the PlainClass of a plainStep entry

// Built from tables of their own: rd_tables may not be made yet.
struct ByteTables {
    unsigned char byteClass[256] = {};
    bool special[256] = {}; // what framing stops at: ( ) and the backslash
    // The PlainClass of a byte taken as a character (a group or escape is
    // PC_GENERAL), and its WordBits above the two bits of the class.
    unsigned char step[256] = {};
    unsigned char quick[256] = {}; // its QuickClass and WordBits
    ByteTables() {
        const RdTables tables;
        for (int c = 0; c < 256; ++c) {
            byteClass[c] = c == '\t' || c == '\n' ? BC_WHITE : c <= SD_MAXCODE ? BC_RAW : BC_CHAR;
            const int ch = byteClass[c] == BC_WHITE ? ' ' : c;
            step[c] = static_cast<unsigned char>(
                (byteClass[c] == BC_RAW ? static_cast<unsigned char>(PC_GENERAL)
                                        : tables.plainClass[ch]) |
                tables.wordBits[c] << PLAINSTEP_SHIFT);
        }
        byteClass[int('\\')] = BC_ESCAPE;
        byteClass[int('(')] = BC_OPEN;
        byteClass[int(')')] = BC_CLOSE;
        for (unsigned char c : {'\\', '(', ')'}) {
            special[c] = true;
            step[c] = PC_GENERAL;
        }
        for (int c = 0; c < 256; ++c)
            quick[c] = static_cast<unsigned char>(((step[c] & PC_MASK) == PC_PLAIN  ? QS_PLAIN
                                                   : (step[c] & PC_MASK) == PC_ENDS ? QS_ENDS
                                                   : c == ','                       ? QS_COMMA
                                                                                    : QS_OTHER) |
                                                  tables.wordBits[c] << QS_SHIFT);
    }
};
const ByteTables byteTables;

// The first of the bytes from `at` that framing stops at, or n. Eight bytes
// are tested at a time where a word's bytes lie in memory in order: a byte
// is a parenthesis when it is 0x28 once its lowest bit is cleared, a
// backslash when it is 0x5C, and the lowest zero byte that the borrow
// test finds in a word is a zero byte indeed.
size_t skipOrdinary(const unsigned char* d, size_t n, size_t at) {
#if defined(__SSE2__)
    // Sixteen at a time where the processor allows: the same tests, a
    // parenthesis once its lowest bit is set and a backslash.
    static_assert(('(' | 1) == ')');
    const __m128i one = _mm_set1_epi8(1);
    const __m128i paren = _mm_set1_epi8(')');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; at + 16 <= n; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
        const __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, one), paren), _mm_cmpeq_epi8(v, backslash));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hit)))
            return at + static_cast<size_t>(std::countr_zero(mask));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ONES = 0x0101010101010101u;
        constexpr uint64_t HIGHS = 0x8080808080808080u;
        for (; at + 8 <= n; at += 8) {
            uint64_t w;
            std::memcpy(&w, d + at, sizeof w);
            const uint64_t paren = (w & ~ONES) ^ (ONES * '(');
            const uint64_t backslash = w ^ (ONES * '\\');
            const uint64_t zero =
                ((paren - ONES) & ~paren & HIGHS) | ((backslash - ONES) & ~backslash & HIGHS);
            if (zero) return at + static_cast<size_t>(std::countr_zero(zero) / 8);
        }
    }
    const bool* special = byteTables.special;
    while (at < n && !special[d[at]])
        ++at;
    return at;
}

bool isTag(const char* tag, const char* name) {
    return std::strcmp(tag, name) == 0;
}

bool isWhite(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// sd_readTag over the bytes d[at..n): the tag into `tag` (SD_TAGLEN bytes),
// `at` moved past what sd_readTag consumes. `paren` tells whether an
// opening parenthesis was stored without a backslash. False when the bytes
// end before sd_readTag would.
bool readTag(const unsigned char* d, size_t n, size_t& at, char* tag, bool& paren) {
    int stored = 0;
    paren = false;
    for (;;) {
        if (at >= n) return false;
        unsigned char c = d[at];
        if (stored == SD_TAGLEN - 1) {
            if (isWhite(c)) ++at;
            break;
        }
        ++at;
        if (isWhite(c)) break;
        if (c == ')' || c == 0) {
            --at;
            break;
        }
        if (c == '\\') {
            if (at >= n) return false;
            c = d[at++];
            if (c == 0) {
                --at;
                break;
            }
        } else if (c == '(') {
            paren = true;
        }
        tag[stored++] = static_cast<char>(c);
    }
    tag[stored] = '\0';
    return true;
}

// sd_copyGroup's walk over the rest of a group from `at`: past its closing
// parenthesis, or false when the bytes end first.
bool passCounted(const unsigned char* d, size_t n, size_t& at) {
    for (long depth = 1;;) {
        at = skipOrdinary(d, n, at);
        if (at >= n) return false;
        const unsigned char c = d[at++];
        if (c == '\\') {
            if (at >= n) return false;
            ++at;
        } else if (c == '(') {
            ++depth;
        } else if (--depth == 0) {
            return true;
        }
    }
}

enum Passed { PS_DONE, PS_MORE, PS_GENERAL };

// The rest of a box or note from `at`, counted. The nested readers read a
// tag after every opening parenthesis, and an E or MCELL group takes the
// byte after its tag as it stands: counting agrees with them unless a tag
// holds an opening parenthesis or such a byte is a parenthesis or a
// backslash (PS_GENERAL).
Passed passNested(const unsigned char* d, size_t n, size_t& at) {
    const bool* special = byteTables.special;
    for (long depth = 1;;) {
        at = skipOrdinary(d, n, at);
        if (at >= n) return PS_MORE;
        const unsigned char c = d[at++];
        if (c == '\\') {
            if (at >= n) return PS_MORE;
            ++at;
            continue;
        }
        if (c == ')') {
            if (--depth == 0) return PS_DONE;
            continue;
        }
        ++depth;
        char tag[SD_TAGLEN];
        bool paren;
        if (!readTag(d, n, at, tag, paren)) return PS_MORE;
        if (paren) return PS_GENERAL;
        if (isTag(tag, "E") || isTag(tag, "MCELL")) {
            if (at >= n) return PS_MORE;
            if (special[d[at]]) return PS_GENERAL;
        }
    }
}

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// sd_readNumber's value of the bytes from `at`: true, with `out` set, when
// a number stands there.
bool readNumber(const unsigned char* d, size_t n, size_t at, int& out) {
    while (at < n && sd_isNumberSpace(d[at]))
        ++at;
    const bool negative = at < n && d[at] == '-';
    if (at < n && (d[at] == '-' || d[at] == '+')) ++at;
    if (at >= n || !isDigit(d[at])) return false;
    unsigned value = 0;
    for (; at < n && isDigit(d[at]); ++at)
        value = (value * 10 + unsigned(d[at] - '0')) & 0xFFFF;
    if (negative) value = (0x10000 - value) & 0xFFFF;
    out = static_cast<int16_t>(value);
    return true;
}

// A run's bytes from `at` as readRun consumes them, up to its closing
// parenthesis (where `at` stops).
FrameKind frameRun(const unsigned char* d, size_t n, size_t& at, ParFrame& frame, bool& box) {
    for (;;) {
        const size_t from = at;
        at = skipOrdinary(d, n, at);
        if (at > from) frame.scanned = true; // characters or groups of one byte
        if (at >= n) return FrameKind::More;
        const unsigned char c = d[at];
        if (c == ')') return FrameKind::Plain;
        ++at;
        if (c == '\\') {
            if (at >= n) return FrameKind::More;
            ++at;
            frame.scanned = true;
            continue;
        }
        char tag[SD_TAGLEN];
        bool paren;
        if (!readTag(d, n, at, tag, paren)) return FrameKind::More;
        if (isTag(tag, "F")) {
            if (!passCounted(d, n, at)) return FrameKind::More;
            continue;
        }
        frame.scanned = true;
        if (isTag(tag, "E") || isTag(tag, "MCELL")) {
            if (at >= n) return FrameKind::More;
            ++at; // its character, whatever it is
            if (!passCounted(d, n, at)) return FrameKind::More;
            if (tag[0] == 'E') {
                if (at >= n) return FrameKind::More; // a line feed after it is taken
                if (d[at] == '\n') ++at;
            }
        } else if (isTag(tag, "BOX") || isTag(tag, "N")) {
            box = box || tag[0] == 'B';
            const Passed passed = passNested(d, n, at);
            if (passed != PS_DONE) return passed == PS_MORE ? FrameKind::More : FrameKind::General;
        } else if (!passCounted(d, n, at)) {
            return FrameKind::More;
        }
    }
}

} // namespace

const unsigned char* const rd_runQuickSteps = byteTables.quick;

namespace {

// Frames the run whose T tag ended at `at`: false when the paragraph is no
// plain one (its kind set), else true with `at` past the run.
bool frameRunAt(const unsigned char* d, size_t n, size_t& at, ParFrame& frame, bool& box) {
    frame.runBegin = at;
    const FrameKind kind = frameRun(d, n, at, frame, box);
    if (kind != FrameKind::Plain) {
        frame.kind = kind;
        return false;
    }
    frame.runEnd = at++;
    return true;
}

} // namespace

ParFrame rd_framePar(const unsigned char* d, size_t n, FrameMemo* memo) {
    ParFrame frame;
    bool haveRun = false;
    bool box = false;
    size_t at = 0;
    if (memo) {
        if (const size_t begin = memo->runBegin(d, n)) {
            at = begin;
            if (!frameRunAt(d, n, at, frame, box)) return frame;
            haveRun = true;
        }
    }
    for (;;) {
        at = skipOrdinary(d, n, at);
        if (at >= n) return frame;
        const unsigned char c = d[at++];
        if (c == ')') {
            frame.end = at;
            frame.kind = box ? FrameKind::Box : FrameKind::Plain;
            return frame;
        }
        if (c == '\\') {
            if (at >= n) return frame;
            ++at;
            continue;
        }
        char tag[SD_TAGLEN];
        bool paren;
        if (!readTag(d, n, at, tag, paren)) return frame;
        // The first T group is the run; any later one stays retained text.
        // A tag that ended at a blank was read no further than the bytes
        // before the run.
        if (!haveRun && isTag(tag, "T")) {
            if (memo && isWhite(d[at - 1])) memo->remember(d, at);
            if (!frameRunAt(d, n, at, frame, box)) return frame;
            haveRun = true;
        } else if (!passCounted(d, n, at)) {
            return frame;
        }
    }
}

void SdBytesDocument::scan(const unsigned char* run, size_t length) {
    d_ = run;
    at_ = 0;
    end_ = length;
    font = STANDARD_FONT;
    setRunFont(1);
    lettersQuick_ = rd_lowerFoldsAscii();
}

void SdBytesDocument::setRunFont(int number) {
    runFont_ = number;
    runFontChar_ = rd_tables.fontChar[runFont_ & 0xFF];
}

void SdBytesDocument::passGroup() {
    size_t at = at_ + 1;
    char tag[SD_TAGLEN];
    bool paren;
    // The run was framed: none of these walks meets its end.
    readTag(d_, end_, at, tag, paren);
    if (isTag(tag, "F")) {
        int number = runFont_;
        if (readNumber(d_, end_, at, number)) setRunFont(number);
        passCounted(d_, end_, at);
    } else if (isTag(tag, "E") || isTag(tag, "MCELL")) {
        const unsigned char ch = d_[at++];
        passCounted(d_, end_, at);
        if (tag[0] == 'E') {
            if (at < end_ && d_[at] == '\n') ++at;
            if (ch == 'S' || ch == 'H') page = static_cast<int16_t>(page + 1);
        }
    } else if (isTag(tag, "N")) {
        passNested(d_, end_, at); // a note: nothing of it is read
    } else {
        passCounted(d_, end_, at);
    }
    at_ = at < end_ ? at : end_;
}

int SdBytesDocument::look() {
    while (at_ < end_) {
        const unsigned char c = d_[at_];
        switch (byteTables.byteClass[c]) {
        case BC_CHAR:
            font = runFontChar_;
            return c;
        case BC_WHITE:
            font = runFontChar_;
            return ' ';
        case BC_RAW:
            ++at_;
            break;
        case BC_ESCAPE: {
            const unsigned char e = at_ + 1 < end_ ? d_[at_ + 1] : 0;
            if (e == 'c' || e == 'h' || e == 'H' || e <= SD_MAXCODE) { // a mark or a raw pair
                at_ += 2;
                break;
            }
            font = runFontChar_;
            return e;
        }
        case BC_OPEN:
            passGroup();
            break;
        default:
            return -1;
        }
    }
    return -1;
}

void SdBytesDocument::eat() {
    if (at_ < end_) at_ += d_[at_] == '\\' ? 2 : 1;
}

// The fast paths below read character bytes and do exactly what look and
// eat would do for them; anything else is left to the general loops. Between
// two groups every character is in the run's font.

bool SdBytesDocument::skipSeparatorRun() {
    const unsigned char* d = d_;
    const size_t n = end_;
    const char f = runFontChar_;
    size_t at = at_;
    for (; at < n; ++at) {
        const unsigned char c = d[at];
        const unsigned char k = byteTables.byteClass[c];
        if (k > BC_WHITE) break;
        if (!rd_separatorIn(k == BC_WHITE ? ' ' : c, f)) {
            at_ = at;
            font = f;
            return true;
        }
    }
    if (at > at_) font = f;
    at_ = at;
    return false;
}

int SdBytesDocument::plainRun(char* buffer, int& i, int limit) {
    const char f = runFontChar_;
    if (i >= limit || !ft_isAlphaFont(f)) return 0;
    const unsigned char* d = d_;
    const size_t first = at_;
    const size_t stop = std::min(end_, first + static_cast<size_t>(limit - i));
    char* out = buffer + i - first;
    unsigned char bits = 0;
    int ended = 0;
    size_t at = first;
    for (; at < stop; ++at) {
        const unsigned char c = d[at];
        const unsigned char step = byteTables.step[c];
        const unsigned char kind = step & PC_MASK;
        if (kind != PC_PLAIN) {
            ended = kind == PC_ENDS;
            break;
        }
        out[at] = static_cast<char>(c);
        bits |= step;
    }
    if (at > first || ended) font = f;
    i += static_cast<int>(at - first);
    at_ = at;
    plainBits_ |= static_cast<unsigned char>(bits >> PLAINSTEP_SHIFT);
    return ended;
}

void SdBytesDocument::storeChar(char* buffer, int& i, int c) {
    rd_storeStructured(buffer, i, c, font);
}

} // namespace vorlex
