#include "ldoc/ld_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/tx_text.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

constexpr unsigned char ESCAPE = '\\';
constexpr unsigned char FORMFEED = 12;

// What a backslash and the byte after it are to the stream.
enum Escape : unsigned char {
    ES_TEXT,      // the byte after it is read next, as text
    ES_FONT,      // the byte becomes the current font
    ES_CODE,      // two bytes that deliver nothing ("\,", "\/", "\@", "\A", "\B")
    ES_CODE3,     // three bytes that deliver nothing ("\N", "\]", "\F" and a byte)
    ES_BLANK,     // a blank holding its column ("\ ", "\[", "\^")
    ES_FORMFEED,  // an escaped form feed
    ES_BACKSLASH, // an escaped backslash
    ES_END,       // "\=": the end of the text
};

constexpr int PLAINSTEP_SHIFT = 2;   // where the WordBits stand in a plainStep entry
constexpr unsigned char PC_MASK = 3; // the PlainClass of a plainStep entry

struct LineTables {
    unsigned char escape[256] = {};
    // The QuickClass of a row byte (a hyphen QS_OTHER: it may join the row
    // to the next) and its WordBits.
    unsigned char quick[256] = {};
    // The PlainClass of a row byte in an alphabetic font (a NUL reads as a
    // blank) and its WordBits above the two bits of the class.
    unsigned char step[256] = {};
    LineTables() {
        for (int c = 0; c < 256; ++c)
            escape[c] = rd_isFontChange(c) ? ES_FONT : ES_TEXT;
        for (unsigned char c : {',', '/', '@', 'A', 'B'})
            escape[c] = ES_CODE;
        for (unsigned char c : {'N', ']', 'F'})
            escape[c] = ES_CODE3;
        for (unsigned char c : {' ', '[', '^'})
            escape[c] = ES_BLANK;
        escape[FORMFEED] = ES_FORMFEED;
        escape[ESCAPE] = ES_BACKSLASH;
        escape['='] = ES_END;
        // Built from tables of its own: rd_tables may not be made yet.
        const RdTables tables;
        for (int c = 0; c < 256; ++c)
            step[c] = static_cast<unsigned char>(
                (c == 0 ? static_cast<unsigned char>(PC_ENDS) : tables.plainClass[c]) |
                tables.wordBits[c] << PLAINSTEP_SHIFT);
        for (int c = 0; c < 256; ++c)
            quick[c] = static_cast<unsigned char>(
                ((step[c] & PC_MASK) == PC_PLAIN && c != '-' ? QS_PLAIN
                 : (step[c] & PC_MASK) == PC_ENDS            ? QS_ENDS
                 : c == ','                                  ? QS_COMMA
                                                             : QS_OTHER) |
                tables.wordBits[c] << QS_SHIFT);
    }
};
const LineTables lineTables;

} // namespace

const unsigned char* const ld_quickSteps = lineTables.quick;

bool LdDocument::readLine() {
    if (next_ == end_ && !fi->takeBlock(next_, end_)) {
        next_ = end_ = nullptr;
        return false;
    }
    const void* lf = std::memchr(next_, '\n', static_cast<size_t>(end_ - next_));
    if (lf) { // within the block: read in place
        row_ = next_;
        length_ = static_cast<size_t>(static_cast<const unsigned char*>(lf) - next_);
        readable_ = end_;
        next_ = static_cast<const unsigned char*>(lf) + 1;
        return true;
    }
    // Across blocks, or the last line without a line feed: gathered whole.
    own_.assign(reinterpret_cast<const char*>(next_), static_cast<size_t>(end_ - next_));
    for (;;) {
        if (!fi->takeBlock(next_, end_)) {
            next_ = end_ = nullptr;
            break;
        }
        lf = std::memchr(next_, '\n', static_cast<size_t>(end_ - next_));
        const unsigned char* stop = lf ? static_cast<const unsigned char*>(lf) : end_;
        own_.append(reinterpret_cast<const char*>(next_), static_cast<size_t>(stop - next_));
        if (lf) {
            next_ = stop + 1;
            break;
        }
    }
    row_ = reinterpret_cast<const unsigned char*>(own_.data());
    length_ = own_.size();
    readable_ = row_ + length_;
    return true;
}

