// Index entries: the words and phrases of an index with their classification
// and page references, the encoding of their texts, and the page-number texts
// the user writes ("12", "3-12", "iv-12").
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlex {

// The form of page numbers, decided from the user's first page number.
enum ChapterStyle : int {
    CS_BAD = -1,   // not a page number
    CS_PLAIN = 0,  // "12": the page alone
    CS_ARABIC = 1, // "3-12": chapter-page, arabic chapter
    CS_ROMAN = 2,  // "iv-12": chapter-page, upper-case roman chapter
};

// Size of a page-number text buffer, terminating zero included.
constexpr int PAGENUMSIZE = 20;

// The form of a page-number text; CS_BAD unless the whole text is one of the
// three forms (no blanks, signs or other characters anywhere).
ChapterStyle wd_style(const char* text);

// Chapter of a page-number text; 0 when it has no "-". Chapters beyond 255 are
// kept as they are.
int wd_chapter(const char* text);

// Page of a page-number text: the number after the first "-", or at the start
// when there is none, as a 32-bit long conversion reads it, wrapped to 16 bits.
int wd_page(const char* text);

// Upper-case roman text of a chapter number (X, V and I only), in a static
// buffer that the next call overwrites. Exact up to 163; longer texts are cut
// to the buffer.
const char* wd_roman(int chapter);

// Value of the roman letters (X, V, I, either case) at the start of `text`.
int wd_romanValue(const char* text);

constexpr int MAXWORDLEN = 40;  // characters of one word
constexpr int MAXPHRASELEN = 6; // words of one phrase

// Classification of an entry.
enum WordType : unsigned char {
    WD_NONE = 0,    // boring-word dictionary; never asked about, never written
    WD_BORING = 1,  // written to the boring section, without pages
    WD_MAYBE = 2,   // written with its pages, asked about again next run
    WD_INCLUDE = 3, // indexed with its pages
};

// Bytes of the phrase separator `squiggle`.
constexpr int SEPARATORLEN = 5;

// The phrase separator: the symbol font's tilde as an in-text font switch,
// escape byte, font byte, "~", escape byte, "1". The escape bytes follow the
// build in force (setBuild); the font byte is a blank until the driver sets
// it to `symbolFont`.
extern char squiggle[SEPARATORLEN + 1];

class Word;

// Where an entry is written: an index document of one format. The entry's
// text, what stands between it and its pages, and its end are the format's;
// the page list itself is common, only its line breaks differ.
class EntryOutput {
  public:
    // Each returns false when a write failed.
    virtual bool write(const char* text, size_t n) = 0;
    virtual bool text(const Word& word) = 0;
    virtual bool beforePages(const Word& word, int column) = 0;
    virtual bool endEntry() = 0;

    const char* lineBreak = ""; // where a page list goes on in the next line
    const char* listEnd = "";   // after the last page reference

  protected:
    ~EntryOutput() = default;
};

// One page reference. The lists hold most of a run's memory: the references
// lie packed, six bytes each.
struct [[gnu::packed, gnu::aligned(2)]] PageRef {
    int chapter;  // 1 and up; kept whole beyond 255
    int16_t page; // wraps to 16 bits
};
static_assert(sizeof(PageRef) == 6);

// Whether reference r comes before the page `page` of chapter `chapter`.
inline bool wd_pageBefore(const PageRef& r, int chapter, int page) {
    return r.chapter < chapter || (r.chapter == chapter && r.page < page);
}

// The pages of an entry: (chapter, page) pairs, ascending, each at most once.
// They are kept side by side in one array: pages arrive in reading order, so
// nearly every reference is appended at the end, and writing the list reads
// it front to back.
class PageList {
  public:
    PageList() = default;
    ~PageList();
    PageList(const PageList&) = delete;
    PageList& operator=(const PageList&) = delete;

    void add(int chapter, int page) {
        // A word met again on the page it was last met on, by far the most
        // common add, and one met on a later page while the list has room,
        // are decided here.
        const int16_t p = static_cast<int16_t>(page);
        if (count_ != 0) {
            if (last_.chapter == chapter && last_.page == p) return;
            if (wd_pageBefore(last_, chapter, p) && count_ < room_) {
                last_ = PageRef{chapter, p};
                refs_[count_++] = last_;
                return;
            }
        }
        addOther(chapter, page);
    }
    void add(const PageList& other);
    // Writes the list into an index document from `column`, breaking the
    // line before a reference that would end past `margin`. 1, or 0 when a
    // write failed.
    int printto(EntryOutput& file, int column, int margin, int style) const;

    const PageRef* begin() const { return refs_; }
    const PageRef* end() const { return refs_ + count_; }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

  private:
    // Room for at least `count` references, keeping those held.
    void reserve(size_t count);
    void insert(size_t at, int chapter, int16_t page);
    void addOther(int chapter, int page);

    PageRef* refs_ = nullptr;
    uint32_t count_ = 0;
    uint32_t room_ = 0;
    // A copy of the last reference, valid when count_ > 0: a word met again
    // on the page it was last met on, by far the most common add, is then
    // decided from the entry itself without reading the array.
    PageRef last_{0, 0};
};

// Whether a text holds the phrase separator (what `Word::phrase` records).
bool wd_isPhrase(const char* text);

// How two texts compare once every character is mapped through dr_lower.
enum TextMatch : int { WD_DIFFERENT = 0, WD_SAMEFOLDED = 1, WD_IDENTICAL = 2 };
TextMatch wd_matchText(const char* a, const char* b);
// Equal texts once every character is mapped through dr_lower.
inline bool wd_sameText(const char* a, const char* b) {
    return wd_matchText(a, b) != WD_DIFFERENT;
}

// One candidate index entry: a word or a phrase of up to six words.
class Word {
  public:
    // Copies `text`; the page list starts with (chapter, page) unless chapter
    // is 0. Type WD_NONE, not flipped.
    Word(const char* text, int chapter, int page);
    ~Word();
    Word(const Word&) = delete;
    Word& operator=(const Word&) = delete;

    // Equal texts (wd_sameText).
    bool operator==(const Word& other) const { return wd_sameText(word, other.word); }

    // The table's phrase test, with this word as the phrase searched for:
    // true when `entry` agrees with it (through dr_lower) up to where this
    // text ends or they differ, and continues there with the separator or
    // ends.
    bool phrasePrefix(const Word* entry) const;

    bool interest() const { return type == WD_INCLUDE; }
    bool boring() const { return type == WD_BORING; }
    bool maybe() const { return type == WD_MAYBE; }

    int phraseLength() const; // words: 1 plus the separators
    int flipLength() const;   // words in front of a flipped phrase's comma, else 0
    int nchar() const;        // characters the text shows when printed

    // Moves the last n words to the front: "a~b~c" by 1 gives "c,~a~b".
    // No change for n <= 0 or fewer than n separators.
    void flip(int n);
    // Back to natural order; `flipto` records how many words had been moved.
    // A text without a comma keeps its `flipto`.
    void unflip();

    // Writes the entry's text (and, unless it is boring, its pages) into an
    // index document's entry. 1, or 0 when a write failed.
    int printto(EntryOutput& file, int column, int margin, int style) const;

    char* word; // the text, owned: shortText when it fits there
    // Bytes that can be read from `word` on whatever its length: a text of
    // its own storage is longer.
    static constexpr size_t READABLE = 24;

  private:
    // Room for the text of most words inside the entry itself, beside the
    // pointer to it: a table lookup then reads the text from the entry's
    // own cache line instead of from a block of its own.
    static constexpr size_t SHORTTEXT = READABLE;
    char shortText_[SHORTTEXT];

  public:
    unsigned char type : 2;   // WordType
    unsigned char phrase : 1; // the text holds the separator
    unsigned char flipto : 3; // words moved to the front by the last flip
    PageList pages;

  private:
    void ensureRoom(size_t bytes);

    size_t room_; // bytes of storage for `word`
};

} // namespace vorlex
