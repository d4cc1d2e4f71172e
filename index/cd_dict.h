// The boring-word dictionary and the previous index: documents whose
// entries are divided into sections by the marker words of the index's
// headings.
#pragma once

#include <string>

namespace vorlex {

class Run;

enum DictMode {
    DICT_BORING = 0,   // the boring-word dictionary
    DICT_PREVIOUS = 1, // the previous index; missing is no error
    DICT_INPUT = 2,    // an index document among the inputs, with its pages
};

// Reads the file `path` into the run's table as `mode` says; an empty name
// reads nothing. Errors are fatal.
void cd_readDict(Run& run, const std::string& path, int mode);

} // namespace vorlex
