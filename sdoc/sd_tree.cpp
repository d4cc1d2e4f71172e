/*
 * Stores document text as reference-counted byte buffers that stay zero-terminated as they grow. A
 * TextRun is such a buffer with elements coded inline: small values follow their code byte
 * directly, while boxes, blocks and groups go into side tables and leave a four-byte index in the
 * bytes. The accessors at the end decode an element at a position, and answer with a shared empty
 * record or a zero value when it is not of the type asked for, so callers need no null checks.
 */
#include "sdoc/sd_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/pl_memory.h"

namespace {

// Requests beyond this are refused outright: no machine of ours can meet
// them, and some allocators abort instead of failing on absurd sizes.
constexpr size_t MAXBYTES = size_t(1) << 38;
// The least capacity reserveFor asks for, so that short texts do not reallocate for each byte
// appended.
constexpr size_t MINSTEP = 64;

using sd_detail::runOf;

// Low byte first, as appendE and appendMcell store it: bytes 0x34 0x12 give 0x1234.
unsigned readU16(const Buffer& b, size_t pos) {
    return b.at(pos) | unsigned(b.at(pos + 1)) << 8;
}

uint32_t readU32(const Buffer& b, size_t pos) {
    return readU16(b, pos) | uint32_t(readU16(b, pos + 2)) << 16;
}

// The index stored after the code byte at pos, when the whole element lies
// inside the buffer.
bool indexAt(const Buffer& b, size_t pos, uint32_t& index) {
    // Five bytes: the code and its four index bytes. An element cut off by the end of the buffer
    // has no index.
    if (pos + 5 > b.length()) return false;
    index = readU32(b, pos + 1);
    return true;
}

// Returned by reference when there is nothing to find, so they must outlive the call.
const Box emptyBox;
const Block emptyBlock;
const BufRef emptyRef;
const Paragraph emptyParagraph;

} // namespace

void sd_outOfMemory() {
    pl_outOfMemory("Out of memory error!\a\n");
}

// ---- Buffer

Buffer::~Buffer() {
    std::free(data_);
}

// Sets the capacity exactly, cutting the text when cap is below its length. One byte more than cap
// is allocated for the closing zero, which capacity_ does not count.
void Buffer::reallocate(size_t cap) {
    if (cap >= MAXBYTES) sd_outOfMemory();
    void* p = std::realloc(data_, cap + 1);
    if (!p) sd_outOfMemory();
    data_ = static_cast<unsigned char*>(p);
    capacity_ = cap;
    length_ = std::min(length_, cap);
    data_[length_] = 0;
}

void Buffer::reserveFor(size_t needed) {
    // needed is the length plus an addend, so a value below length_ means the sum wrapped round.
    if (needed < length_ || needed >= MAXBYTES) sd_outOfMemory(); // size overflow
    if (data_ && needed <= capacity_) return;
    // Doubling keeps repeated appends cheap: the first byte brings a capacity of 64, the 65th one
    // of 128.
    reallocate(std::max({needed, capacity_ * 2, MINSTEP}));
}

void Buffer::appendGrowing(int c) {
    if (fixed_) return;
    reserveFor(length_ + 1);
    data_[length_++] = static_cast<unsigned char>(c);
    data_[length_] = 0;
}

// The n new bytes are counted in the length but not set; the caller has to fill them through the
// returned pointer before the storage moves again.
unsigned char* Buffer::extendBy(size_t n) {
    reserveFor(length_ + n);
    unsigned char* at = data_ + length_;
    length_ += n;
    data_[length_] = 0;
    return at;
}

void Buffer::append(const void* bytes, size_t n) {
    insert(length_, bytes, n);
}

void Buffer::insert(size_t pos, const void* bytes, size_t n) {
    if (fixed_ || n == 0) return;
    const unsigned char* src = static_cast<const unsigned char*>(bytes);
    if (data_ && src >= data_ && src <= data_ + capacity_) {
        // Bytes of this buffer itself: copy them before storage moves.
        std::vector<unsigned char> copy(src, src + n);
        // The copy lies outside this buffer, so the second call takes the ordinary path below.
        insert(pos, copy.data(), n);
        return;
    }
    pos = std::min(pos, length_);
    reserveFor(length_ + n);
    // Opens the gap from the end: inserting "XY" at 1 in "abcd" moves "bcd" to 3, and the copy
    // then gives "aXYbcd". memmove is needed because the two ranges can overlap.
    std::memmove(data_ + pos + n, data_ + pos, length_ - pos);
    std::memcpy(data_ + pos, bytes, n);
    length_ += n;
    data_[length_] = 0;
}

