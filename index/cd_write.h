// The index document writer: the whole word table as a sorted index
// document, included entries first, then the maybe and boring sections,
// with the previous index kept as its ".OLD" backup.
#pragma once

#include <string>

class SdOutput;

namespace vorlex {

class HashTable;
class Word;

// Writes the index document `path` from `table`. The new index is written
// to a temporary file beside it and moved into place only once complete and
// synced; failures are reported and leave the previous index and its backup
// as they were. False when the index could not be written (a table with
// nothing to write is no failure). Never ends the program.
bool cd_write(const std::string& path, HashTable& table);

// Writes the index document from the counted, flipped-back and sorted table
// to `out`, the steps of cd_write between opening and closing the file.
// false when a write failed.
bool cd_writeDocument(SdOutput& out, HashTable& table, int entries);

// Applied to the table's entries.
void cd_countword(Word* word);
void cd_flipback(Word* word);
void cd_printword(Word* word);
int cd_compare(const Word* const* a, const Word* const* b);

// The page reference (chapter, page) in `style`, into `buffer` (room for 40).
void wd_pageText(char* buffer, int chapter, int page, int style);

} // namespace vorlex
