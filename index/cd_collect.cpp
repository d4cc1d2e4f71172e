#include "index/cd_collect.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

#include "index/cd_build.h"
#include "index/cd_dict.h"
#include "index/cd_driver.h"
#include "index/cd_format.h"
#include "index/cd_review.h"
#include "index/cd_run.h"
#include "index/ms_messages.h"
#include "index/rd_batch.h"
#include "index/rd_scan.h"
#include "index/wd_entry.h"
#include "index/wq_queue.h"
#include "platform/pl_files.h"
#include "platform/tx_text.h"

namespace vorlex {

namespace {

bool isIndexName(const std::string& name) {
    return name.size() >= 4 &&
           pl_sameIgnoringCase(std::string_view(name).substr(name.size() - 4), ".NDX");
}

// The collection reads a document (rd_scan.h) or a replay of its tokens
// (rd_batch.h) alike: `Doc` is either, so that a replay's reads are made
// without a call through an interface per word.

// Reads more words until the queue holds n or the text (or a box) stops it.
template <class Doc> void fill(Doc& doc, WordQueue& queue, int n) {
    while (queue.length() < n) {
        Word* w = doc.read();
        if (!w) return;
        queue.add(w);
    }
}

// The search for a phrase starting with word h that no entry can start
// finds nothing, but it is not without effect: building the phrase of h and
// the next word unflips that word in place when it is a phrase (unless h
// alone fills the phrase buffer). Where the search is left out, the same
// change is made to the next word, queued already or read later.
struct SkippedSearch {
    bool unflipNext = false; // the word read next is the one it would have unflipped

    void skipped(size_t length, WordQueue& queue) { // of h
        skippedAlone(length);
        if (queue.length() >= 2) read(queue.look(1));
    }
    // The same for an h that no word follows in the queue.
    void skippedAlone(size_t length) {
        unflipNext = length + SEPARATORLEN < static_cast<size_t>(PHRASEBUFSIZE);
    }
    // `w` is the next word read (or already queued after h).
    void read(Word* w) {
        if (unflipNext && w && w->phrase) w->unflip();
        unflipNext = false;
    }
};

// The number of words of the phrase at the queue's head that the table
// holds exactly, or 0: the first one the search meets, growing from two
// words, as the table's probe order presents them.
// `readAhead`: the words a search reads ahead must be read even when it
// cannot match (a box follows, see readWords).
template <class Doc>
int knownPhrase(Doc& doc, WordQueue& queue, Run& run, bool readAhead, SkippedSearch& skip) {
    if (!readAhead && !run.phraseStarts.mayStart(queue.look(0)->word)) {
        skip.skipped(std::strlen(queue.look(0)->word), queue);
        return 0;
    }
    for (int n = 2; n <= MAXPHRASELEN; ++n) {
        fill(doc, queue, n);
        Word* p = queue.phrase(n);
        if (!p) return 0;
        Word* e = run.table.findphrase(p);
        bool equal = e && *p == *e;
        delete p;
        if (!e) return 0;
        if (equal) return n;
    }
    return 0;
}

// The next index word of `doc` and its length (0 at the end): its text is
// read into `buffer`, or, from a replay, left where the batch keeps it.
// Either way sixteen bytes can be read from the text on (TokenText::padded):
// the buffer has RD_BUFLEN, and a batch holds room for a token's slot after
// its last record.
template <class Doc>
const char* nextToken(Doc& doc, char* buffer, int16_t& start, bool& marked, int& length) {
    length = doc.readToken(buffer, start, marked);
    return buffer;
}
const char* nextToken(TokenReplay& words, char*, int16_t& start, bool& marked, int& length) {
    const char* text = words.nextText(start, marked, length);
    if (!text) length = 0;
    return text;
}

// Reads one word into the queue unless it is full (a box's cells share the
// queue of their paragraph, so it may be); the word then waits in the text.
template <class Doc> Word* readOne(Doc& doc, WordQueue& queue) {
    if (queue.isfull()) return nullptr;
    return queue.add(doc.read());
}

// What deciding a word asks of the run, looked up once for a text: the
// reviewer, called directly when it is the automatic one (a call through
// the interface per word costs as much as the rest of the decision), and
// whether a word without the escape byte is sure to hold no separator.
struct Decider {
    explicit Decider(Run& run)
        : run(run), automatic(automaticOf(*run.reviewer)),
          unmarkedPlain(squiggle[0] == build().escapeByte) {}
    // The reviewer when it is the automatic one (a final class, so its type
    // says it at once), else null.
    static AutomaticReviewer* automaticOf(Reviewer& reviewer) {
        return typeid(reviewer) == typeid(AutomaticReviewer) ? static_cast<AutomaticReviewer*>(&reviewer)
                                                             : nullptr;
    }
    bool text(const TokenText& token, int chapter, int16_t page) {
        return automatic ? automatic->text(token, chapter, page, run)
                         : run.reviewer->text(token, chapter, page, run);
    }

