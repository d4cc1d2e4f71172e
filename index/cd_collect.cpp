#include "index/cd_collect.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "index/cd_build.h"
#include "index/cd_dict.h"
#include "index/cd_driver.h"
#include "index/ha_table.h"
#include "index/ms_messages.h"
#include "index/rd_scan.h"
#include "index/wd_entry.h"
#include "index/wq_queue.h"
#include "platform/pl_files.h"
#include "platform/tx_text.h"
#include "screen/dr_collate.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

namespace {

// The folded starts of the table's entries that hold an escape byte: only
// such an entry can equal a phrase, and it can equal a phrase beginning
// with word h only when its start equals h's. The start is the text mapped
// through dr_lower, cut where a character folds to the escape byte.
std::unordered_set<std::string> phraseStarts;

std::string foldedStart(const char* text, bool& hasEscape) {
    const unsigned char escape = dr_lower[static_cast<unsigned char>(build().escapeByte)];
    std::string start;
    hasEscape = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = dr_lower[*p];
        if (c == escape) {
            hasEscape = true;
            break;
        }
        start += static_cast<char>(c);
    }
    return start;
}

// Whether a character of `text` folds to the escape byte.
bool holdsEscape(const char* text) {
    const unsigned char escape = dr_lower[static_cast<unsigned char>(build().escapeByte)];
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (dr_lower[*p] == escape) return true;
    return false;
}

void notePhrase(const Word* entry) {
    if (!holdsEscape(entry->word)) return;
    bool hasEscape;
    std::string start = foldedStart(entry->word, hasEscape);
    if (hasEscape) phraseStarts.insert(std::move(start));
}

// Whether some entry of the table could be a phrase that begins with `text`.
bool mayStartPhrase(const char* text) {
    if (phraseStarts.empty()) return false;
    bool hasEscape;
    return phraseStarts.count(foldedStart(text, hasEscape)) != 0;
}

// The progress line "%s %s...\n" of a paragraph of document `name`.
void printReading(const std::string& name) {
    std::fputs(ms_reading, stdout);
    std::putchar(' ');
    std::fputs(name.c_str(), stdout);
    std::fputs("...\n", stdout);
}

bool isIndexName(const std::string& name) {
    return name.size() >= 4 &&
           pl_sameIgnoringCase(std::string_view(name).substr(name.size() - 4), ".NDX");
}

// Reads more words until the queue holds n or the text (or a box) stops it.
void fill(Document& doc, WordQueue& queue, int n) {
    while (queue.length() < n) {
        Word* w = doc.read();
        if (!w) return;
        queue.add(w);
    }
}

// The number of words of the phrase at the queue's head that the table
// holds exactly, or 0: the first one the search meets, growing from two
// words, as the table's probe order presents them.
// `readAhead`: the words a search reads ahead must be read even when it
// cannot match (a box follows, see readWords).
int knownPhrase(Document& doc, WordQueue& queue, HashTable& table, bool readAhead) {
    if (!readAhead && !mayStartPhrase(queue.look(0)->word)) return 0;
    for (int n = 2; n <= MAXPHRASELEN; ++n) {
        fill(doc, queue, n);
        Word* p = queue.phrase(n);
        if (!p) return 0;
        Word* e = table.findphrase(p);
        bool equal = e && *p == *e;
        delete p;
        if (!e) return 0;
        if (equal) return n;
    }
    return 0;
}

// A phrase the document tied: included, and with -f flipped once, unless
// the document already wrote it flipped (then its own form stays).
void takeTiedPhrase(WordQueue& queue, HashTable& table) {
    Word* h = queue.look(0);
    h->type = WD_INCLUDE;
    if (runSettings.flipPhrases && h->flipLength() == 0 && h->flipto == 0) h->flip(1);
    cd_addWord(table, queue.remove());
}

// A word standing alone. A known word that is not maybe keeps its entry's
// classification; a new word, or a maybe one, is maybe. Adding it as maybe
// does both at once: a maybe entry takes the type of the word merged into
// it, any other entry keeps its own.
void takeWord(WordQueue& queue, HashTable& table) {
    queue.look(0)->type = WD_MAYBE;
    cd_addWord(table, queue.remove());
}

// Reads one word into the queue unless it is full (a box's cells share the
// queue of their paragraph, so it may be); the word then waits in the text.
Word* readOne(Document& doc, WordQueue& queue) {
    if (queue.isfull()) return nullptr;
    return queue.add(doc.read());
}

// Reads the next word into the empty queue. The common case is decided at
// once, as the pass would decide it: a word that is neither a phrase nor
// the start of a known one, and that no box follows, is added as maybe
// (takeWord), merged into its entry without being made a Word; `taken`
// then says so. Any other word waits in the queue, as readOne leaves it.
Word* readFirst(Document& doc, HashTable& table, WordQueue& queue, bool& taken) {
    taken = false;
    char token[RD_BUFLEN];
    int16_t start;
    bool marked;
    if (!doc.readToken(token, start, marked)) return nullptr;
    // Only a text that holds the escape byte can hold the separator.
    const bool unmarked = !marked && squiggle[0] == build().escapeByte;
    if (!doc.atBox() && (unmarked || !wd_isPhrase(token)) && !mayStartPhrase(token)) {
        bool stored;
        Word* entry =
            table.addText(token, doc.tokenHash(token), doc.chapter, start, WD_MAYBE, stored);
        // A merged entry was noted when it was stored, and merging changes
        // its text at most in case.
        if (stored) notePhrase(entry);
        taken = true;
        return nullptr;
    }
    Word* w = new (std::nothrow) Word(token, doc.chapter, start);
    if (!w) error("Document::read", ms_memoryError, nullptr);
    return queue.add(w);
}

