// The word table: the one store of a run's words and phrases, an open
// addressing array of entries with linear probing. Equality folds case through
// the collation's lower-case map, so Index and index are one entry.
#pragma once

#include "index/wd_entry.h"
#include "screen/dr_collate.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlex {

// Slots of the index generator's word table, and so the most distinct words
// and phrases of one run.
constexpr int WORDTABLESIZE = 5000;

using WordHash = unsigned short (*)(const char* text);
using WordCompare = int (*)(const Word* const* a, const Word* const* b);

// The word table's hash: the first 25 characters of the text, up to its first
// "~", mapped through dr_lower; every phrase that begins with the same word
// therefore has the same home slot.
unsigned short cd_hash(const char* text);

// cd_hash built a character at a time, for a scanner that sees the text's
// characters as it copies them: fold in the first CD_HASHCHARS characters
// before the first "~" or the end, then finish.
constexpr int CD_HASHCHARS = 25;
inline uint32_t cd_hashStep(uint32_t h, unsigned char c) {
    return dr_lower[c] + h * 97u;
}
inline unsigned short cd_hashFinish(uint32_t h) {
    return static_cast<unsigned short>(static_cast<uint16_t>(h) % WORDTABLESIZE);
}

// A plain word as the scanner cut it: its text, its length, and its cd_hash
// when the scanner computed it (else -1). `padded`: sixteen bytes can be
// read from `text` on, whatever its length (as from a token buffer of
// RD_BUFLEN bytes, or a batch), so that a short text is compared in one step.
struct TokenText {
    const char* text;
    int length;
    int hash = -1;
    bool padded = false;
};

// Merging `text` into the equal `entry` keeps the spelling with fewer
// capitals, as the table does.
void ha_keepSpelling(Word* entry, const char* text);

class HashTable {
  public:
    // `hash` must give values below `size`.
    HashTable(int size, WordHash hash);
    ~HashTable(); // frees every entry
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    // Stores `word`, a phrase in its natural order, or merges it into the
    // equal entry and destroys it: the spelling with fewer capitals stays,
    // pages are merged, a maybe entry takes the new type. Returns the entry
    // that stands for the word; null for a null word.
    Word* add(Word* word);

    // What add(new Word(text, chapter, page)) of type `type` does, for a
    // text that is not a phrase; a text already in the table is merged
    // without making a Word. Returns the entry and whether it is new.
    Word* addText(const char* text, int chapter, int page, unsigned char type, bool& stored);
    // The same for a token whose length, and maybe cd_hash, the scanner
    // knows; a table with another hash computes its own.
    Word* addText(const TokenText& token, int chapter, int page, unsigned char type, bool& stored) {
        // A known word, by far the most common add, is merged here: the
        // same spelling, pages and type as below.
        if (Word* entry = knownEntry(token)) {
            stored = false;
            if (chapter != 0) entry->pages.add(chapter, page);
            // A maybe entry that takes type maybe stays as it is: the
            // automatic reviewer's adds, inlined, need not read the type.
            if (type != WD_MAYBE && entry->maybe()) entry->type = type;
            return entry;
        }
        return addTextProbed(token, chapter, page, type, stored);
    }

    // The entry equal to `word`, or null. Does not allocate.
    Word* find(const Word* word) const;
    // The entry equal to `token`'s text, or null.
    Word* findText(const TokenText& token) const;
    // Whether add(word) finds the entry it merges into or a free slot (a
    // phrase in its natural order).
    bool hasRoomFor(const Word* word) const;

    // The first entry in probe order that `word` is a phrase prefix of
    // (Word::phrasePrefix), or null. Does not allocate.
    Word* findphrase(const Word* word) const;

    // Moves the entries to the front and sorts them with `compare`, keeping
    // the slot order of entries it finds equal. Terminates and stays in
    // bounds for any `compare`. Afterwards add, find and findphrase no longer
    // apply.
    void sort(WordCompare compare);

    // Calls fn(entry) in slot order for every entry (type 0) or for the
    // entries of one type (1 to 3).
    template <class Fn> void apply(Fn fn, unsigned char type) {
        for (int i = 0; i < size; ++i)
            if (slots[i] && (type == 0 || slots[i]->type == type)) fn(slots[i]);
    }

    int slotCount() const { return size; }
    Word* slot(int i) const { return i >= 0 && i < size ? slots[i] : nullptr; }

  private:
    static constexpr uint32_t KEY_LENGTH_MAX = 0x7FFF;

