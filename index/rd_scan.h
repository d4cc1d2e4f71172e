// Document word scanning: cutting a document's text into candidate words,
// telling index words from other tokens, and reading an index document's
// entries together with their page references.
//
// `Document` holds the word-level operations both builds share. Each
// document format offers its text as a character stream (`look`, `eat`)
// through a class of its own derived from it, and may add fast paths over
// its own storage; the word-level operations give the same tokens with or
// without them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "index/ha_table.h"
#include "screen/ft_fonts.h"

namespace vorlex {

class Document;
class Word;

// Room for one cut token: MAXPHRASELEN x MAXWORDLEN bytes.
constexpr int RD_BUFLEN = 240;

// c when c is a font position character ("0" to "9", codes 33 to 42), else 0.
int rd_isFontChange(int c);
// Whether character c in the font at position character `font` ends a word.
int rd_isSeparator(int c, int font);
// Whether a cut token is an index word.
int rd_isWord(const char* text);
// The same, telling also whether the text holds the build's escape byte
// (which a phrase's separator begins with).
int rd_isWord(const char* text, bool& marked);

// What a character of an alphabetic font is to a format's plain-run fast
// path: copied into the token, the end of the token, or a case for the
// general loop (a comma may continue a phrase, a backslash is doubled).
enum PlainClass : unsigned char { PC_PLAIN, PC_ENDS, PC_GENERAL };
// What a character is to rd_isWord, as bits a plain run gathers while it
// copies, so that rd_isWord's verdict on its characters needs no pass of
// its own.
enum WordBits : unsigned char { WB_LETTER = 1, WB_NOTROMAN = 2, WB_BAD = 4, WB_EXTRA = 8 };

// What a byte is to a format's quick token in an alphabetic font, in the two
// low bits of a quick step entry; the byte's WordBits stand above them.
enum QuickClass : unsigned char {
    QS_PLAIN = 0, // copied into the token
    QS_ENDS = 1,  // a separator that ends the token
    QS_COMMA = 2, // a separator, but one that may continue a phrase
    QS_OTHER = 3, // for the general loops
};
constexpr unsigned char QS_MASK = 3;
constexpr int QS_SHIFT = 2;
// A separator the quick token passes before it: one of those that end a
// token, or a comma.
inline bool rd_quickSeparator(unsigned char step) {
    const unsigned kind = step & QS_MASK;
    return kind == QS_ENDS || kind == QS_COMMA;
}

// Whether a quick token that stopped at a comma of an alphabetic font ends
// there, as the general loop decides it: that loop eats the comma and ends
// the token unless a tie (a "~" in the symbol font) is read next, and where
// the next character is in the comma's font, even a "~" is a separator that
// ends it. `next` is the byte after the comma, `end` where its stretch of
// bytes ends (reading yields the end of the text or a blank there); a byte
// of any quick class but QS_OTHER is a character of the same font, read as
// it stands.
inline bool rd_commaEnds(const unsigned char* next, const unsigned char* end,
                         const unsigned char* steps) {
    return next == end || (steps[*next] & QS_MASK) != QS_OTHER;
}

// Where the quick separators from p on end, short of `end`.
inline const unsigned char* rd_skipQuickSeparators(const unsigned char* p, const unsigned char* end,
                                                   const unsigned char* steps) {
    while (p < end && rd_quickSeparator(steps[*p]))
        ++p;
    return p;
}

// Whether a quick token whose bytes were copied up to `at` ends there: at
// `end`, where its stretch of bytes ends, or, short of `stop` (the cut
// limit, where a token is left to the general loop), at a separator that
// ends it.
inline bool rd_quickTokenEnds(const unsigned char* at, const unsigned char* stop,
                              const unsigned char* end, const unsigned char* steps) {
    if (at == end) return true;
    if (at == stop) return false;
    const unsigned kind = steps[*at] & QS_MASK;
    return kind == QS_ENDS || (kind == QS_COMMA && rd_commaEnds(at + 1, end, steps));
}

// The quick token's copying: the bytes from p on whose quick step is
// QS_PLAIN, up to `stop`, appended at `out` and folded into the token's
// WordBits (as `bits << QS_SHIFT`) and its hash (cd_hashStep over every
// byte: the caller keeps only the first CD_HASHCHARS). Where it stopped.
inline const unsigned char* rd_copyPlain(const unsigned char* p, const unsigned char* stop,
                                         const unsigned char* steps, char*& out,
                                         unsigned char& bits, uint32_t& hash) {
    char* o = out;
    unsigned char b = bits;
    uint32_t h = hash;
    for (; p < stop; ++p) {
        const unsigned char c = *p;
        const unsigned char step = steps[c];
        if (step & QS_MASK) break;
        *o++ = static_cast<char>(c);
        b |= step;
        h = cd_hashStep(h, c);
    }
    out = o;
    bits = b;
    hash = h;
    return p;
}

#if defined(__SSE2__)
// Powers of 97 modulo 2^16 for rd_cutLetters: for a token of n bytes,
// the weight of each of its sixteen bytes in cd_hash (0 from n on).
struct RdHashPowers {
    __m128i weights[17][2];
    RdHashPowers();
};
extern const RdHashPowers rd_hashPowers;
#endif

// Whether dr_lower folds letters as the built-in order does: a capital
// "A" to "Z" to its small letter, every other letter (small ASCII letters,
// bytes from 127 on) to itself. rd_cutLetters hashes only then.
bool rd_lowerFoldsAscii();

// The quick token at p cut sixteen bytes at a time, where the processor
// allows and it is the common one: letters alone (ASCII letters, bytes from
// 127 on), fewer than sixteen, up to a separator that ends it or `end`.
// Needs 16 bytes readable from p on, no letter at `end` when it stands
// among them, `steps` whose letters are QS_PLAIN with their WordBits, and
// dr_lower as rd_lowerFoldsAscii tells. Then, as cutQuick
// would: the token's end, its bytes in `buffer` (which has room for sixteen
// and the terminator) and its length, WordBits and hash set; else null,
// with nothing set, for the byte loops to take it. `next`: where
// rd_skipQuickSeparators from the token's end stops, when the one
// separator that ends it is followed by a letter among the sixteen bytes
// (the common case, a single blank between words); else null.
inline const unsigned char* rd_cutLetters(const unsigned char* p, const unsigned char* end,
                                          const unsigned char* steps, char* buffer, int& length,
                                          unsigned char& bits, int& hash,
                                          const unsigned char*& next) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    // x - base below `count`, unsigned, as a signed comparison of the
    // flipped difference.
    const auto within = [&](__m128i x, char base, char count) {
        return _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(x, _mm_set1_epi8(base)), flip),
                              _mm_set1_epi8(static_cast<char>(-128 + count)));
    };
    const __m128i small = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(127)), v);
    const __m128i letter = _mm_or_si128(within(small, 'a', 26), high);
    const unsigned letters = unsigned(_mm_movemask_epi8(letter));
    const int n = std::countr_one(letters);
    if (n == 0 || n == 16) return nullptr;
    const unsigned char* const at = p + n;
    // The byte at `end`, when read, is no letter: it ends the token.
    const unsigned kind = steps[*at] & QS_MASK;
    if (kind != QS_ENDS && at != end && !(kind == QS_COMMA && rd_commaEnds(at + 1, end, steps)))
        return nullptr;
    const unsigned inWord = (1u << n) - 1;
    const __m128i roman = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(small, _mm_set1_epi8('i')),
                                                    _mm_cmpeq_epi8(small, _mm_set1_epi8('v'))),
                                       _mm_cmpeq_epi8(small, _mm_set1_epi8('x')));
    const bool notRoman = (inWord & ~unsigned(_mm_movemask_epi8(roman))) != 0;
    // The hash in sixteen-bit lanes, all cd_hashFinish keeps: the lowered
    // letters weighed by the powers of 97 for a token of n bytes, which
    // weigh the bytes after it nothing.
    const __m128i capital = _mm_and_si128(within(v, 'A', 26), _mm_set1_epi8(0x20));
    const __m128i lowered = _mm_add_epi8(v, capital);
    const __m128i zero = _mm_setzero_si128();
    const __m128i* const weights = rd_hashPowers.weights[n];
    const __m128i weighed =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(lowered, zero), weights[0]),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(lowered, zero), weights[1]));
    __m128i sum = _mm_madd_epi16(weighed, _mm_set1_epi16(1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    const uint32_t folded = uint32_t(_mm_cvtsi128_si32(sum));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer), v);
    buffer[n] = '\0';
    length = n;
    bits = static_cast<unsigned char>(WB_LETTER | (notRoman ? WB_NOTROMAN : 0));
    hash = cd_hashFinish(folded);
    // The separator at `at` is one the skip passes, and a letter is none.
    // A letter right after it lies before `end`, which no letter stands at.
    next = at != end && (letters >> (n + 1) & 1) ? at + 1 : nullptr;
    return at;