    Run& run;
    AutomaticReviewer* automatic;
    bool unmarkedPlain;
};

// The passes of readFirst (below) for the unmarked words of a replay's
// batch that start no known phrase: the automatic reviewer takes each as it
// comes, so each pass is that reviewer's decision, made with the replay's
// place and the count in locals. A word that may start a phrase is read
// again by readFirst, with the starts as the words before it left them.
// False when the pass whose count is said comes next (the last word taken
// then); true when the next word is to be read as readFirst reads it.
bool takeLoneWords(TokenReplay& words, Decider& decider, bool& taken, SkippedSearch& skip,
                   long& passes, long counted) {
    if (!decider.automatic || !decider.unmarkedPlain) return true;
    AutomaticReviewer& reviewer = *decider.automatic;
    Run& run = decider.run;
    const int chapter = words.chapter;
    long pass = passes;
    int lastTaken = -1;
    bool going = true;
    words.takeWhile([&](const char* text, int length, bool marked, int16_t start, int hash) {
        if (marked || run.phraseStarts.mayStart(text)) return TokenReplay::Taken::No;
        // The automatic reviewer takes every word it is given.
        reviewer.text(TokenText{text, length, hash, true}, chapter, start, run);
        lastTaken = length;
        if (pass + 1 == counted) {
            going = false;
            return TokenReplay::Taken::YesAndStop;
        }
        ++pass;
        return TokenReplay::Taken::Yes;
    });
    passes = pass;
    if (lastTaken >= 0) {
        // As readFirst leaves them after the last of these words.
        skip.skippedAlone(size_t(lastTaken));
        taken = true;
    }
    return going;
}
// A document read in turn has no batch: its words are read one at a time.
template <class Doc> bool takeLoneWords(Doc&, Decider&, bool&, SkippedSearch&, long&, long) {
    return true;
}

// Reads the next word into the empty queue. The common case is decided at
// once, as the pass would decide it: a word that is neither a phrase nor
// the start of a known one, and that no box follows, goes to the reviewer
// as a token, without being made a Word; `taken` says when the reviewer
// decided it so. Any other word waits in the queue, as readOne leaves it.
//
// Such a word leaves the queue empty, so the next pass would come here
// again: the passes of the words taken are made here one after the other,
// `passes` counted on, up to the last before the pass whose count is said
// (`counted`).
template <class Doc>
Word* readFirst(Doc& doc, Decider& decider, WordQueue& queue, bool& taken, SkippedSearch& skip,
                long& passes, long counted) {
    char buffer[RD_BUFLEN];
    int16_t start;
    bool marked;
    int length;
    const char* token;
    for (;; ++passes) {
        if (!takeLoneWords(doc, decider, taken, skip, passes, counted)) return nullptr;
        taken = false;
        token = nextToken(doc, buffer, start, marked, length);
        if (length == 0) return nullptr;
        // Only a text that holds the escape byte can hold the separator.
        const bool unmarked = !marked && decider.unmarkedPlain;
        if (doc.atBox() || !(unmarked || !wd_isPhrase(token)) ||
            decider.run.phraseStarts.mayStart(token) ||
            !decider.text(TokenText{token, length, doc.tokenHash(token), true}, doc.chapter, start))
            break;
        // The word taken is no phrase, so the one before it had nothing to
        // unflip in it; and the queue is empty, so none follows it there.
        skip.skippedAlone(size_t(length));
        taken = true;
        if (passes + 1 == counted) return nullptr;
    }
    Word* w = new (std::nothrow) Word(token, doc.chapter, start);
    if (!w) error("Document::read", ms_memoryError, nullptr);
    skip.read(w);
    return queue.add(w);
}

template <class Doc> int readWords(Doc& doc, Run& run, WordQueue& queue);

// Box cells share the queue of their paragraph.
class CellWords final : public CellScan {
  public:
    CellWords(Run& run, WordQueue& queue) : run_(run), queue_(queue) {}
    int scan(Document& cell) override { return readWords(cell, run_, queue_); }

