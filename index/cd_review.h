// The decision seam of the collection pass: every word whose classification
// the pass cannot settle on its own goes to the run's reviewer. The
// automatic reviewer classifies new words as maybe; the interactive one
// asks the user.
#pragma once

#include <cstdint>

namespace vorlex {

class Run;
class Word;
struct TokenText;

class Reviewer {
  public:
    virtual ~Reviewer() = default;
    // A word standing alone. Takes it over and sees that it ends in the
    // table (Run::add); a known word that is not maybe keeps its entry's
    // classification. False when the user quit.
    virtual bool word(Word* word, Run& run) = 0;
    // A phrase the document tied with the symbol font's tilde, already
    // classified include; taken over like `word`.
    virtual bool phrase(Word* phrase, Run& run) = 0;
    // A plain word the scanner read as `token` and made no Word of: true
    // when it was decided and stored as `word` would have done, false when
    // it must be made a Word and handed there.
    virtual bool text(const TokenText& token, int chapter, int16_t page, Run& run) = 0;
    // The end of the collection; `quit` when the user ended it.
    virtual void done(Run&, bool /*quit*/) {}
    // Sends whatever the reviewer still holds into the table without
    // asking: the run ends early (a fatal error, a signal).
    virtual void keep(Run&) {}
};

// The policy of automatic runs: a new word, or a maybe one, is maybe; a
// tied phrase is included, and with -f flipped once unless the document
// already wrote it flipped.
class AutomaticReviewer final : public Reviewer {
  public:
    bool word(Word* word, Run& run) override;
    bool phrase(Word* phrase, Run& run) override;
    bool text(const TokenText& token, int chapter, int16_t page, Run& run) override;
};

} // namespace vorlex
