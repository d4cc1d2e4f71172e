#include "index/wd_entry.h"

#include "index/cd_build.h"
#include "index/cd_driver.h"
#include "index/ms_messages.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vorlex {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isRomanLetter(char c) {
    return c != '\0' && std::strchr("IVXivx", c) != nullptr;
}

const char* skipDigits(const char* p) {
    while (isDigit(*p))
        ++p;
    return p;
}

// Leading decimal digits of `p`, saturating instead of overflowing.
int leadingNumber(const char* p) {
    long long value = 0;
    for (; isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

} // namespace

ChapterStyle wd_style(const char* text) {
    const char* p = text;
    ChapterStyle style;
    if (isRomanLetter(*p)) {
        while (isRomanLetter(*p))
            ++p;
        style = CS_ROMAN;
    } else if (isDigit(*p)) {
        p = skipDigits(p);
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
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xffffu));
}

int wd_romanValue(const char* text) {
    long long value = 0;
    for (const char* p = text; value < INT_MAX; ++p) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        if (c == '\0') break;
        char next = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
        if (c == 'X') {
            value += 10;
        } else if (c == 'V') {
            value += 5;
        } else if (c == 'I' && next == 'X') {
            value += 9;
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
    for (; n > 0 && i < room; --n)
        put('I');
    text[i] = '\0';
    return text;
}

// ---- Page lists ----

PageList::~PageList() {
    delete[] refs_;
}

namespace {

bool pairBefore(const PageRef& a, const PageRef& b) {
    return wd_pageBefore(a, b.chapter, b.page);
}

bool samePair(const PageRef& r, int chapter, int page) {
    return r.chapter == chapter && r.page == page;
}

// The first reference of [first, last) that is not before (chapter, page).
const PageRef* lowerBound(const PageRef* first, const PageRef* last, int chapter, int page) {
    while (first < last) {
        const PageRef* mid = first + (last - first) / 2;
        if (wd_pageBefore(*mid, chapter, page))
            first = mid + 1;
        else
            last = mid;
    }
    return first;
}

} // namespace

void PageList::reserve(size_t count) {
    if (count <= room_) return;
    // Growing by half keeps appending linear and leaves less room unused
    // than doubling; a list that cannot be counted in 32 bits cannot be
    // held either.
    size_t room = room_ < 3 ? 3 : static_cast<size_t>(room_) + room_ / 2;
    if (room < count) room = count;
    if (room > UINT32_MAX) room = UINT32_MAX;
    PageRef* refs = count <= UINT32_MAX ? new (std::nothrow) PageRef[room] : nullptr;
    if (!refs) error("PageList::add", ms_memoryError, nullptr);
    if (count_) std::memcpy(refs, refs_, count_ * sizeof(PageRef));
    delete[] refs_;
    refs_ = refs;
    room_ = static_cast<uint32_t>(room);
}

void PageList::insert(size_t at, int chapter, int16_t page) {
    reserve(static_cast<size_t>(count_) + 1);
    if (at < count_) std::memmove(refs_ + at + 1, refs_ + at, (count_ - at) * sizeof(PageRef));
    const PageRef ref{chapter, page};
    refs_[at] = ref;
    if (at == count_)
        last_ = ref; // from the values: reading the array back would wait for the store
    ++count_;
}

void PageList::addOther(int chapter, int page) {
    const int16_t p = static_cast<int16_t>(page);
    if (count_ == 0 || wd_pageBefore(last_, chapter, p)) {
        insert(count_, chapter, p);
        return;
    }
    const PageRef* at = lowerBound(refs_, refs_ + count_, chapter, p);
    if (samePair(*at, chapter, p)) return; // not at the end: the last one is after the pair
    insert(static_cast<size_t>(at - refs_), chapter, p);
}

void PageList::add(const PageList& other) {
    if (&other == this || other.count_ == 0) return;
    // Mostly a single reference, or references that all follow this list's:
    // added one by one. Otherwise the two are merged in one pass, so that
    // joining long lists stays linear.
    if (other.count_ <= 8) {
        for (const PageRef& r : other)
            add(r.chapter, r.page);
        return;
    }
    if (count_ == 0 || pairBefore(last_, other.refs_[0])) {
        reserve(static_cast<size_t>(count_) + other.count_);
        std::memcpy(refs_ + count_, other.refs_, other.count_ * sizeof(PageRef));
        count_ += other.count_;
        last_ = other.last_;
        return;
    }
    const size_t total = static_cast<size_t>(count_) + other.count_;
    PageRef* merged = total <= UINT32_MAX ? new (std::nothrow) PageRef[total] : nullptr;
    if (!merged) error("PageList::add", ms_memoryError, nullptr);
    const PageRef *a = begin(), *b = other.begin();
    size_t n = 0;
    while (a != end() || b != other.end()) {
        const PageRef& r = b == other.end() || (a != end() && !pairBefore(*b, *a)) ? *a++ : *b++;
        if (n == 0 || pairBefore(merged[n - 1], r)) merged[n++] = r;
    }
    delete[] refs_;
    refs_ = merged;
    count_ = static_cast<uint32_t>(n);
    room_ = static_cast<uint32_t>(total);
    last_ = refs_[n - 1];
}

// ---- Word texts ----

char squiggle[SEPARATORLEN + 1] = {5, ' ', '~', 5, '1', '\0'};

namespace {

unsigned char lower(char c) {
    return dr_lower[static_cast<unsigned char>(c)];
}

bool separatorAt(const char* p, int compared) {
    // The escape byte rarely matches: test it before comparing the rest.
    return *p == squiggle[0] && std::strncmp(p, squiggle, static_cast<size_t>(compared)) == 0;
}

bool containsSeparator(const char* text, int compared) {
    const char escape = squiggle[0]; // a copy the loop can keep in a register
    for (const char* p = text; *p; ++p)
        if (*p == escape && separatorAt(p, compared)) return true;
    return false;
}

// Steps over `n` bytes, stopping at the end of the text.
template <class Char> Char* stepOver(Char* p, int n) {
    for (; n > 0 && *p; --n)
        ++p;
    return p;
}

// Walks the text with its current font, calling `visit(c, font)` for every
// character that is not part of an escape; `visit` returns false to stop.
// Returns true when the walk reached the end of the text.
template <class Visit> bool walkFonts(const char* text, Visit visit) {
    const IndexBuild& b = build();
    char font = STANDARD;
    for (const char* p = text; *p;) {
        if (*p == b.escapeByte) {
            if (p[1] == '\0') return true;
            if (!(b.escapeDoubles && p[1] == b.escapeByte)) font = p[1];
            p += 2;
            continue;
        }
        if (!visit(*p, font)) return false;
        ++p;
    }
    return true;
}

int shownByEscapes(const char* text, char escape) {
    int count = 0;
    for (const char* p = text; *p;) {
        if (*p == escape) {
            if (p[1] == '\0') break;
            if (p[1] == escape) ++count;
            p += 2;
        } else {
            ++count;
            ++p;
        }
    }
    return count;
}

int shownByFontGroups(const char* text) {
    int count = 0;
    for (const char* p = text; *p;) {
        if (*p == '(' && p[1] == 'F') {
            p = stepOver(p, 5);
        } else if (*p == '(') {
            ++count;
            p = stepOver(p, 2);
        } else {
            ++count;
            ++p;
        }
    }
    return count;
}

} // namespace

Word::Word(const char* text, int chapter, int page) : type(WD_NONE), phrase(0), flipto(0) {
    size_t length = std::strlen(text);
    room_ = length + 2; // room for the comma a flip adds
    if (room_ <= SHORTTEXT) {
        room_ = SHORTTEXT;
        word = shortText_;
    } else {
        word = new (std::nothrow) char[room_];
        if (!word) error("Word::Word", ms_memoryError, nullptr);
    }
    std::memcpy(word, text, length + 1);
    phrase = wd_isPhrase(word);
    if (chapter != 0) pages.add(chapter, page);
}

Word::~Word() {
    if (word != shortText_) delete[] word;
}

bool wd_isPhrase(const char* text) {
    return containsSeparator(text, build().separatorMatch);
}

// The same spelling, the most common match, is settled by the first loop
// alone; folding starts at the first byte that differs.
TextMatch wd_matchText(const char* a, const char* b) {
    for (; *a == *b; ++a, ++b)
        if (*a == '\0') return WD_IDENTICAL;
    for (;; ++a, ++b) {
        if (*a == *b) {
            if (*a == '\0') return WD_SAMEFOLDED;
        } else if (*a == '\0' || *b == '\0' || lower(*a) != lower(*b)) {
            return WD_DIFFERENT;
        }
    }
}

bool Word::phrasePrefix(const Word* entry) const {
    const char* a = word;
    const char* b = entry->word;
    while (*a && *b && lower(*a) == lower(*b)) {
        ++a;
        ++b;
    }
    return *b == '\0' || separatorAt(b, build().separatorPrefixMatch);
}

int Word::phraseLength() const {
    int count = 1;
    walkFonts(word, [&](char c, char font) {
        if (c == '~' && font == symbolFont) ++count;
        return true;
    });
    return count;
}

int Word::flipLength() const {
    int count = 1;
    bool ended = walkFonts(word, [&](char c, char font) {
        if (c == '~' && font == symbolFont) ++count;
        return !(c == ',' && font == STANDARD);
    });
    return ended ? 0 : count;
}

int Word::nchar() const {
    const IndexBuild& b = build();
    if (b.shownLength == ShownLength::Escapes) return shownByEscapes(word, b.escapeByte);
    return shownByFontGroups(word);
}

void Word::ensureRoom(size_t bytes) {
    if (bytes <= room_) return;
    char* bigger = new (std::nothrow) char[bytes];
    if (!bigger) error("Word::flip", ms_memoryError, nullptr);
    std::memcpy(bigger, word, std::strlen(word) + 1);
    if (word != shortText_) delete[] word;
    word = bigger;
    room_ = bytes;
}

void Word::flip(int n) {
    if (n <= 0) return;
    const size_t length = std::strlen(word);
    const int compared = build().separatorMatch;
    // The n-th separator from the end; one that would run past the end of the
    // text is not a separator, so the search starts a whole separator back.
    size_t at = 0;
    int found = 0;
    for (long pos = static_cast<long>(length) - SEPARATORLEN; pos >= 0 && found < n; --pos) {
        if (separatorAt(word + pos, compared)) {
            ++found;
            at = static_cast<size_t>(pos);
        }
    }
    if (found < n) return;
    ensureRoom(length + 2);
    // head SEP tail  ->  tail "," SEP head, rearranged in place.
    const size_t tail = length - at - SEPARATORLEN;
    std::rotate(word, word + at + SEPARATORLEN, word + length); // tail head SEP
    std::rotate(word + tail, word + tail + at, word + length);  // tail SEP head
    std::memmove(word + tail + 1, word + tail, length - tail + 1);
    word[tail] = ',';
    std::memcpy(word + tail + 1, squiggle, SEPARATORLEN);
}

void Word::unflip() {
    const IndexBuild& b = build();
    int count = 1;
    char* p = word;
    while (*p && *p != ',') {
        if (separatorAt(p, b.separatorPrefixMatch)) ++count;
        if (*p == b.escapeByte)
            p = stepOver(p, b.escapeDoubles && p[1] == b.escapeByte ? 2 : b.escapeSpan);
        else
            ++p;
    }
    if (*p == '\0') return; // not flipped; a flip recorded earlier stands
    flipto = static_cast<unsigned char>(count & 7);
    const size_t length = std::strlen(word);
    const size_t comma = static_cast<size_t>(p - word);
    if (comma + 1 + SEPARATORLEN > length || !separatorAt(p + 1, b.separatorPrefixMatch)) return;
    // tail "," SEP head  ->  head SEP tail, rearranged in place.
    std::memmove(word + comma, word + comma + 1, length - comma); // tail SEP head
    const size_t shorter = length - 1;
    std::rotate(word, word + comma, word + shorter);                // SEP head tail
    std::rotate(word, word + SEPARATORLEN, word + shorter - comma); // head SEP tail
    std::memcpy(word + shorter - comma - SEPARATORLEN, squiggle, SEPARATORLEN);
}

} // namespace vorlex
