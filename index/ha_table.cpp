#include "index/ha_table.h"

#include "index/cd_driver.h"
#include "index/ms_messages.h"
#include "screen/dr_collate.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace vorlex {

unsigned short cd_hash(const char* text) {
    uint32_t h = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < CD_HASHCHARS && p[i] != 0 && p[i] != '~'; ++i)
        h = cd_hashStep(h, p[i]);
    return cd_hashFinish(h);
}

namespace {

// wd_matchText of two texts of `length` bytes that are not the same.
TextMatch matchFolded(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i] && dr_lower[static_cast<unsigned char>(a[i])] !=
                                dr_lower[static_cast<unsigned char>(b[i])])
            return WD_DIFFERENT;
    return WD_SAMEFOLDED;
}

} // namespace

// wd_matchText of an entry's text and `text` (`length` bytes) whose keys are
// equal: below the saturation their lengths are equal too, and the same
// spelling, by far the most common, is one comparison of known length.
TextMatch HashTable::matchKeyed(const char* entry, const char* text, size_t length) {
    if (length >= KEY_LENGTH_MAX) return wd_matchText(entry, text);
    if (sameBytes(entry, text, length)) return WD_IDENTICAL;
    return matchFolded(entry, text, length);
}

HashTable::HashTable(int size, WordHash hash)
    : size(size > 0 ? size : 1), hash(hash), homeIsHash_(hash == cd_hash && this->size >= WORDTABLESIZE) {
    slots = new (std::nothrow) Word*[this->size]();
    keys_ = new (std::nothrow) uint32_t[this->size]();
    scratch_ = new (std::nothrow) Word*[this->size];
    spellings_ = new (std::nothrow) char[this->size][SPELLINGLEN]();
    if (!slots || !keys_ || !scratch_ || !spellings_)
        error("HashTable::HashTable", ms_memoryError, nullptr);
}

HashTable::~HashTable() {
    for (int i = 0; i < size; ++i)
        delete slots[i];
    delete[] slots;
    delete[] keys_;
    delete[] scratch_;
    delete[] spellings_;
}

// Inlined into each lookup: a call costs as much as the probe itself.
[[gnu::always_inline]] inline int HashTable::probeFrom(int start, const char* text, size_t length,
                                                       TextMatch& match) const {
    const uint32_t key = keyOf(text, length);
    int i = start;
    match = WD_DIFFERENT;
    do {
        const uint32_t k = keys_[i];
        if (k == 0) return i;
        if (k == key && (match = matchKeyed(slots[i]->word, text, length)) != WD_DIFFERENT)
            return i;
        i = next(i);
    } while (i != start);
    return -1;
}

void HashTable::store(int i, Word* entry) {
    slots[i] = entry;
    forgetSpelling(i);
    keys_[i] = keyOf(entry->word, std::strlen(entry->word));
}

namespace {

// Whether `text` has fewer capitals (dr_caps) than `word`, a text equal to
// it but for case: the bytes they share count alike, so only the others
// are weighed, in one pass over both.
bool fewerCapitals(const char* text, const char* word) {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(word);
    int more = 0; // capitals of text beyond those of word
    for (; *a && *b; ++a, ++b)
        if (*a != *b) more += (dr_lower[*a] != *a) - (dr_lower[*b] != *b);
    return more < 0;
}

// Keeps the text with fewer capitals; equal texts have equal lengths, so
// the copy fits. The same spelling, by far the most common, needs no count.
void keepFewerCapitals(Word* entry, const char* text, TextMatch match) {
    if (match != WD_IDENTICAL && fewerCapitals(text, entry->word))
        std::memcpy(entry->word, text, std::strlen(text) + 1);
}

} // namespace

// One pass over both: equal but for case, and how many more capitals `text`
// has where the two differ (keepFewerCapitals). A text that differs in its
// first byte alone, the most common other spelling (a capital at the start
// of a sentence), is weighed at that byte once the rest is found the same.
Word* HashTable::otherSpelling(int slot, const TokenText& token) {
    const char* const text = token.text;
    const size_t length = static_cast<size_t>(token.length);
    Word* entry = slots[slot];
    if (length <= SPELLINGLEN && sameTokenBytes(spellings_[slot], token, length)) return entry;
    const unsigned char* a = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(entry->word);
    const size_t differing = length > 1 && sameBytes(text + 1, entry->word + 1, length - 1) ? 1 : length;
    int more = 0;
    for (size_t i = 0; i < differing; ++i) {
        if (a[i] == b[i]) continue;
        if (dr_lower[a[i]] != dr_lower[b[i]]) return nullptr;
        more += (dr_lower[a[i]] != a[i]) - (dr_lower[b[i]] != b[i]);
    }
    if (more < 0) {
        std::memcpy(entry->word, text, length + 1);
        forgetSpelling(slot);
    } else if (length <= SPELLINGLEN) {
        std::memcpy(spellings_[slot], text, length);
    }
    return entry;
}

