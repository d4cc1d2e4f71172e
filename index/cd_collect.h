// The word collection pass: reading the input documents in order, numbering
// their pages, recognising known phrases through a read-ahead queue, and
// putting every word into the word table.
#pragma once

#include <string>
#include <vector>

namespace vorlex {

class Document;
class HashTable;
class Word;

// Reads the input documents into `table`, numbering pages from the text
// `firstPage`. Index documents (".NDX") among them are read with their page
// references and take no chapter. Errors are fatal.
void cd_readFiles(const std::vector<std::string>& files, const char* firstPage, HashTable& table);

// Adds `word` to `table` (HashTable::add) and keeps note of entries that a
// phrase search could find, so that the search is skipped for a word no
// known phrase can start with. Every add during reading goes through here.
Word* cd_addWord(HashTable& table, Word* word);

// Collects the words of the paragraph `doc` is scanning (and of the cells of
// its boxes). 0 when the user quit in the word review, 1 at its end.
int cd_readWords(Document& doc, HashTable& table);

} // namespace vorlex
