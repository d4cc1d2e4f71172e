/*
 * Turns page-number texts such as "3-12" or "iv-12" into a style, a chapter and a page, and a
 * chapter number back into roman letters. Only wd_style checks the whole text; wd_chapter and
 * wd_page read what they can from any text, so a bad one still yields numbers. The calls share no
 * state except the buffer wd_roman returns.
 */
#include "index/wd.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// strchr also finds the terminating zero, so without the first test the loop in wd_style would run
// past the end of the text.
bool isRomanLetter(char c) { return c != '\0' && std::strchr("IVXivx", c) != nullptr; }

const char* skipDigits(const char* p) {
    while (isDigit(*p)) ++p;
    return p;
}

// Leading decimal digits of `p`, saturating instead of overflowing.
int leadingNumber(const char* p) {
    long long value = 0;
    for (; isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value stays far below the long long limit.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

} // namespace

ChapterStyle wd_style(const char* text) {
    const char* p = text;
    ChapterStyle style;
    if (isRomanLetter(*p)) {
        while (isRomanLetter(*p)) ++p;
        style = CS_ROMAN;
    } else if (isDigit(*p)) {
        p = skipDigits(p);
        // Digits alone are a whole page number; roman letters alone fall through to the dash test
        // and are bad.
        if (*p == '\0') return CS_PLAIN;
        style = CS_ARABIC;
    } else {
        return CS_BAD;
    }
    if (*p != '-') return CS_BAD;
    ++p;
    if (!isDigit(*p)) return CS_BAD;
    p = skipDigits(p);
    return *p == '\0' ? style : CS_BAD;
}

int wd_chapter(const char* text) {
    if (std::strchr(text, '-') == nullptr) return 0;
    if (isDigit(text[0])) return leadingNumber(text);
    return wd_romanValue(text);
}

int wd_page(const char* text) {
    const char* dash = std::strchr(text, '-');
    const char* number = dash ? dash + 1 : text;
    // The page counter was a 16-bit integer filled from a 32-bit long.
    long long value = std::strtoll(number, nullptr, 10);
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    // Keeps the low 16 bits as a signed number: 40000 gives -25536, and 65537 gives 1.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xffffu));
}

int wd_romanValue(const char* text) {
    long long value = 0;
    for (const char* p = text; value < INT_MAX; ++p) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        char next = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
        if (c == 'X') {
            value += 10;
        } else if (c == 'V') {
            value += 5;
        } else if (c == 'I' && next == 'X') {
            value += 9;
            // The pair counts as one, so its second letter is skipped: "xiv" is 10 + 4.
            ++p;
        } else if (c == 'I' && next == 'V') {
            value += 4;
            ++p;
        } else if (c == 'I') {
            value += 1;
        } else {
            break;
        }
    }
    return value < INT_MAX ? static_cast<int>(value) : INT_MAX;
}

const char* wd_roman(int chapter) {
    static char text[PAGENUMSIZE];
    constexpr int room = PAGENUMSIZE - 1;
    int n = chapter;
    int i = 0;
    auto put = [&](char letter) {
        if (i < room) text[i++] = letter;
    };
    while (n > 10 && i < 15) {
        put('X');
        n -= 10;
    }
    if (n == 9 || n == 4) {
        put('I');
        ++n;
    }
    if (n > 9) {
        put('X');
        n -= 10;
    }
    if (n > 4) {
        put('V');
        n -= 5;
    }
    for (; n > 0 && i < room; --n) put('I');
    text[i] = '\0';
    return text;
}