// Whether a box stands anywhere in `run`.
bool holdsBox(const BufRef& run) {
    // Most runs were given no box at all: nothing to look for.
    if (const TextRun* t = run.as<TextRun>(); t && t->boxCount() == 0) return false;
    const Buffer* b = run.get();
    const unsigned char* d = b ? b->data() : nullptr;
    const size_t n = d ? b->length() : 0;
    for (size_t pos = 0;; pos = sd_next(run, pos)) {
        while (pos + 1 < n && d[pos] > SD_MAXCODE)
            pos += 2; // characters
        const int type = sd_type(run, pos);
        if (type == TX_END) return false;
        if (type == TX_BOX) return true;
    }
}

int readWords(Document& doc, HashTable& table, WordQueue& queue);

// Scans every cell of the box at the scan position, each from a copy of the
// paragraph's state, so page ends in one cell move neither the next cell
// nor the paragraph. Only the cells the document holds are scanned: a box
// may declare far more than it has.
int readBox(Document& doc, HashTable& table, WordQueue& queue) {
    const Box& box = sd_boxAt(doc.run, doc.col);
    const size_t cells =
        std::min(static_cast<size_t>(std::max(box.ncells, 0)), sd_filledCells(box));
    for (size_t i = 0; i < cells; ++i) {
        Document cell = doc;
        cell.run.copy(sd_cell(box, i));
        cell.col = 0;
        if (!readWords(cell, table, queue)) return 0;
    }
    return 1;
}

// One pass per word decided. Runs are automatic here: the word review's
// branches come with the interactive screens.
int readWords(Document& doc, HashTable& table, WordQueue& queue) {
    // Reading ahead changes when words are read, and so, where a box
    // follows, whether a word is decided before it or in a cell's pass with
    // the cell's words. Only without a box may a search that cannot match
    // be left out, and a lone word be decided as it is read.
    const bool readAhead = holdsBox(doc.run);
    for (long passes = 1;; ++passes) {
        if (runSettings.automatic && passes % 100 == 0) cd_printCount(passes, ms_wordsRead, '\r');
        bool taken = false;
        Word* w = queue.isempty() && !readAhead ? readFirst(doc, table, queue, taken)
                                                : readOne(doc, queue);
        if (taken) continue;
        if (doc.atBox()) {
            if (!readBox(doc, table, queue)) return 0;
            doc.eat();
            readOne(doc, queue);
        } else if (!w && queue.isempty()) {
            if (runSettings.automatic) cd_printCount(passes, ms_wordsRead, '\n');
            return 1;
        }
        Word* h = queue.look(0);
        if (!h) continue;
        if (h->phrase) {
            takeTiedPhrase(queue, table);
            continue;
        }
        if (int n = knownPhrase(doc, queue, table, readAhead)) {
            queue.glue(n);
            cd_addWord(table, queue.remove());
            continue;
        }
        takeWord(queue, table);
    }
}

} // namespace

Word* cd_addWord(HashTable& table, Word* word) {
    Word* entry = table.add(word);
    if (entry) notePhrase(entry);
    return entry;
}

int cd_readWords(Document& doc, HashTable& table) {
    WordQueue queue(MAXPHRASELEN);
    int result = readWords(doc, table, queue);
    while (Word* left = queue.remove())
        delete left;
    return result;
}

void cd_readFiles(const std::vector<std::string>& files, const char* firstPage, HashTable& table) {
    int runningPage = wd_page(firstPage);
    int runningChapter = wd_chapter(firstPage);
    bool quit = false;
    for (const std::string& name : files) {
        if (quit) break;
        if (isIndexName(name)) {
            cd_readDict(name, table, DICT_INPUT);
            continue;
        }
        TextInput file;
        if (!file.open(name)) error("cd_readFiles", ms_openError, name.c_str());
        SdTextInput in(file);
        int chapter = runningChapter ? runningChapter : 1;
        if (runningChapter && runningChapter < INT_MAX)
            ++runningChapter; // the last chapter there is stays
        Document doc;
        bool scanned = doc.open(in, chapter);
        if (scanned) {
            doc.setpage(runningPage);
            // One paragraph at a time, each read into the storage of the one
            // before once the scan has let go of it.
            Paragraph par;
            do {
                if (runSettings.automatic) printReading(name);
                sd_readPar(par, in);
                if (sd_type(par.run, 0) != TX_END) {
                    doc.scan(par.run);
                    quit = !cd_readWords(doc, table);
                    doc.run.release();
                }
            } while (!quit && rd_nextPar(in));
        }
        // A file that fails part-way is unreadable, not shorter.
        if (file.failed()) error("cd_readFiles", ms_openError, name.c_str());
        file.close();
        if (runningChapter)
            runningPage = 1;
        else if (scanned)
            runningPage = doc.setpage(0) + 1;
    }
}

} // namespace vorlex
