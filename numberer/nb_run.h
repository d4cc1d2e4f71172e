// The settings of a numbering run (fixed by the command line) and the state
// that the passes share: where the input is, the counter font, the table of
// contents.
#pragma once

#include <cstdint>
#include <string>

class TextOutput;

namespace tallix {

constexpr int NOFONT = -1;

struct RunSettings {
    int16_t tocColumn = 60;                   // -C
    std::string counterFontName = "COUNTER";  // -F, at most 8 characters
    std::string refFileName;                  // -N; empty: derived from the first document
    bool removeVars = false;                  // -R
    std::string styleFileName = "CONFIG.NUM"; // -S
    std::string tocCounters;                  // -T, upper-cased
};

extern RunSettings settings;

// Where the input is, for error locations (set by the passes).
extern std::string curFile;
extern int16_t curPage;
extern int16_t curLine;

// Set before each pass: the first page start found sets the page counter.
extern bool firstPgstart;
// The table of contents while its opening is still to be written, else null.
extern TextOutput* tocPending;
// Set in pass 2 when a counter of `tocCounters` is stepped or set; cleared
// before each paragraph or row group.
extern bool tocHit;
// The font that the documents name `counterFontName`: a font position in
// `tallix`, a font character in `tallix3`; NOFONT until a document names it.
// Cleared at the start of each pass.
extern int counterFont;

bool isTocCounter(char letter);
// Whether a document's font name is the counter font (the build decides
// whether case matters).
bool isCounterFontName(const std::string& name);

// "in header, footer or footnote" with `header` set, else the build's
// "in %s, page %d, line %d" (or row) with the given place.
std::string locationText(bool header, const std::string& file, int page, int lineOrRow);
// The same for the current input (`curFile`, `curPage`, `curLine`).
std::string locationText(bool header);

// Settings back to their defaults and the shared state cleared.
void runStateClear();

} // namespace tallix
