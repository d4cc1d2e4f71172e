// The word review of an interactive run: the newest words one a line in the
// word area beside their classification, the newest one classified with
// the review menu or joined with the words before it into a phrase, which
// may be flipped; an entry goes into the table once it can no longer be
// part of a phrase.
#pragma once

#include "index/cd_review.h"
#include "index/wq_queue.h"

namespace vorlex {

class Run;
class Word;

// The entries shown, oldest first, at most MAXPHRASELEN: line k of the word
// area, counted upward from the newest (0), shows look(length() - k - 1).
// The review owns them until they go into the table.
extern WordQueue dispQueue;

// Presents `word`, taken over: 1 to go on, 0 when the user quit (every
// entry shown is then in the table). A null word is the end of documents
// read to their end where the build closes the review so: the closing step,
// 0.
int if_showWord(Word* word, Run& run);

// The closing step: every entry shown goes into the table, then "Done with
// all words." waits for OK. 0.
int if_done(Run& run);

// The most lines, from the newest, that may be joined into one phrase: no
// more than MAXPHRASELEN words together, and a text the phrase buffer holds.
int if_phraseLines();

// Lets the user select the newest lines and joins them into a phrase that
// replaces them, classified include, offering to flip it. 0 when the user
// quit meanwhile, else 1.
int if_phrase(Run& run);

// The flip dialog: the number of words `phrase` was flipped by (0: not
// flipped; a one-word entry is not asked about).
int if_flip(Word* phrase);

// Toggles the highlight over the characters of line k of the word area.
void if_hiliteWord(int k);

// Sends every entry shown into the table without asking, as far as the
// table has room for them.
void if_keepWords(Run& run);

// Starts the review of an interactive run on the screen the file dialog
// laid out: the run's reviewer asks, its reporter stays silent until the
// screen closes, and Ctrl+C asks the quit dialog instead of ending the run.
void if_beginReview(Run& run);

// The reviewer of interactive runs: a word the table decides already (a
// known entry that is not maybe) only gains its page; every other word,
// and every marked phrase the table does not know, goes to if_showWord.
class InteractiveReviewer final : public Reviewer {
  public:
    InteractiveReviewer();
    ~InteractiveReviewer() override;

    bool word(Word* word, Run& run) override;
    bool phrase(Word* phrase, Run& run) override;
    bool text(const TokenText& token, int chapter, int16_t page, Run& run) override;
    void done(Run& run, bool quit) override;
    void keep(Run& run) override { if_keepWords(run); }
};

} // namespace vorlex