bool LdDocument::rowBegins(const char* text) const {
    const size_t n = std::strlen(text);
    return length_ >= n && std::memcmp(row_, text, n) == 0;
}

// "\U", the position character, the name: the whole rest of the line, up
// to a NUL byte. A line without a name declares nothing.
bool LdDocument::declareFont() {
    if (length_ < 4) return true;
    const char* name = reinterpret_cast<const char*>(row_ + 3);
    std::string held(name, strnlen(name, length_ - 3));
    if (held.empty()) return true;
    if (!loadGlyphs) {
        if (ft_read(held.c_str(), row_[2]) == 0) return true;
    } else {
        // A font without its screen font is declared all the same.
        ScreenFailure failure;
        if (ft_readGlyphs(held.c_str(), row_[2], failure) == 0 ||
            failure.fault != ScreenFault::PositionConflict)
            return true;
    }
    conflict_ = held;
    return false;
}

// The row where reading stopped is read as the body's rows are: an upper or
// lower row is passed over, as getrow passes it.
void LdDocument::beginText() {
    font = STANDARD_FONT;
    ended_ = false;
    col = upperOrLower() ? length_ : 0;
}

void LdDocument::end() {
    ended_ = true;
    row_ = nullptr;
    length_ = 0;
    readable_ = nullptr;
    col = 0;
}

int LdDocument::open(TextInput& input, int chapterNumber) {
    fi = &input;
    chapter = chapterNumber;
    lettersQuick_ = rd_lowerFoldsAscii();
    conflict_.clear();
    next_ = end_ = nullptr;
    end();
    if (!readLine()) return 0;
    if (!rowBegins("\\1qm")) {
        beginText();
        return 0;
    }
    while (readLine()) {
        if (!rowBegins("\\")) {
            beginText();
            return 0;
        }
        switch (length_ > 1 ? row_[1] : '\n') {
        case '=':
        case 'p':
            break;
        case 'F':
        case 'H':
        case 'N':
        case 'S':
            skipBlock();
            break;
        case 'U':
            if (!declareFont()) {
                end();
                return 0;
            }
            break;
        default:
            page = 1;
            beginText();
            return 1;
        }
    }
    end();
    return 0;
}

void LdDocument::skipBlock() {
    while (!rowBegins("\\="))
        if (!readLine()) return;
}

int LdDocument::getrow() {
    for (;;) {
        if (length_ != 0 && std::memchr(row_, FORMFEED, length_))
            page = static_cast<int16_t>(page + 1);
        if (!readLine()) {
            end();
            return 0;
        }
        if (!upperOrLower()) break;
    }
    col = 0;
    return 1;
}

int LdDocument::look() {
    while (!ended_) {
        if (col >= length_) return ' ';
        const unsigned char c = row_[col];
        if (c == ESCAPE) {
            if (col + 1 >= length_) { // the row ends after it
                col = length_;
                continue;
            }
            const unsigned char d = row_[col + 1];
            switch (lineTables.escape[d]) {
            case ES_FONT:
                font = static_cast<char>(d);
                col += 2;
                continue;
            case ES_CODE:
                col += 2;
                continue;
            case ES_CODE3:
                col = std::min(col + 3, length_);
                continue;
            case ES_BLANK:
                return ' '; // read again from its backslash: a blank again
            case ES_FORMFEED:
                return FORMFEED;
            case ES_BACKSLASH:
                return ESCAPE;
            case ES_END:
                end();
                return -1;
            default:
                ++col;
                continue;
            }
        }
        if (c == '-' && joinsNextRow(col)) {
            getrow();
            continue;
        }
        return c == 0 ? ' ' : c;
    }
    return -1;
}

// Every code that look delivers from its backslash is two bytes long.
void LdDocument::eat() {
    if (ended_) return;
    if (col >= length_)
        getrow();
    else
        col = std::min(col + (row_[col] == ESCAPE ? 2 : 1), length_);
}

// The fast paths below read the row's bytes and do exactly what look and
// eat would do for them; anything else is left to the general loops. Both
// work on copies of the scan position and font, which stores into the token
// buffer could otherwise alias.

