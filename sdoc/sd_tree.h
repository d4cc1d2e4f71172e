// The in-memory tree of a structured (format 4) document, one paragraph or
// block at a time.
//
// Everything lives in reference-counted `Buffer`s reached through `BufRef`s:
// retained text (attributes, layout groups, unknown groups) stays bytes that
// are written back unchanged; the text of a paragraph or box cell is a
// `TextRun` of elements; the cells of a box and the paragraphs of a block
// are fixed arrays. Boxes, notes and groups embedded in a run are shared
// through counts, never copied deeply.
//
// Lengths and positions are `size_t`; storage grows geometrically. When
// storage cannot be had the library prints "Out of memory error!", a bell
// and a line feed, and hands over to the fatal path the program installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

// Element codes of a text run. A byte above SD_MAXCODE is a character,
// followed by its font byte; `sd_type` reports such elements as TX_CHAR.
enum : int {
    TX_END = 0,
    TX_CHAR = 1,
    TX_BOX = 2,
    TX_BLOCK = 3,
    TX_S = 4,
    TX_UH = 5,
    TX_LH = 6,
    TX_C = 7,
    TX_E = 8,
    TX_MCELL = 9,
    TX_GROUP = 10,
};
constexpr int SD_MAXCODE = 10;

// Hands the library's only message to the program's fatal path, which
// prints it (pl_outOfMemory, platform/pl_memory.h).
[[noreturn]] void sd_outOfMemory();

// A reference-counted byte array. A growable buffer always keeps a NUL after
// its `length` bytes, so retained text can be searched as a C string
// (`text()`) while `content()` gives every byte, NULs included.
class Buffer {
  public:
    Buffer() = default;
    virtual ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Byte operations; all do nothing on a fixed array.
    void append(int c) {
        // Only a growable buffer has storage: room for the byte is the
        // common case, handled inline.
        if (data_ && length_ < capacity_) {
            data_[length_++] = static_cast<unsigned char>(c);
            data_[length_] = 0;
            return;
        }
        appendGrowing(c);
    }
    void append(const void* bytes, size_t n);
    void append(std::string_view s) { append(s.data(), s.size()); }
    // Inserts n bytes at pos; a pos beyond the end appends.
    void insert(size_t pos, const void* bytes, size_t n);
    // Removes up to n bytes at pos (pos limited to the end).
    void remove(size_t pos, size_t n);
    // Sets the capacity to exactly n bytes, keeping what fits.
    void grow(size_t n);
    // Gives the buffer storage if it has none: retained text that was read
    // but is empty still "has storage".
    void terminate();

    bool fixed() const { return fixed_; }
    bool hasStorage() const { return fixed_ ? attached_ : data_ != nullptr; }
    size_t length() const { return length_; }
    size_t capacity() const { return capacity_; }
    long refs() const { return refs_; }
    const unsigned char* data() const { return data_; }
    unsigned char* data() { return data_; }
    // The byte at pos, or 0 at and beyond the end.
    unsigned char at(size_t pos) const { return pos < length_ ? data_[pos] : 0; }
    // NUL-terminated text; "" without storage.
    const char* text() const;
    std::string_view content() const;

  protected:
    // Marks this buffer as a fixed array of records (no byte storage).
    void makeFixed() { fixed_ = true; }
    void markAttached() { attached_ = true; }
    // Room for n more bytes of a growable buffer, counted as appended: the
    // caller writes them.
    unsigned char* extendBy(size_t n);
    // Two bytes at once, the common case inline as for append.
    void append2(int a, int b) {
        if (data_ && length_ + 2 <= capacity_) {
            data_[length_] = static_cast<unsigned char>(a);
            data_[length_ + 1] = static_cast<unsigned char>(b);
            length_ += 2;
            data_[length_] = 0;
            return;
        }
        append(a);
        append(b);
    }

  private:
    friend class BufRef;
    void appendGrowing(int c);
    void reserveFor(size_t needed);
    void reallocate(size_t cap);

    long refs_ = 1;
    bool fixed_ = false;
    bool attached_ = false;
    size_t capacity_ = 0;
    size_t length_ = 0;
    unsigned char* data_ = nullptr;
};