void Buffer::remove(size_t pos, size_t n) {
    if (fixed_ || pos >= length_) return;
    // Limits n to what follows pos, so an oversized n removes the tail and pos + n cannot
    // overflow.
    n = std::min(n, length_ - pos);
    if (n == 0) return;
    std::memmove(data_ + pos, data_ + pos + n, length_ - pos - n);
    length_ -= n;
    data_[length_] = 0;
}

// Unlike reserveFor, takes n as the exact new capacity, so a small n also shrinks the buffer and
// cuts its text.
void Buffer::grow(size_t n) {
    if (fixed_) return;
    reallocate(n);
}

void Buffer::terminate() {
    // A buffer with storage already ends in a zero, since each change writes one; only one without
    // storage needs it allocated.
    if (!fixed_ && !data_) reallocate(0);
}

const char* Buffer::text() const {
    return data_ ? reinterpret_cast<const char*>(data_) : "";
}

std::string_view Buffer::content() const {
    return data_ ? std::string_view(reinterpret_cast<const char*>(data_), length_)
                 : std::string_view();
}

// ---- BufRef

BufRef& BufRef::operator=(BufRef&& other) noexcept {
    if (this != &other) {
        release();
        p_ = other.p_;
        other.p_ = nullptr;
    }
    return *this;
}

// Takes over the count that fresh already carries and does not raise it.
void BufRef::assign(Buffer* fresh) {
    release();
    p_ = fresh;
}

void BufRef::copy(const BufRef& other) {
    Buffer* q = other.p_;
    // Counted before the release: when both refer to the same buffer, releasing first could delete
    // it.
    if (q) ++q->refs_;
    release();
    p_ = q;
}

void BufRef::release() {
    Buffer* p = p_;
    // Cleared before the delete, so this reference is already empty while the destructor runs.
    p_ = nullptr;
    if (p && --p->refs_ == 0) delete p;
}

// ---- fixed arrays

const BufRef& CellArray::cell(size_t i) const {
    return at(i, emptyRef);
}

const Paragraph& ParArray::par(size_t i) const {
    return at(i, emptyParagraph);
}

// ---- TextRun

TextRun::~TextRun() {
    // Gives up the counts held by the side-table records; a buffer that is also referenced
    // elsewhere lives on.
    for (Box& b : boxes_) {
        b.cells.release();
        b.head.release();
        b.extra.release();
        b.early.release();
    }
    for (Block& b : blocks_) {
        b.pars.release();
        b.extra.release();
        b.other.release();
        b.around.release();
    }
    for (BufRef& g : groups_)
        g.release();
}

unsigned char* TextRun::extend(size_t n) {
    return extendBy(n);
}

void TextRun::appendS(int value) {
    append(TX_S);
    // Only the low byte is kept, so -2 is stored as 254.
    append(value & 0xFF);
}

void TextRun::appendMark(int code) {
    append(code);
}

void TextRun::appendE(int ch) {
    append(TX_E);
    append(ch & 0xFF);
    append((ch >> 8) & 0xFF);
}

// Five bytes in all: the code, then ch and count as 16 bits each, low byte first. sd_mcellAt reads
// the count back as signed, so -1 is stored as 0xFF 0xFF and returns as -1.
void TextRun::appendMcell(int ch, int count) {
    append(TX_MCELL);
    append(ch & 0xFF);
    append((ch >> 8) & 0xFF);
    append(count & 0xFF);
    append((count >> 8) & 0xFF);
}

// The index follows its code low byte first, as indexAt reads it: 300 becomes 44, 1, 0, 0.
void TextRun::appendIndex(int code, size_t index) {
    append(code);
    for (int shift = 0; shift < 32; shift += 8)
        append(int(index >> shift) & 0xFF);
}

