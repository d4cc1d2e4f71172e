// The names of a run's files: each document with its backup (".OLD") or
// copy (".NEW" with -R), the reference file and the table of contents, and
// the check that no two of them are one file.
#pragma once

#include <string>
#include <vector>

namespace tallix {

struct RunFiles {
    std::vector<std::string> documents; // with ".QMK" where the word has no extension
    std::vector<std::string> outputs;   // each document's ".OLD" backup, or ".NEW" copy with -R
    std::string refFile;                // -N with ".NUM", or the first document's ".NUM"
    std::string tocFile;                // the first document's ".TBL"; empty without -T
    std::string styleFile;              // -S, or "CONFIG.NUM"; read, never written
};

// Forms (and resolves) every name of the run from the document words and
// the run settings.
RunFiles nameFiles(const std::vector<std::string>& words);

// Null when the files are all distinct; otherwise the message ("Document
// would be its own backup", "Document named twice" or "File used twice")
// with the later of the two names in `later`.
const char* findCollision(const RunFiles& files, std::string& later);

} // namespace tallix
