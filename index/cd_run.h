// One index generator run: its settings, its word table, its reporter and
// reviewer, and what the collection pass keeps across documents. `main`
// creates one; a test may create as many as it likes, one after another.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "index/cd_report.h"
#include "index/cd_review.h"
#include "index/ha_table.h"
#include "platform/tx_text.h"

namespace vorlex {

class IndexFormat;

// Input documents a run holds (the file dialog offers as many lines).
constexpr int MAXINPUTFILES = 10;

// The run settings, set once by the command line (or the file dialog) and
// read by every later phase.
struct RunSettings {
    bool automatic = false;                // -a: no screen, no questions
    bool flipPhrases = false;              // -f: flip marked phrases once in automatic runs
    int16_t pageColumn = 41;               // -c: column of the page numbers in the index
    int16_t rightMargin = 66;              // -r: right margin of the page lists
    std::string firstPage = "1";           // -p: first page of the first document
    std::string indexFile;                 // -i, or derived from the first input
    std::string boringFile = "BORING.NDX"; // -b; empty: no dictionary
    std::vector<std::string> inputFiles;   // in reading order
    LineEnd indexLineEnd = LineEnd::LF;    // those of the first input as the run found it
};

// The folded starts of the table's entries that hold an escape byte: only
// such an entry can equal a phrase, and it can equal a phrase beginning with
// word h only when its start equals h's. The start is the text mapped
// through dr_lower, cut where a character folds to the escape byte. The
// collection skips the phrase search for a word no entry can start.
class PhraseStarts {
  public:
    void note(const Word* entry);
    bool mayStart(const char* text) const { return !starts_.empty() && holds(text); }

  private:
    bool holds(const char* text) const;

    std::unordered_set<std::string> starts_;
    // Beside the starts, a bit for each hash of one (PhraseStarts::holds):
    // most texts are no start, and are told so without the set.
    static constexpr size_t FILTERBITS = 4096;
    std::bitset<FILTERBITS> filter_;
};

class Run {
  public:
    // A run with the settings' defaults, the automatic reviewer and an empty
    // table, under the build in force. The modules' own settings (declared
    // fonts, the separator's font byte, the index reader's look-ahead, the
    // collation) are set back to their start.
    Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    RunSettings settings;
    HashTable table{WORDTABLESIZE, cd_hash};
    Reporter reporter;
    std::unique_ptr<Reviewer> reviewer;
    PhraseStarts phraseStarts;
    // The collection's shortcuts: a lone word decided as it is read, and a
    // phrase search left out where no entry can start the phrase. Off,
    // every word takes the general path; the result is the same, and tests
    // compare the two.
    bool shortcuts = true;
    // The readers' fast paths: a structured paragraph scanned straight from
    // its bytes rather than from its tree, the line format's character
    // stream read a stretch at a time. Off, every document is read through
    // the general paths; the result is the same, and tests compare the two.
    bool fastPaths = true;
    // Whether an automatic run with the fast paths reads each document
    // ahead of the collection on a thread of its own (rd_ahead.h), where
    // that can pay. The result is the same; tests compare the two.
    bool readAhead;

    // The document format of the build in force.
    const IndexFormat& format() const;

    // Adds `word` to the table (HashTable::add) and notes the entry for the
    // phrase search. Every add while reading goes through here.
    Word* add(Word* word);
    // HashTable::addText for a plain word, through the same notes.
    Word* addText(const TokenText& token, int chapter, int page, unsigned char type) {
        bool stored;
        Word* entry = table.addText(token, chapter, page, type, stored);
        // A merged entry was noted when it was stored, and merging changes
        // its text at most in case.
        if (stored) phraseStarts.note(entry);
        return entry;
    }
};

// Sets the modules' own settings back to their start, as a new run finds
// them.
void cd_resetModules();

} // namespace vorlex
