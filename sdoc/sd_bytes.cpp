/*
 * Searches, packs and unpacks the bytes of document runs, in which a character element is two
 * bytes, the character and then its font. The searching loops compare a whole block at once, turn
 * the result into a bit mask and take its lowest set bit as the first stop. What is left at the
 * end goes through a plain loop that applies the same rules. The vector comparisons and
 * sd_isSpecial therefore have to change together, or the result would depend on the processor and
 * on where a byte lies in its block.
 */
#include "sdoc/sd_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "sdoc/sd_tree.h"

namespace {

#if defined(__SSE2__)
// Per byte of v, all ones where the byte is at most SD_MAXCODE: the
// unsigned maximum with SD_MAXCODE leaves exactly those at SD_MAXCODE.
__m128i codesIn(__m128i v) {
    // SSE2 orders bytes as signed numbers, so a plain less-than would count bytes from 128 up as
    // small.
    const __m128i code = _mm_set1_epi8(SD_MAXCODE);
    return _mm_cmpeq_epi8(_mm_max_epu8(v, code), code);
}

// Bits of the code bytes (even offsets) and of the font bytes (odd ones)
// of eight two-byte elements.
constexpr int CODES = 0x5555;
constexpr int FONTS = 0xAAAA;
#endif

} // namespace

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// The same with 32 bytes at a time, on processors that have AVX2.
__attribute__((target("avx2"))) const unsigned char* findSpecialWide(const unsigned char* p,
                                                                      const unsigned char* end) {
    // Called only when `wide` is true, since a processor without AVX2 cannot execute these
    // instructions.
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i paren = _mm256_set1_epi8(')');
    const __m256i backslash = _mm256_set1_epi8('\\');
    const __m256i code = _mm256_set1_epi8(SD_MAXCODE);
    for (; end - p >= 32; p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i small = _mm256_cmpeq_epi8(_mm256_max_epu8(v, code), code);
        // Setting the lowest bit turns '(' into ')' and leaves ')' as it is, so one comparison
        // finds both.
        const __m256i hit =
            _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v, one), paren),
                            _mm256_or_si256(_mm256_cmpeq_epi8(v, backslash), small));
        // The mask is tested first because __builtin_ctz is undefined for 0.
        if (const unsigned mask = unsigned(_mm256_movemask_epi8(hit))) return p + __builtin_ctz(mask);
    }
    return p;
}

// Until this has run, `wide` is false from zero initialisation, and a call from an earlier
// initialiser takes the narrower path with the same result.
const bool wide = [] {
    __builtin_cpu_init(); // this runs before the constructors that would
    return __builtin_cpu_supports("avx2") != 0;
}();

} // namespace
#endif

bool sd_isSpecial(unsigned char c) {
    return c <= SD_MAXCODE || c == '(' || c == ')' || c == '\\';
}

const unsigned char* sd_findSpecial(const unsigned char* p, const unsigned char* end) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) {
        p = findSpecialWide(p, end);
        // With 32 or more bytes left, the wide loop can have stopped only at a hit. With fewer, p
        // is either a hit or the start of the tail: a hit at 20 of 40 bytes leaves 20, and the
        // search below finds it again at once.
        if (end - p >= 32) return p;
    }
#endif
#if defined(__SSE2__)
    // '(' and ')' differ in their lowest bit only.
    static_assert(('(' | 1) == ')');
    const __m128i one = _mm_set1_epi8(1);
    const __m128i paren = _mm_set1_epi8(')');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, one), paren),
                         _mm_or_si128(_mm_cmpeq_epi8(v, backslash), codesIn(v)));
        if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(unsigned(mask));
    }
#endif
    while (p < end && !sd_isSpecial(*p))
        ++p;
    return p;
}

// `out` must not overlap `chars`: it fills twice as fast, so characters would be overwritten
// before they are read.
void sd_spreadChars(unsigned char* out, const unsigned char* chars, size_t n, unsigned char font) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i fonts = _mm_set1_epi8(static_cast<char>(font));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        // The low and the high eight characters are interleaved with the font separately, so 16
        // characters become 32 bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(v, fonts));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(v, fonts));
    }
#endif
    for (; i < n; ++i) {
        out[2 * i] = chars[i];
        out[2 * i + 1] = font;
    }
}

size_t sd_pastCharsOutside(const unsigned char* run, size_t n, size_t pos, int font) {
    // Without this test the cast to one byte below would let an outside value match a real font,
    // 257 being cut to 1.
    const bool anyFont = font >= 0 && font <= 255;
#if defined(__SSE2__)
    const __m128i fonts = _mm_set1_epi8(static_cast<char>(font));
    const __m128i blank = _mm_set1_epi8(' ');
    for (; pos + 16 <= n; pos += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + pos));
        // A font byte can be as small as a code, so only the even offsets are looked at here.
        const int codes = _mm_movemask_epi8(codesIn(v)) & CODES;
        // A font byte of `font` stops the walk unless its character is a blank.
        const int inFont = anyFont ? _mm_movemask_epi8(_mm_cmpeq_epi8(v, fonts)) & FONTS : 0;
        // A blank's bit is moved up by one onto its font byte, where it cancels the font match.
        const int blanks = (_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)) & CODES) << 1;
        const int stop = codes | (inFont & ~blanks);
        // A font match sets an odd bit, and clearing the lowest bit of its number gives the start
        // of the element: 5 becomes 4. Higher bits are ignored, so nothing behind a code is taken
        // for an element.
        if (stop) return pos + (__builtin_ctz(unsigned(stop)) & ~1u);
    }
#endif
    // Asks for a whole element; a single byte at the end stops the walk.
    while (pos + 1 < n && run[pos] > SD_MAXCODE &&
           (!anyFont || run[pos + 1] != font || run[pos] == ' '))
        pos += 2;
    return pos;
}

size_t sd_gatherChars(const unsigned char* run, size_t n, size_t pos, int font, unsigned char* out) {
    const size_t start = pos;
#if defined(__SSE2__)
    const __m128i fonts = _mm_set1_epi8(static_cast<char>(font));
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i open = _mm_set1_epi8('(');
    const __m128i close = _mm_set1_epi8(')');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; pos + 16 <= n; pos += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + pos));
        const __m128i escaped =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, backslash), codesIn(v)));
        const int codes = _mm_movemask_epi8(escaped) & CODES;
        // A character in another font needs a font change, unless a blank.
        const int other = ~_mm_movemask_epi8(_mm_cmpeq_epi8(v, fonts)) & FONTS;
        const int blanks = (_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)) & CODES) << 1;
        const int stop = codes | (other & ~blanks);
        // All eight are stored: those from the stop on are not counted.
        const __m128i chars = _mm_packus_epi16(_mm_and_si128(v, low), _mm_setzero_si128());
        // At least 16 bytes of the run remain here, so `out` still has room for 8. After the
        // masking each word is at most 255, so packing does not clamp it.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (pos - start) / 2), chars);
        if (stop) {
            // The plain loop below meets the same element and stops at once.
            pos += __builtin_ctz(unsigned(stop)) & ~1u;
            break;
        }
    }
#endif
    for (; pos + 1 < n; pos += 2) {
        const unsigned char c = run[pos];
        if (sd_isSpecial(c) || (c != ' ' && run[pos + 1] != font)) break;
        out[(pos - start) / 2] = c;
    }
    return (pos - start) / 2;
}