void ha_keepSpelling(Word* entry, const char* text) {
    keepFewerCapitals(entry, text, wd_matchText(entry->word, text));
}

namespace {

// A maybe entry takes the type of a word merged into it.
void takeType(Word* entry, unsigned char type) {
    if (entry->maybe()) entry->type = type;
}

} // namespace

Word* HashTable::add(Word* word) {
    if (!word) return nullptr;
    if (word->phrase) word->unflip();
    TextMatch match;
    const int i = probe(word->word, match);
    if (i < 0) error("HashTable::add", ms_tableError, nullptr);
    Word* entry = slots[i];
    if (!entry) {
        store(i, word);
        return word;
    }
    keepFewerCapitals(entry, word->word, match);
    if (match != WD_IDENTICAL) forgetSpelling(i);
    entry->pages.add(word->pages);
    takeType(entry, word->type);
    delete word;
    return entry;
}

Word* HashTable::addText(const char* text, int chapter, int page, unsigned char type,
                         bool& stored) {
    return addTextProbed(TokenText{text, static_cast<int>(std::strlen(text))}, chapter, page, type,
                         stored);
}

Word* HashTable::addTextProbed(const TokenText& token, int chapter, int page, unsigned char type,
                               bool& stored) {
    TextMatch match;
    const int i = probeFrom(homeOf(token), token.text, size_t(token.length), match);
    if (i < 0) error("HashTable::add", ms_tableError, nullptr);
    Word* entry = slots[i];
    stored = !entry;
    if (stored) {
        entry = new (std::nothrow) Word(token.text, chapter, page);
        if (!entry) error("HashTable::add", ms_memoryError, nullptr);
        entry->type = type & 3;
        store(i, entry);
        return entry;
    }
    keepFewerCapitals(entry, token.text, match);
    if (match != WD_IDENTICAL) forgetSpelling(i);
    if (chapter != 0) entry->pages.add(chapter, page);
    takeType(entry, type);
    return entry;
}

Word* HashTable::find(const Word* word) const {
    TextMatch match;
    const int i = probe(word->word, match);
    return i < 0 ? nullptr : slots[i];
}

Word* HashTable::findText(const TokenText& token) const {
    TextMatch match;
    const int i = probeFrom(homeOf(token), token.text, size_t(token.length), match);
    return i < 0 ? nullptr : slots[i];
}

bool HashTable::hasRoomFor(const Word* word) const {
    TextMatch match;
    return probe(word->word, match) >= 0;
}

Word* HashTable::findphrase(const Word* word) const {
    const int start = home(word->word);
    int i = start;
    do {
        if (!slots[i]) return nullptr;
        if (word->phrasePrefix(slots[i])) return slots[i];
        i = next(i);
    } while (i != start);
    return nullptr;
}

void HashTable::sort(WordCompare compare) {
    int n = 0;
    for (int i = 0; i < size; ++i) {
        if (!slots[i]) continue;
        if (i > n) {
            slots[n] = slots[i];
            slots[i] = nullptr;
        }
        ++n;
    }
    // Bottom-up merge sort: stable, and every step only chooses between two
    // runs, so no order `compare` gives can make it loop or leave its runs.
    Word** from = slots;
    Word** to = scratch_;
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            int mid = lo + width < n ? lo + width : n;
            int hi = lo + 2 * width < n ? lo + 2 * width : n;
            int a = lo, b = mid, k = lo;
            while (a < mid && b < hi) {
                const Word* left = from[a];
                const Word* right = from[b];
                to[k++] = compare(&left, &right) <= 0 ? from[a++] : from[b++];
            }
            while (a < mid)
                to[k++] = from[a++];
            while (b < hi)
                to[k++] = from[b++];
        }
        Word** swap = from;
        from = to;
        to = swap;
    }
    if (from != slots) std::memcpy(slots, from, static_cast<size_t>(n) * sizeof(Word*));
    for (int i = 0; i < size; ++i) {
        keys_[i] = slots[i] ? keyOf(slots[i]->word, std::strlen(slots[i]->word)) : 0;
        forgetSpelling(i);
    }
}

} // namespace vorlex
