/*
 * Holds the globals that the passes share and answers questions from them. The structured pass
 * moves curPage and curLine as it meets page and line ends, and locationText reads them when
 * called, so a message names the place reached so far.
 */
#include "numberer/nb_run.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "numberer/nb_build.h"
#include "numberer/nb_counter.h"
#include "numberer/nb_warn.h"

namespace tallix {

RunSettings settings;
std::string curFile;
int16_t curPage = 1;
int16_t curLine = 1;
bool firstPgstart = false;
TextOutput* tocPending = nullptr;
bool tocHit = false;
int counterFont = NOFONT;

bool isTocCounter(char letter) {
    return letter != 0 && settings.tocCounters.find(letter) != std::string::npos;
}

bool isCounterFontName(const std::string& name) {
    const std::string& wanted = settings.counterFontName;
    // Equal lengths let the loop below index both names with one counter.
    if (name.size() != wanted.size()) return false;
    if (!build().fontNameIgnoresCase) return name == wanted;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (toUpper(static_cast<unsigned char>(name[i])) !=
            toUpper(static_cast<unsigned char>(wanted[i])))
            return false;
    return true;
}

std::string locationText(bool header, const std::string& file, int page, int lineOrRow) {
    if (header) return "in header, footer or footnote";
    // The 64 spare bytes cover the format's own words, two numbers and the closing NUL.
    std::vector<char> text(file.size() + 64);
    std::snprintf(text.data(), text.size(), build().locationFormat, file.c_str(), page, lineOrRow);
    return text.data();
}

std::string locationText(bool header) {
    return locationText(header, curFile, curPage, curLine);
}

// Each global is reset by hand, so a new one needs a line here.
void runStateClear() {
    settings = RunSettings();
    curFile.clear();
    curPage = 1;
    curLine = 1;
    firstPgstart = false;
    tocPending = nullptr;
    tocHit = false;
    counterFont = NOFONT;
    warningsClear();
}

} // namespace tallix