    // What every text equal to `text` (wd_matchText) has in common: its
    // length (saturated) and its first and last bytes as dr_lower folds
    // them. Never 0, the key of an empty slot. The collation is fixed before
    // a table is filled, as the home slots themselves require.
    static uint32_t keyOf(const char* text, size_t length) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        const uint32_t first = dr_lower[p[0]];
        const uint32_t last = dr_lower[p[length ? length - 1 : 0]];
        const uint32_t n = length < KEY_LENGTH_MAX ? static_cast<uint32_t>(length) : KEY_LENGTH_MAX;
        return 0x80000000u | n << 16 | first << 8 | last;
    }
    // Whether the n bytes at a and b are the same, compared a word at a
    // time; the last word overlaps the one before rather than read past
    // either end.
    [[gnu::always_inline]] static bool sameBytes(const char* a, const char* b, size_t n) {
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8)
                if (load8(a + i) != load8(b + i)) return false;
            return load8(a + n - 8) == load8(b + n - 8);
        }
        if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
        if (n >= 2) return load2(a) == load2(b) && a[n - 1] == b[n - 1];
        return n == 0 || a[0] == b[0];
    }
    // sameBytes of an entry's text (or a noted spelling) and a token's: the
    // common word, shorter than sixteen bytes, in one comparison that does
    // not branch on its length, as both have sixteen bytes readable (a
    // Word's text has Word::READABLE).
    [[gnu::always_inline]] static bool sameTokenBytes(const char* entry, const TokenText& token,
                                                      size_t n) {
#if defined(__SSE2__)
        static_assert(Word::READABLE >= 16 && SPELLINGLEN >= 16);
        if (token.padded && n < 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(token.text));
            const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
            const unsigned wanted = (1u << n) - 1;
            return (same & wanted) == wanted;
        }
#endif
        return sameBytes(entry, token.text, n);
    }
    static uint64_t load8(const char* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static uint32_t load4(const char* p) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static uint16_t load2(const char* p) {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    // The entry the probe for `token` meets first among those of its key,
    // when it is equal to the token, with the spelling add keeps; else
    // null. The probe would stop there, since entries of other keys hold
    // other texts.
    Word* knownEntry(const TokenText& token) {
        const size_t length = static_cast<size_t>(token.length);
        if (length >= KEY_LENGTH_MAX) return nullptr;
        const uint32_t key = keyOf(token.text, length);
        int i = homeOf(token);
        for (int left = size; left > 0; --left, i = next(i)) {
            const uint32_t k = keys_[i];
            if (k == 0) return nullptr;
            if (k != key) continue;
            Word* entry = slots[i];
            return sameTokenBytes(entry->word, token, length) ? entry : otherSpelling(i, token);
        }
        return nullptr;
    }
    // `entry` when `text` (of the same length) equals it but for case, its
    // spelling kept as add keeps it; else null.
    // The spelling noted for slot i tells it at once; another one that
    // leaves the entry as it is is noted.
    Word* otherSpelling(int i, const TokenText& token);
    // Forgets the spelling noted for slot i: its entry's text changed.
    void forgetSpelling(int i) { std::memset(spellings_[i], 0, SPELLINGLEN); }
    Word* addTextProbed(const TokenText& token, int chapter, int page, unsigned char type,
                        bool& stored);
    static TextMatch matchKeyed(const char* entry, const char* text, size_t length);

    // The slot of the entry equal to `text`, else the empty slot where it
    // belongs; -1 when the table is full without it. `match` tells how an
    // entry found compares.
    int probe(const char* text, TextMatch& match) const {
        return probeFrom(home(text), text, std::strlen(text), match);
    }
    int probeFrom(int start, const char* text, size_t length, TextMatch& match) const;
    // Where probing for the token starts.
    int homeOf(const TokenText& token) const {
        return token.hash >= 0 && homeIsHash_ ? token.hash : home(token.text);
    }
    void store(int i, Word* entry);
    int home(const char* text) const { return fold(hash(text)); } // the slot probing starts from
    // A hash already below the size (as the table's own hash gives) needs
    // no division: it costs as much as the rest of a lookup.
    int fold(int h) const { return h < size ? h : h % size; }
    int next(int i) const { return i + 1 < size ? i + 1 : 0; }

    Word** slots;
    // Beside each slot, a summary of its entry's text (ha_key; 0 for an
    // empty slot): equal texts have equal keys, so a probe passes most
    // other entries without reading them.
    uint32_t* keys_;
    int size;
    WordHash hash;
    // The table hashes with cd_hash, whose values all lie below its size:
    // a scanner's cd_hash is the home slot as it is.
    bool homeIsHash_;
    Word** scratch_; // merge space for sort, allocated with the table
    // Beside each slot, the last other spelling of its entry's text met
    // through knownEntry that left the entry as it is (equal but for case,
    // with no fewer capitals), when it has at most SPELLINGLEN bytes; else
    // zeros. A case variant is mostly met again as it was, in capitals
    // all along or at the start of a sentence, and is then known without
    // weighing its capitals anew. An entry's text only ever changes to one
    // with fewer capitals, which keeps a noted spelling true; still, every
    // member that changes an entry's text forgets it, and nothing outside
    // the table changes one before sort.
    static constexpr size_t SPELLINGLEN = 16;
    char (*spellings_)[SPELLINGLEN];
};

} // namespace vorlex
