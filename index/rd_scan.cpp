/*
 * Classifies characters and cut tokens for the document scanners and assembles words from what a
 * format's scanner cuts. The tables built here once feed both the fast paths and rd_isWord, so the
 * two must agree on each byte's class. A document's read wraps the next index word with its
 * starting page, while index gathers one entry with its page references. The latter keeps one
 * token in a shared buffer between calls, so rd_clearLookahead has to run before another index
 * document is started.
 */
#include "index/rd_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "index/cd_build.h"
#include "index/cd_driver.h"
#include "index/ha_table.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

const char separators[] = ".,;:!?&+(){}[]/<>`\"~";
// The comma and slash are separators too; here they matter when a token holds them anyway: they
// neither count as letters nor disqualify it.
const char wordExtras[] = "-_,/0123456789";

// What a character of an alphabetic font is to rd_isWord.
enum WordClass : unsigned char { WC_BAD, WC_ROMAN, WC_LETTER, WC_EXTRA };

bool isLetter(int c) {
    return c > 126 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isRoman(int c) {
    return c == 'i' || c == 'v' || c == 'x' || c == 'I' || c == 'V' || c == 'X';
}

// The look-ahead token of `Document::index`, shared by every document read.
char lookahead[RD_BUFLEN];

// The cast makes an escape byte above 127 compare equal to the unsigned bytes of a token.
unsigned char escapeByte() {
    return static_cast<unsigned char>(build().escapeByte);
}

} // namespace

RdTables::RdTables() {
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
        wordBits[c] = wordClass[c] == WC_ROMAN    ? WB_LETTER
                      : wordClass[c] == WC_LETTER ? WB_LETTER | WB_NOTROMAN
                      : wordClass[c] == WC_EXTRA  ? WB_EXTRA
                                                  : WB_BAD;
        // The comma must be tested before the separators: it is one of them, and as PC_ENDS it
        // would cut a phrase that continues after it.
        plainClass[c] = c == ',' || c == '\\'                 ? PC_GENERAL
                        : c == ' ' || c == 12 || separator[c] ? PC_ENDS
                                                              : PC_PLAIN;
    }
}

const RdTables rd_tables;

#if defined(__SSE2__)
RdHashPowers::RdHashPowers() {
    // For a token of n bytes, byte i weighs 97^(n-1-i) (Horner's rule
    // written out), and the bytes from n on nothing.
    for (int n = 0; n <= 16; ++n) {
        // For n = 3 the weights are 9409, 97, 1, then zeros. Wrapping at 16 bits loses nothing,
        // since cd_hashFinish keeps only those bits.
        uint16_t power[16] = {};
        uint16_t p = 1;
        for (int i = n - 1; i >= 0; --i) {
            power[i] = p;
            p = static_cast<uint16_t>(p * 97u);
        }
        weights[n][0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(power));
        weights[n][1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(power + 8));
    }
}

const RdHashPowers rd_hashPowers;
#endif

bool rd_lowerFoldsAscii() {
    static const auto identity = [] {
        std::array<unsigned char, 256> bytes;
        for (int c = 0; c < 256; ++c)
            bytes[c] = static_cast<unsigned char>(c);
        return bytes;
    }();
    const unsigned char* same = identity.data();
    return std::memcmp(dr_lower + 'A', same + 'a', 26) == 0 &&
           std::memcmp(dr_lower + 'a', same + 'a', 26) == 0 &&
           std::memcmp(dr_lower + 127, same + 127, 129) == 0;
}

// A terminating zero gives 0, so callers may pass the byte after an escape that ends the text.
int rd_isFontChange(int c) {
    if ((c >= '0' && c <= '9') || (c >= 33 && c <= 42)) return c;
    return 0;
}

int rd_isSeparator(int c, int font) {
    return rd_separatorIn(c, static_cast<char>(font)) ? 1 : 0;
}

int rd_isWord(const char* text) {
    bool marked;
    return rd_isWord(text, marked);
}

// Counts letters in alphabetic fonts only, following font changes from the standard font on. "ab"
// passes; "iv" fails as all roman, "A," for having one letter, and "vector." at its full stop.
int rd_isWord(const char* text, bool& marked) {
    marked = false;
    int letters = 0;
    bool allRoman = true;
    bool alphabetic = ft_isAlphaFont(Document::STANDARD_FONT);
    const unsigned char escape = escapeByte();
    const bool doubles = build().escapeDoubles;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == escape) {
            marked = true;
            if (rd_isFontChange(p[1])) {
                alphabetic = ft_isAlphaFont(p[1]);
                ++p;
                continue;
            }
            // A doubled escape is the escape byte as a character: no letter.
            if (!doubles || p[1] != escape) continue;
            ++p;
        }
        // Characters of other fonts neither count nor disqualify the token.
        if (!alphabetic) continue;
        switch (rd_tables.wordClass[*p]) {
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

// Without boxes there is nothing to scan, and 1 means the user did not quit.
int Document::eachCell(CellScan&) {
    return 1;
}

// The caller owns the word. Its page is the one readToken reports, as the token may run past a
// page end.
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
        // The first token that is no page reference stays in the buffer and starts the search for
        // the next entry.
        getWord(lookahead, RD_BUFLEN);
        if (wd_style(lookahead) == CS_BAD) break;
        // A reference without a chapter keeps the last one named, or 1 at first.
        if (int ch = wd_chapter(lookahead)) c = ch;
        w->pages.add(c, wd_page(lookahead));
    }
    return w;
}

// Returns the former page so that a caller can restore it.
int Document::setpage(int p) {
    int old = page;
    page = static_cast<int16_t>(p);
    return old;
}

void rd_clearLookahead() {
    lookahead[0] = '\0';
}

} // namespace vorlex