void TextRun::appendBox(const Box& box) {
    // The record goes in first, so that its index is the table's size less one.
    boxes_.push(box);
    appendIndex(TX_BOX, boxes_.size() - 1);
}

void TextRun::appendBlock(const Block& block) {
    blocks_.push(block);
    appendIndex(TX_BLOCK, blocks_.size() - 1);
}

void TextRun::appendGroup(const BufRef& text) {
    groups_.push(text);
    appendIndex(TX_GROUP, groups_.size() - 1);
}

const Box* TextRun::box(uint32_t index) const {
    return boxes_.at(index);
}

const Block* TextRun::block(uint32_t index) const {
    return blocks_.at(index);
}

const BufRef* TextRun::group(uint32_t index) const {
    return groups_.at(index);
}

// ---- run accessors

namespace {

// The side-table record of the element of `type` at pos; `none` for any
// other element or a run without it.
template <class T>
const T& sideAt(const BufRef& run, size_t pos, int type,
                const T* (TextRun::*record)(uint32_t) const, const T& none) {
    uint32_t index;
    const TextRun* r = run.as<TextRun>();
    // The type is checked before the index is read, as the bytes after another code mean something
    // else. An index the table does not know also ends in `none`.
    if (!r || sd_type(run, pos) != type || !indexAt(*r, pos, index)) return none;
    const T* found = (r->*record)(index);
    return found ? *found : none;
}

} // namespace

const Box& sd_boxAt(const BufRef& run, size_t pos) {
    return sideAt(run, pos, TX_BOX, &TextRun::box, emptyBox);
}

const Block& sd_blockAt(const BufRef& run, size_t pos) {
    return sideAt(run, pos, TX_BLOCK, &TextRun::block, emptyBlock);
}

const BufRef& sd_groupAt(const BufRef& run, size_t pos) {
    return sideAt(run, pos, TX_GROUP, &TextRun::group, emptyRef);
}

int sd_eAt(const BufRef& run, size_t pos) {
    const Buffer* b = runOf(run);
    if (!b || sd_type(run, pos) != TX_E) return 0;
    return readU16(*b, pos + 1);
}

Mcell sd_mcellAt(const BufRef& run, size_t pos) {
    const Buffer* b = runOf(run);
    if (!b || sd_type(run, pos) != TX_MCELL) return {};
    // The cast through int16_t restores the sign of the count; ch stays unsigned.
    return {int(readU16(*b, pos + 1)), int(int16_t(readU16(*b, pos + 3)))};
}

const BufRef& sd_cell(const Box& box, size_t i) {
    const CellArray* cells = box.cells.as<CellArray>();
    return cells ? cells->cell(i) : emptyRef;
}

const Paragraph& sd_par(const Block& block, size_t i) {
    const ParArray* pars = block.pars.as<ParArray>();
    return pars ? pars->par(i) : emptyParagraph;
}

size_t sd_cellsToWrite(const Box& box) {
    // A negative count is taken as 0 before the conversion, which would make it huge.
    size_t declared = box.ncells > 0 ? size_t(box.ncells) : 0;
    if (declared <= SD_MAXCELLS) return declared;
    // Up to SD_MAXCELLS the declared count stands, even with cells unfilled; beyond it the filled
    // cells set the limit, so a huge declared count alone does not produce as many cells.
    return std::min(declared, sd_filledCells(box));
}

size_t sd_filledCells(const Box& box) {
    const CellArray* cells = box.cells.as<CellArray>();
    return cells ? cells->filled() : 0;
}

size_t sd_filledPars(const Block& block) {
    const ParArray* pars = block.pars.as<ParArray>();
    return pars ? pars->filled() : 0;
}

std::string_view sd_text(const BufRef& ref) {
    return ref ? ref->content() : std::string_view();
}

int sd_detail::effCharSlow(const BufRef& run, size_t pos) {
    pos = pastShifts(run, pos);
    if (sd_type(run, pos) != TX_CHAR) return 0;
    // A character directly followed by a TX_S element counts as a blank, whatever its own byte is.
    if (sd_type(run, sd_next(run, pos)) == TX_S) return ' ';
    return runOf(run)->at(pos);
}
