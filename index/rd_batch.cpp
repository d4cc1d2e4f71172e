/*
 * Moves a TokenReplay on from one batch of its source to the next, and turns a replayed token into
 * a heap-allocated Word.
 */
#include "index/rd_batch.h"

#include "index/cd_driver.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"

namespace vorlex {

Word* TokenReplay::read() {
    char token[RD_BUFLEN];
    int16_t start;
    bool marked;
    if (!readToken(token, start, marked)) return nullptr;
    Word* w = new (std::nothrow) Word(token, chapter, start);
    if (!w) error("Document::read", ms_memoryError, nullptr);
    return w;
}

bool TokenReplay::nextBatch() {
    while (const TokenBatch* batch = source_.next()) {
        base_ = static_cast<int16_t>(batch->firstPage_ + shift_);
        // With shift 4, a batch cut over pages 0 to 2 gives base 4 and page 6.
        page = static_cast<int16_t>(batch->endPage_ + shift_);
        at_ = batch->bytes_.data();
        end_ = at_ + batch->used_;
        // An empty batch is passed over, since nextText decodes a record at once, but its end page
        // has already been taken.
        if (at_ != end_) return true;
    }
    return false;
}

} // namespace vorlex
