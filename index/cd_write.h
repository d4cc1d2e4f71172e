// The index document writer: the whole word table as a sorted index
// document, included entries first, then the maybe and boring sections,
// with the previous index kept as its ".OLD" backup.
#pragma once

#include <string>

namespace vorlex {

class HashTable;
class IndexLayout;
class Reporter;
class Run;
class Word;
struct RunSettings;

// Writes the index document `path` from the run's table. The new index is
// written to a temporary file beside it and moved into place only once
// complete and synced; failures are reported and leave the previous index
// and its backup as they were. False when the index could not be written
// (a table with nothing to write is no failure). Never ends the program.
bool cd_write(Run& run, const std::string& path);

// The name the previous index `path` is kept under: its ".OLD" (the index
// itself when it is named so).
std::string cd_backupName(const std::string& path);

// The writer's state while one index is written.
struct WriterState {
    long entryCounter = 0;
    bool writeFailed = false;
    IndexLayout* layout = nullptr;
    int pageStyle = 0; // of the first page number, for every entry
    Reporter* reporter = nullptr;
};

// Writes the index document from the counted, flipped-back and sorted
// table through `layout`, the steps of cd_write between opening and closing
// the file. false when a write failed.
bool cd_writeDocument(IndexLayout& layout, HashTable& table, int entries,
                      const RunSettings& settings, Reporter& reporter);

// Applied to the table's entries.
void cd_countword(WriterState& state, Word* word);
void cd_flipback(Word* word);
void cd_printword(WriterState& state, Word* word);
int cd_compare(const Word* const* a, const Word* const* b);

// The page reference (chapter, page) in `style`, into `buffer` (room for 40).
void wd_pageText(char* buffer, int chapter, int page, int style);

} // namespace vorlex