// A counted reference to a Buffer (or a derived class); empty or pointing.
// Copying counts; the last release destroys the buffer.
class BufRef {
  public:
    BufRef() = default;
    ~BufRef() { release(); }
    BufRef(const BufRef& other) : p_(other.p_) { retain(); }
    BufRef(BufRef&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    BufRef& operator=(const BufRef& other) {
        copy(other);
        return *this;
    }
    BufRef& operator=(BufRef&& other) noexcept;

    // Takes over a newly created buffer (which already counts one).
    void assign(Buffer* fresh);
    // Shares what `other` holds.
    void copy(const BufRef& other);
    void release();

    Buffer* get() const { return p_; }
    Buffer* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool hasStorage() const { return p_ && p_->hasStorage(); }
    template <class T> T* as() const { return dynamic_cast<T*>(p_); }

  private:
    void retain() {
        if (p_) ++p_->refs_;
    }
    Buffer* p_ = nullptr;
};

// A new empty buffer of class T with one reference, stored in `ref`.
template <class T> T* sd_create(BufRef& ref);

struct Paragraph {
    BufRef head; // retained text between the PAR tag and the run
    BufRef tail; // retained text after the run; no storage when there was none
    BufRef run;  // the TextRun
};

struct Block {
    BufRef pars; // ParArray
    int npars = 0;
    BufRef extra; // PAR groups beyond `npars`, verbatim; written after the counted ones
    // Groups other than NPARS and PAR, and the text between groups (line
    // feeds aside), verbatim, in the order read; written after the paragraphs.
    BufRef other;
    // In a note: everything the N group holds besides its first BLOCK group
    // (later blocks, other groups, text; line feeds aside), verbatim, in the
    // order read; written after the block, inside the note.
    BufRef around;
};

struct Box {
    BufRef head;  // every group except the cells, retained (DIM normalised)
    BufRef cells; // CellArray, row by row
    int ncells = 0;
    int ncols = 0;
    BufRef extra; // T groups beyond ncells, verbatim; written after the counted ones
    // T groups before the first DIM group, verbatim; written before the head,
    // where they read back as the same (no cell has room before the DIM).
    BufRef early;
};

struct Mcell {
    int ch = 0;
    int count = 0;
};

// The records of a box's cells or a block's paragraphs. Slots are declared
// by `attach`; storage grows only as records are filled, so a large declared
// size costs nothing until used.
template <class T> class SlotArray : public Buffer {
  public:
    SlotArray() { makeFixed(); }
    ~SlotArray() override {
        while (!items_.empty())
            items_.pop_back();
    }
    // Declares `slots` records; records already stored stay (those beyond
    // the new count are released).
    void attach(size_t slots) {
        markAttached();
        slots_ = slots;
        while (items_.size() > slots_)
            items_.pop_back();
    }
    size_t slots() const { return slots_; }
    // Slots from this one on were never filled (those below may be empty
    // too), so walks can follow the document rather than its declared size.
    size_t filled() const { return items_.size(); }
    // The writable record i (i < slots()).
    T& slot(size_t i) {
        try {
            if (i >= items_.size()) items_.resize(i + 1);
        } catch (const std::bad_alloc&) {
            sd_outOfMemory();
        } catch (const std::length_error&) {
            sd_outOfMemory();
        }
        return items_[i];
    }

  protected:
    // Record i; `none` for one never filled or out of range.
    const T& at(size_t i, const T& none) const { return i < items_.size() ? items_[i] : none; }

  private:
    size_t slots_ = 0;
    std::vector<T> items_;
};

// The cells of a box, row by row.
class CellArray : public SlotArray<BufRef> {
  public:
    // The cell reference i; empty for a cell never filled or out of range.
    const BufRef& cell(size_t i) const;
};

// The paragraphs of a block.
class ParArray : public SlotArray<Paragraph> {
  public:
    const Paragraph& par(size_t i) const;
};

// A side table of a run: a deque, so that records never move as more are
// added, made only with its first record (most runs hold none, and an
// empty deque still allocates).
template <class T> class SideTable {
  public:
    using iterator = typename std::deque<T>::iterator;
    size_t size() const { return items_ ? items_->size() : 0; }
    const T* at(size_t i) const { return i < size() ? &(*items_)[i] : nullptr; }
    void push(const T& value) {
        try {
            if (!items_) items_ = std::make_unique<std::deque<T>>();
            items_->push_back(value);
        } catch (const std::bad_alloc&) {
            sd_outOfMemory();
        }
    }
    // Value-initialised iterators compare equal: an empty range without a deque.
    iterator begin() { return items_ ? items_->begin() : iterator(); }
    iterator end() { return items_ ? items_->end() : iterator(); }

  private:
    std::unique_ptr<std::deque<T>> items_;
};

// A run of elements ending with TX_END. Boxes, notes and groups are held in
// side tables of the run and addressed from their element by a 4-byte index,
// so a run's bytes never hold a pointer: editing the bytes can lose an
// element but never leak or corrupt one.
class TextRun : public Buffer {
  public:
    ~TextRun() override;