#else
    (void)p, (void)end, (void)steps, (void)buffer, (void)length, (void)bits, (void)hash;
    next = nullptr;
    return nullptr;
#endif
}

// The character tables of the scanners.
struct RdTables {
    bool separator[256] = {}; // in the separator text
    char fontChar[256] = {};  // ft_font2char of a font number
    unsigned char wordClass[256] = {};
    unsigned char plainClass[256] = {};
    unsigned char wordBits[256] = {};
    RdTables();
};
extern const RdTables rd_tables;

// rd_isSeparator for a font position character.
inline bool rd_separatorIn(int c, char font) {
    if (c == 0 || c == 12 || c == ' ') return true;
    if (ft_isAlphaFont(font)) return c > 0 && c < 256 && rd_tables.separator[c];
    if (font == symbolFont) return c != '~';
    return false;
}

// A cell of a box to scan, handed to Document::eachCell.
class CellScan {
  public:
    // Scans `cell`; 0 when the user quit.
    virtual int scan(Document& cell) = 0;

  protected:
    ~CellScan() = default;
};

// What the collection pass and the dictionary reader ask of a document: its
// words. Each format implements it through WordScan (rd_words.h) over its
// own character stream, so that the shared word-level operations run
// without a call through the interface per character.
class Document {
  public:
    int chapter = 0;
    int16_t page = 0;
    char font = STANDARD_FONT; // of the character last looked at

