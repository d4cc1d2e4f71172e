// links: numberer_structured numberer sdoc screen platform
// dict: argfile
// seeds: fuzz/seeds/argfile/*
//
// "@file" argument files, cut into words, and the command line they make.
// The words are the file's bytes between white space, in order, none of
// them empty or holding a NUL; a file with a NUL byte in a word is refused.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "numberer/nb_args.h"
#include "numberer/nb_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::string refused;
    bool accepted = tallix::argumentWords(text, words, refused);
    std::string joined, bare;
    for (const std::string& w : words) {
        if (w.empty() || w.find('\0') != std::string::npos) std::abort();
        joined += w;
    }
    for (unsigned char c : text)
        if (!std::isspace(c)) bare += char(c);
    if (accepted ? joined != bare : refused.find('\0') == std::string::npos) std::abort();
    if (accepted) {
        tallix::runStateClear();
        std::vector<std::string> documents;
        tallix::parseArguments(words, documents);
    }
    return 0;
}
