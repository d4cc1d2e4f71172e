// The boring-word dictionary and the previous index: documents whose
// paragraphs each contribute their first word, divided into sections by the
// marker words of the index's headings.
#pragma once

#include <string>

namespace vorlex {

class HashTable;

enum DictMode {
    DICT_BORING = 0,   // the boring-word dictionary
    DICT_PREVIOUS = 1, // the previous index; missing is no error
    DICT_INPUT = 2,    // an index document among the inputs, with its pages
};

// Reads the file `path` into `table` as `mode` says; an empty name reads
// nothing. Errors are fatal.
void cd_readDict(const std::string& path, HashTable& table, int mode);

} // namespace vorlex