    void appendChar(int c, int font) { append2(c, font); }
    void appendS(int value);
    void appendMark(int code); // TX_UH, TX_LH, TX_C
    void appendE(int ch);
    void appendMcell(int ch, int count);
    void appendBox(const Box& box);
    void appendBlock(const Block& block);
    void appendGroup(const BufRef& text);
    void appendEnd() { append(TX_END); }
    // Makes room for n more bytes, counts them as appended and returns
    // where they go; the caller writes all n (whole elements).
    unsigned char* extend(size_t n);

    const Box* box(uint32_t index) const;
    // Boxes appended: a run without any holds no box element.
    size_t boxCount() const { return boxes_.size(); }
    const Block* block(uint32_t index) const;
    const BufRef* group(uint32_t index) const;

  private:
    void appendIndex(int code, size_t index);

    SideTable<Box> boxes_;
    SideTable<Block> blocks_;
    SideTable<BufRef> groups_;
};

// Run accessors. `pos` is a byte position; an empty reference, a buffer
// without storage and any position at or past the end read as TX_END.
// Every walk over a run calls them for every element: they are inline.
int sd_type(const BufRef& run, size_t pos);
size_t sd_next(const BufRef& run, size_t pos);
int sd_char(const BufRef& run, size_t pos);
int sd_font(const BufRef& run, size_t pos);
int sd_effChar(const BufRef& run, size_t pos);
// Payloads; an element of another kind (or a damaged one) gives an empty
// record.
const Box& sd_boxAt(const BufRef& run, size_t pos);
const Block& sd_blockAt(const BufRef& run, size_t pos);
int sd_eAt(const BufRef& run, size_t pos);
Mcell sd_mcellAt(const BufRef& run, size_t pos);
const BufRef& sd_groupAt(const BufRef& run, size_t pos);

// Records of fixed arrays; empty ones for slots never filled.
const BufRef& sd_cell(const Box& box, size_t i);
const Paragraph& sd_par(const Block& block, size_t i);
// How many records were stored (see CellArray::filled): every cell or
// paragraph from this index on is empty.
size_t sd_filledCells(const Box& box);
size_t sd_filledPars(const Block& block);

// The most cells a box of the format can declare.
constexpr size_t SD_MAXCELLS = 32767;
// The cells a box holds as the writer writes it: every declared cell, a
// never-filled one as an empty cell, so that kept T groups cannot read back
// into empty slots. A declaration past the format's 16-bit cell count comes
// from no real document: there only the cells up to the last one read
// count, so a few bytes of input cannot turn into gigabytes.
size_t sd_cellsToWrite(const Box& box);

// The text of retained text without its terminator; empty without storage.
std::string_view sd_text(const BufRef& ref);

template <class T> T* sd_create(BufRef& ref) {
    T* fresh = nullptr;
    try {
        fresh = new T();
    } catch (const std::bad_alloc&) {
        sd_outOfMemory();
    }
    ref.assign(fresh);
    return fresh;
}

// ---- the run accessors

namespace sd_detail {

// The run's buffer, or null for one that reads as empty.
inline const Buffer* runOf(const BufRef& run) {
    const Buffer* b = run.get();
    return b && b->hasStorage() && !b->fixed() ? b : nullptr;
}

// Bytes of payload after each code byte; characters (and the never-stored
// code 1) carry their font byte.
inline size_t payloadSize(int code) {
    switch (code) {
    case TX_END:
    case TX_UH:
    case TX_LH:
    case TX_C:
        return 0;
    case TX_S:
        return 1;
    case TX_E:
        return 2;
    case TX_BOX:
    case TX_BLOCK:
    case TX_MCELL:
    case TX_GROUP:
        return 4;
    default:
        return 1;
    }
}

// The first element at or after pos that is not TX_S.
inline size_t pastShifts(const BufRef& run, size_t pos) {
    while (sd_type(run, pos) == TX_S)
        pos = sd_next(run, pos);
    return pos;
}

// sd_effChar past its common case.
int effCharSlow(const BufRef& run, size_t pos);

} // namespace sd_detail

inline int sd_type(const BufRef& run, size_t pos) {
    const Buffer* b = sd_detail::runOf(run);
    if (!b) return TX_END;
    int code = b->at(pos);
    return code > SD_MAXCODE ? TX_CHAR : code;
}

inline size_t sd_next(const BufRef& run, size_t pos) {
    const Buffer* b = sd_detail::runOf(run);
    if (!b || pos >= b->length()) return pos;
    int code = b->at(pos);
    if (code == TX_END) return pos;
    size_t next = pos + 1 + sd_detail::payloadSize(code);
    return next < b->length() ? next : b->length();
}

inline int sd_char(const BufRef& run, size_t pos) {
    const Buffer* b = sd_detail::runOf(run);
    if (!b) return 0;
    if (sd_type(run, pos) == TX_CHAR) return b->at(pos);
    return static_cast<signed char>(b->at(pos + 1));
}

inline int sd_font(const BufRef& run, size_t pos) {
    pos = sd_detail::pastShifts(run, pos);
    if (sd_type(run, pos) != TX_CHAR) return 1;
    return sd_detail::runOf(run)->at(pos + 1);
}

// Whether the element at `pos` of a run's bytes (d, n of them: a buffer's,
// whose byte after the last is always there, a NUL) is a whole character
// element with no shift after it: the most common element, which stands
// for its character alone.
inline bool sd_loneCharAt(const unsigned char* d, size_t n, size_t pos) {
    return pos + 1 < n && d[pos] > SD_MAXCODE && d[pos + 2] != TX_S;
}

inline int sd_effChar(const BufRef& run, size_t pos) {
    const Buffer* b = sd_detail::runOf(run);
    if (b && sd_loneCharAt(b->data(), b->length(), pos)) return b->data()[pos];
    return sd_detail::effCharSlow(run, pos);
}

// The bytes of a run that a walk reads many times while it stays unchanged:
// the common cases of sd_effChar and sd_font without the checks of the
// buffer each call, the others through them.
class SdRunBytes {
  public:
    explicit SdRunBytes(const BufRef& run) : run_(run) {
        if (const Buffer* b = sd_detail::runOf(run)) {
            d_ = b->data();
            n_ = b->length();
        }
    }
    // sd_effChar(run, pos): a lone character element is its character; any
    // element but a shift (or the code of a character) is none.
    int effChar(size_t pos) const {
        if (pos >= n_) return 0;
        const unsigned char c = d_[pos];
        if (c > SD_MAXCODE) return sd_loneCharAt(d_, n_, pos) ? c : sd_effChar(run_, pos);
        if (c != TX_S && c != TX_CHAR) return 0;
        return sd_effChar(run_, pos);
    }
    // sd_font(run, pos): a character element gives its font byte.
    int font(size_t pos) const {
        if (pos < n_ && pos + 1 < n_ && d_[pos] > SD_MAXCODE) return d_[pos + 1];
        return sd_font(run_, pos);
    }

  private:
    const BufRef& run_;
    const unsigned char* d_ = nullptr;
    size_t n_ = 0;
};