  private:
    Run& run_;
    WordQueue& queue_;
};

// One pass per word decided.
template <class Doc> int readWords(Doc& doc, Run& run, WordQueue& queue) {
    // Reading ahead changes when words are read, and so, where a box
    // follows, whether a word is decided before it or in a cell's pass with
    // the cell's words. Only without a box may a search that cannot match
    // be left out, and a lone word be decided as it is read.
    const bool readAhead = !run.shortcuts || doc.holdsBox();
    SkippedSearch skip; // without a box only: no search is left out there
    Decider decider(run);
    long counted = 100; // the next pass whose count is said
    for (long passes = 1;; ++passes) {
        if (passes == counted) {
            run.reporter.wordsRead(passes, '\r');
            counted += 100;
        }
        bool taken = false;
        Word* w = queue.isempty() && !readAhead
                      ? readFirst(doc, decider, queue, taken, skip, passes, counted)
                      : readOne(doc, queue);
        if (taken) continue;
        if (doc.atBox()) {
            CellWords cells(run, queue);
            if (!doc.eachCell(cells)) return 0;
            doc.eat();
            readOne(doc, queue);
        } else if (!w && queue.isempty()) {
            run.reporter.wordsRead(passes, '\n');
            return 1;
        }
        Word* h = queue.look(0);
        if (!h) continue;
        if (h->phrase) {
            h->type = WD_INCLUDE;
            if (!run.reviewer->phrase(queue.remove(), run)) return 0;
            continue;
        }
        if (int n = knownPhrase(doc, queue, run, readAhead, skip)) {
            queue.glue(n);
            run.add(queue.remove());
            continue;
        }
        if (!run.reviewer->word(queue.remove(), run)) return 0;
    }
}

} // namespace

namespace {

template <class Doc> int collect(Doc& doc, Run& run) {
    WordQueue queue(MAXPHRASELEN);
    int result = readWords(doc, run, queue);
    while (Word* left = queue.remove())
        delete left;
    return result;
}

} // namespace

int cd_readWords(Document& doc, Run& run) {
    return collect(doc, run);
}

int cd_readWords(TokenReplay& words, Run& run) {
    return collect(words, run);
}

void cd_readFiles(Run& run) {
    const char* firstPage = run.settings.firstPage.c_str();
    int runningPage = wd_page(firstPage);
    int runningChapter = wd_chapter(firstPage);
    bool quit = false;
    for (const std::string& name : run.settings.inputFiles) {
        if (quit) break;
        if (isIndexName(name)) {
            cd_readDict(run, name, DICT_INPUT);
            continue;
        }
        TextInput file;
        if (!file.open(name)) error("cd_readFiles", ms_openError, name.c_str());
        int chapter = runningChapter ? runningChapter : 1;
        if (runningChapter && runningChapter < INT_MAX)
            ++runningChapter; // the last chapter there is stays
        DocumentRead read = run.format().readDocument(file, name, chapter, runningPage, run);
        quit = read.quit;
        // A file that fails part-way is unreadable, not shorter.
        if (file.failed()) error("cd_readFiles", ms_openError, name.c_str());
        if (read.cutOff) run.reporter.warning(name, ms_cutOff);
        file.close();
        if (runningChapter)
            runningPage = 1;
        else if (read.scanned)
            runningPage = read.lastPage + 1;
    }
    run.reviewer->done(run, quit);
}

} // namespace vorlex
