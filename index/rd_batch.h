// Tokens cut ahead of the collection. A scanner of a text without boxes (a
// structured paragraph read from its bytes, a stretch of a line-format
// document) cuts its index words into a TokenBatch, with everything its
// readToken told of each: length, start page, escape byte, hash. The
// collection reads them back through a TokenReplay, batch after batch, as
// it would have read them from the scanner: in the same order, the same
// words on the same pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "index/rd_scan.h"

namespace vorlex {

// An allocator whose elements are left as they come when a vector grows:
// a batch reads only what it wrote.
template <class T> struct UninitAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U> UninitAllocator(const UninitAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class TokenBatch {
  public:
    // Empties the batch; the pages of the tokens it takes next count from
    // the scanner's page now.
    template <class Scanner> void begin(const Scanner& doc) {
        used_ = 0;
        firstPage_ = doc.page;
        endPage_ = doc.page;
    }
    // Cuts index words from `doc` until its text ends (false) or the batch
    // holds at least `room` bytes (true): its quick words a run at a time,
    // each other word as readToken gives it.
    template <class Scanner> bool fill(Scanner& doc, size_t room) {
        room_ = room;
        for (;;) {
            doc.quickWords(*this);
            endPage_ = doc.page;
            if (full()) return true;
            char* text = slot();
            int16_t start;
            bool marked;
            const int length = doc.readToken(text, start, marked);
            endPage_ = doc.page;
            if (length == 0) return false;
            commit(length, marked, start, doc.tokenHash(text));
        }
    }

    // What a scanner's quickWords cuts into: room for a token's text, and
    // the record of a word cut there.
    bool full() const { return used_ >= room_; }
    char* slot() {
        reserve(used_ + HEADER + RD_BUFLEN);
        return reinterpret_cast<char*>(bytes_.data() + used_ + HEADER);
    }
    void commit(int length, bool marked, int16_t start, int hash) {
        unsigned char* const base = bytes_.data();
        const auto delta = static_cast<uint16_t>(start - firstPage_);
        used_ = static_cast<size_t>(record(base + used_, length, marked, delta, hash) - base);
    }
    size_t size() const { return used_; }
    // Room for every word cut from the next `input` bytes of a text, and
    // the slot after them: slot() then takes no more storage.
    void roomFor(size_t input) {
        reserve(used_ + (input / 2 + 1) * (HEADER + 1) + input + HEADER + RD_BUFLEN);
    }

    // The same for a scanner's own loop, held in its locals, so that neither
    // the storage nor the fill's room is read per word: the records of the
    // words cut from the next `input` bytes of a text (and of one token
    // more) are written at a cursor, which the batch takes back.
    class Cursor {
      public:
        bool full() const { return at_ >= full_; }
        char* slot() const { return reinterpret_cast<char*>(at_ + HEADER); }
        void commit(int length, bool marked, int16_t start, int hash) {
            at_ = record(at_, length, marked, static_cast<uint16_t>(start - firstPage_), hash);
        }

      private:
        friend class TokenBatch;
        Cursor(unsigned char* at, unsigned char* full, int16_t firstPage)
            : at_(at), full_(full), firstPage_(firstPage) {}
        unsigned char* at_;
        unsigned char* full_; // where the batch holds its room, or the storage's end
        int16_t firstPage_;
    };
    Cursor cursor(size_t input) {
        roomFor(input);
        unsigned char* const at = bytes_.data() + used_;
        const size_t left = room_ > used_ ? room_ - used_ : 0;
        const size_t stored = bytes_.size() - used_;
        return Cursor(at, at + (left < stored ? left : stored), firstPage_);
    }
    void take(const Cursor& cursor) { used_ = static_cast<size_t>(cursor.at_ - bytes_.data()); }

  private:
    friend class TokenReplay;
    // A record: length, escape byte, start page from the first page (two
    // bytes), hash (two bytes, all ones for none), the text and its
    // terminator.
    static constexpr size_t HEADER = 6;

    // Writes the record of a word whose text stands in its slot at r;
    // where the next record goes.
    static unsigned char* record(unsigned char* r, int length, bool marked, uint16_t delta,
                                 int hash) {
        r[0] = static_cast<unsigned char>(length);
        r[1] = marked ? 1 : 0;
        r[2] = static_cast<unsigned char>(delta);
        r[3] = static_cast<unsigned char>(delta >> 8);
        r[4] = static_cast<unsigned char>(hash);
        r[5] = static_cast<unsigned char>(hash >> 8);
        return r + HEADER + static_cast<size_t>(length) + 1;
    }
    void reserve(size_t bytes) {
        if (bytes > bytes_.size()) bytes_.resize(bytes < 2 * bytes_.size() ? 2 * bytes_.size() : bytes);
    }

    std::vector<unsigned char, UninitAllocator<unsigned char>> bytes_;
    size_t used_ = 0;
    size_t room_ = 0; // of the fill going on
    int16_t firstPage_ = 0;
    int16_t endPage_ = 0; // the scanner's page once the batch was cut
};

// Where a replay finds its batches, in order.
class BatchSource {
  public:
    // The next batch, or null at the end of the text.
    virtual const TokenBatch* next() = 0;

  protected:
    ~BatchSource() = default;
};

// A source of one batch.
class OneBatch final : public BatchSource {
  public:
    explicit OneBatch(const TokenBatch& batch) : batch_(&batch) {}
    const TokenBatch* next() override {
        const TokenBatch* b = batch_;
        batch_ = nullptr;
        return b;
    }

  private:
    const TokenBatch* batch_;
};

// The collection's view of batches: what the scanner's word-level reads
// gave (rd_scan.h), but for boxes, which a batched text holds none of.
class TokenReplay {
  public:
    // The tokens' pages are read `shift` pages on from those recorded (a
    // text cut from page 0 for one that starts on page `shift`).
    TokenReplay(BatchSource& source, int chapterNumber, int16_t firstPage, int16_t shift = 0)
        : chapter(chapterNumber), page(firstPage), source_(source), shift_(shift) {}

    int chapter;
    int16_t page; // the scanner's page: once the text ended, where it ended

    int readToken(char* token, int16_t& start, bool& marked) {
        int length;
        const char* text = nextText(start, marked, length);
        if (text) std::memcpy(token, text, static_cast<size_t>(length) + 1);
        return text ? length : 0;
    }
    // The same without the copy: the token's text where the batch keeps it,
    // valid until the next read; null at the end.
    const char* nextText(int16_t& start, bool& marked, int& length) {
        if (at_ == end_ && !nextBatch()) return nullptr;
        const unsigned char* r = at_;
        length = r[0];
        marked = r[1] != 0;
        start = static_cast<int16_t>(base_ + (r[2] | r[3] << 8));
        hash_ = static_cast<int16_t>(r[4] | r[5] << 8);
        at_ = r + TokenBatch::HEADER + length + 1;
        return reinterpret_cast<const char*>(r + TokenBatch::HEADER);
    }
    // The tokens of the batch being read, handed in turn to
    // take(text, length, marked, start, hash), which answers whether it took
    // the token and whether to go on: a token it did not take is read next.
    enum class Taken { No, Yes, YesAndStop };
    template <class Take> void takeWhile(Take take) {
        const unsigned char* r = at_;
        const unsigned char* const end = end_;
        const int16_t base = base_;
        while (r != end) {
            const int length = r[0];
            const Taken t = take(reinterpret_cast<const char*>(r + TokenBatch::HEADER), length,
                                 r[1] != 0, static_cast<int16_t>(base + (r[2] | r[3] << 8)),
                                 static_cast<int16_t>(r[4] | r[5] << 8));
            if (t == Taken::No) break;
            r += TokenBatch::HEADER + length + 1;
            if (t == Taken::YesAndStop) break;
        }
        at_ = r;
    }
    int tokenHash(const char*) const { return hash_; }
    Word* read(); // Document::read

    bool atBox() const { return false; }
    bool holdsBox() const { return false; }
    int eachCell(CellScan&) { return 1; }
    void eat() {}

  private:
    bool nextBatch();

    BatchSource& source_;
    int16_t shift_;
    const unsigned char* at_ = nullptr;
    const unsigned char* end_ = nullptr;
    int16_t base_ = 0;
    int hash_ = -1;
};

} // namespace vorlex
