// The phrase queue: a small ring of borrowed Word pointers in reading order,
// which can build a phrase from its first words and glue them into it.
#pragma once

#include "index/wd_entry.h"

namespace vorlex {

// Bytes of the text buffer a phrase is built in; a phrase that would not fit
// is refused.
constexpr int PHRASEBUFSIZE = MAXPHRASELEN * MAXWORDLEN;

class WordQueue {
  public:
    explicit WordQueue(int size);
    ~WordQueue(); // frees the ring only; the words belong to whoever added them
    WordQueue(const WordQueue&) = delete;
    WordQueue& operator=(const WordQueue&) = delete;

    // Appends `word` and returns it; null, with nothing appended, for a null
    // word or a full queue.
    Word* add(Word* word);
    // Takes the first word out and hands it to the caller; null when empty.
    Word* remove();

    bool isempty() const { return count == 0; }
    bool isfull() const { return count == size; }
    int length() const { return count; }
    // The word at position i (0 is the first), or null outside 0 to length-1.
    Word* look(int i) const;

    // A new phrase of the first n words, unflipping any queued phrase among
    // them in place, with the pages of the first word; the caller owns it.
    // Null for n <= 0, fewer than n words, or a text that would not fit
    // PHRASEBUFSIZE bytes.
    Word* phrase(int n);
    // Replaces the first n words, destroying them, by their phrase and returns
    // it; null and no change when phrase(n) gives none.
    Word* glue(int n);

  private:
    int size;
    Word** items;
    Word* held_[MAXPHRASELEN]; // the ring of a queue no longer than a phrase
    int head;
    int count;
};

} // namespace vorlex
