// The body of a structured document read paragraph by paragraph into what
// the collection needs of each: the words of a paragraph read straight from
// its bytes, or the bytes of one the tree reader must read. The reading
// decides nothing the collection sees, so that it can be done ahead of the
// collection on a thread of its own (rd_ahead.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "index/rd_batch.h"
#include "index/rd_direct_structured.h"
#include "index/rd_structured.h"
#include "sdoc/sd_stream.h"

class TextInput;

namespace vorlex {

// A structured document's input, read from the text input's blocks, whose
// window can be widened to hold a paragraph that runs past a block's end.
class WideInput final : public SdInput {
  public:
    explicit WideInput(TextInput& in) : in_(in) {}
    ~WideInput() override; // bytes of the text input's block not read go back to it

    // Makes the window hold, in one piece, every byte not yet read and more
    // of the input's (the next block's, unless the text input's block could
    // take them after those); false (the window holding the same bytes) at
    // the end of the input.
    bool widen();

  protected:
    bool fill(const unsigned char*& begin, const unsigned char*& end) override;
    bool extend(const unsigned char* unread, const unsigned char*& begin,
                const unsigned char*& end) override;

  private:
    TextInput& in_;
    // A widened window, after a byte of its own that the widening reads.
    std::vector<unsigned char> carry_;
    std::vector<unsigned char> spare_; // the next one's storage
    bool carried_ = false;             // fill hands out carry_ next
    bool draining_ = false;            // fill has nothing to hand out
};

enum class ParKind {
    Words,   // read from its bytes: its words, if any
    Tree,    // its bytes, for the tree reader
    General, // still in the input, for the tree reader
};

struct ReadParagraph {
    ParKind kind = ParKind::Words;
    bool scanned = false; // Words: the run is scanned (it holds an element)
    TokenBatch words;     // Words: pages from 0, the page the paragraph starts on
    std::string bytes;    // Tree
};

// Reads the paragraph whose PAR tag `in` just read into `par`: past it
// unless it is General. `memo` is kept from one paragraph of the document
// to the next (rd_framePar).
void rd_readParagraph(WideInput& in, ReadParagraph& par, FrameMemo& memo);

} // namespace vorlex
