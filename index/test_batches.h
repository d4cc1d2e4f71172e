// For the scanners' tests: a document's words cut into batches in turn, as
// the reading thread cuts them, and handed to a replay in that order.
#pragma once

#include <cstddef>
#include <deque>

#include "index/rd_batch.h"

namespace vorlex {

template <class Doc> class CutBatches final : public BatchSource {
  public:
    // Cuts all of `doc`'s words into batches of at least `room` bytes.
    CutBatches(Doc& doc, size_t room) {
        for (bool more = true; more;) {
            batches_.emplace_back();
            batches_.back().begin(doc);
            more = batches_.back().fill(doc, room);
        }
    }
    const TokenBatch* next() override {
        return next_ < batches_.size() ? &batches_[next_++] : nullptr;
    }

  private:
    std::deque<TokenBatch> batches_;
    size_t next_ = 0;
};

} // namespace vorlex