    static constexpr char STANDARD_FONT = '1';

    Document() = default;
    Document(const Document&) = default;
    Document& operator=(const Document&) = default;
    virtual ~Document() = default;

    // The character stream: the current character, or -1 where the text
    // (or, in a structured document, the text before a box) ends.
    virtual int look() = 0;
    virtual void eat() = 0;

    virtual void skipWhite() = 0;
    virtual char* getWord(char* buffer, int buflen) = 0;
    // The next index word into `token` (RD_BUFLEN bytes) and the page it
    // starts on; its length, or 0 at the end of the text. `marked` tells
    // whether the word holds the escape byte (rd_isWord).
    virtual int readToken(char* token, int16_t& start, bool& marked) = 0;
    int readToken(char* token, int16_t& start) {
        bool marked;
        return readToken(token, start, marked);
    }
    Word* read();          // the next index word, or null at the end of the text
    virtual Word* index(); // the next entry of an index document with its pages
    int setpage(int p);

    // The word table's hash (cd_hash) of `token`, the token just read, when
    // the scanner knows it cheaply; -1 when it does not.
    virtual int tokenHash(const char* token) const = 0;

    // Boxes, in a format that has them: whether the element at the scan
    // position is one, whether one stands anywhere in the text, and the
    // scan of its cells, each from a copy of this document's state, so
    // that page ends in a cell move neither the next cell nor the text.
    virtual bool atBox() const { return false; }
    virtual bool holdsBox() const { return false; }
    virtual int eachCell(CellScan& scan);
};

// Forgets the token `Document::index` holds back for its next call.
void rd_clearLookahead();

// rd_isWord's verdict on a token that only a format's plain runs stored
// (`bits` the WordBits of its characters, `length` its length), when the
// standard font is alphabetic: such a token holds no escape byte.
inline bool rd_isPlainWord(const char* token, unsigned char bits, int length) {
    if ((bits & WB_BAD) || !(bits & WB_NOTROMAN)) return false;
    // Without an extra character every character is a letter; with one,
    // which is rare, the letters are counted.
    if (!(bits & WB_EXTRA)) return length >= 2;
    int letters = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(token); *p && letters < 2;
         ++p)
        letters += rd_tables.wordBits[*p] & WB_LETTER;
    return letters >= 2;
}
// cd_hash of a token of `length` plain characters, which hold neither "~"
// nor a zero byte before its end.
inline int rd_plainHash(const char* token, int length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(token);
    const int n = length < CD_HASHCHARS ? length : CD_HASHCHARS;
    uint32_t h = 0;
    for (int i = 0; i < n; ++i)
        h = cd_hashStep(h, p[i]);
    return cd_hashFinish(h);
}
// The cd_hash of a token rd_copyPlain copied whole, from the hash it folded.
inline int rd_copiedHash(uint32_t folded, const char* token, int length) {
    return length <= CD_HASHCHARS ? cd_hashFinish(folded) : rd_plainHash(token, length);
}

} // namespace vorlex
