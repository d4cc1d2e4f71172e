// The numberer's command line: "@file" argument files, the options -T, -C,
// -F, -N, -R and -S, the documents, and the usage text.
#pragma once

#include <string>
#include <vector>

namespace tallix {

// Every word after the program name, each "@file" word replaced by the
// whitespace-separated words of that file (which are never argument files
// themselves). A file that cannot be read ends the run ("Can't open file").
std::vector<std::string> expandArguments(int argc, const char* const* argv);

// Appends the whitespace-separated words of an argument file's text to
// `words`. A word holding a NUL byte names no file that can be opened (cut
// at the NUL it would name another): false, with that word in `refused`.
bool argumentWords(const std::string& text, std::vector<std::string>& words, std::string& refused);

// Sets the run settings from the options and collects the documents, in
// order. False when the usage text is due: an unknown option, a value
// missing at the end, or no document.
bool parseArguments(const std::vector<std::string>& args, std::vector<std::string>& documents);

// The usage text, line by line, each ending with a newline.
const char* usageText();
// Prints a newline and the usage text; exit code 1.
[[noreturn]] void usage();

// The banner lines of the build.
void printBanner();

} // namespace tallix