bool LdDocument::skipSeparatorRun() {
    if (!fastPaths) return false;
    while (!ended_) {
        const unsigned char* r = row_;
        const size_t n = length_;
        size_t at = col;
        char f = font;
        for (; at < n; ++at) {
            const unsigned char c = r[at];
            if (c == ESCAPE) {
                if (at + 1 >= n) continue; // the row ends after it
                const unsigned char d = r[at + 1];
                const unsigned char kind = lineTables.escape[d];
                if (kind == ES_FONT) {
                    f = static_cast<char>(d);
                    ++at;
                } else if (kind == ES_CODE || kind == ES_BLANK || kind == ES_FORMFEED) {
                    ++at;
                } else if (kind == ES_CODE3) {
                    at = std::min(at + 3, n) - 1;
                } else if (kind == ES_BACKSLASH && rd_separatorIn(ESCAPE, f)) {
                    ++at;
                } else if (kind != ES_TEXT) { // a backslash that is a character, or the end
                    col = at;
                    font = f;
                    return kind == ES_BACKSLASH;
                }
                continue; // ES_TEXT: the byte after it is read next
            }
            if (c == '-' && joinsNextRow(at)) {
                col = at;
                font = f;
                return false;
            }
            if (c != 0 && !rd_separatorIn(c, f)) {
                col = at;
                font = f;
                return true;
            }
        }
        // The row's end is a blank; eating it reads the next row.
        col = n;
        font = f;
        getrow();
    }
    return false;
}

int LdDocument::plainRun(char* buffer, int& i, int limit) {
    if (!fastPaths || ended_) return 0;
    const unsigned char* r = row_;
    const size_t n = length_;
    size_t at = col;
    int k = i;
    char f = font;
    bool alphabetic = ft_isAlphaFont(f);
    int stopped = 0; // at a character that ends the token
    unsigned char bits = 0;
    while (k < limit) {
        if (at >= n) { // the row's end is a blank
            stopped = 1;
            break;
        }
        const unsigned char c = r[at];
        const unsigned char step = lineTables.step[c];
        const unsigned char kind = step & PC_MASK;
        if (kind == PC_PLAIN) {
            if (!alphabetic || (c == '-' && joinsNextRow(at))) break;
            buffer[k++] = static_cast<char>(c);
            bits |= step;
            ++at;
            continue;
        }
        if (kind == PC_ENDS) {
            // In another font only the blanks end a word for sure.
            stopped = alphabetic || c == ' ' || c == FORMFEED || c == 0;
            break;
        }
        if (c != ESCAPE) break; // a comma: the general loop decides
        if (at + 1 >= n) {      // the row ends after it
            at = n;
            stopped = 1;
            break;
        }
        const unsigned char d = r[at + 1];
        const unsigned char escape = lineTables.escape[d];
        if (escape == ES_FONT) {
            f = static_cast<char>(d);
            alphabetic = ft_isAlphaFont(f);
            at += 2;
        } else if (escape == ES_CODE) {
            at += 2;
        } else if (escape == ES_CODE3) {
            at = std::min(at + 3, n);
        } else if (escape == ES_TEXT) {
            ++at; // the byte after it is read next
        } else {
            stopped = escape == ES_BLANK || escape == ES_FORMFEED;
            break; // a blank code, an escaped backslash or the end
        }
    }
    col = at;
    i = k;
    font = f;
    plainBits_ |= static_cast<unsigned char>(bits >> PLAINSTEP_SHIFT);
    return stopped;
}

// A character of a font that is not alphabetic is stored between a switch
// to its font and one back to the standard font, so the symbol font's tilde
// becomes the phrase separator; a backslash is stored twice.
void LdDocument::storeChar(char* buffer, int& i, int c) {
    const bool other = !ft_isAlphaFont(font);
    if (other) {
        buffer[i++] = static_cast<char>(ESCAPE);
        buffer[i++] = font;
    }
    buffer[i++] = static_cast<char>(c);
    if (c == ESCAPE) buffer[i++] = static_cast<char>(ESCAPE);
    if (other) {
        buffer[i++] = static_cast<char>(ESCAPE);
        buffer[i++] = STANDARD_FONT;
    }
}

} // namespace vorlex
