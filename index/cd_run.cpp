/*
 * Keeps the phrase-start index in step with a run's word table, and gives each run the same module
 * settings to start from. `Run::add` stores a word and has `PhraseStarts` note the resulting
 * entry; `mayStart` later asks a bit filter and then the set of starts.
 */
#include "index/cd_run.h"

#include "index/cd_build.h"
#include "index/rd_ahead.h"
#include "index/rd_scan.h"
#include "index/wd_entry.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

// `hasEscape` tells a start cut at an escape byte from a text that ran to its end.
std::string foldedStart(const char* text, bool& hasEscape) {
    const unsigned char escape = dr_lower[static_cast<unsigned char>(build().escapeByte)];
    std::string start;
    hasEscape = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = dr_lower[*p];
        if (c == escape) {
            hasEscape = true;
            break;
        }
        start += static_cast<char>(c);
    }
    return start;
}

// Whether a character of `text` folds to the escape byte.
bool holdsEscape(const char* text) {
    const unsigned char escape = dr_lower[static_cast<unsigned char>(build().escapeByte)];
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (dr_lower[*p] == escape) return true;
    return false;
}

} // namespace

namespace {

// The filter's hash of the start foldedStart makes of `text` (its first
// STARTHASHCHARS characters), without making it.
constexpr int STARTHASHCHARS = 8;
// Must fold and stop just as `foldedStart` does, or `holds` would miss real starts. Starts alike
// in their first eight characters, such as `eigenvalue` and `eigenvalues`, share a hash; the set
// tells them apart.
uint32_t startHashOf(const char* text) {
    const unsigned char escape = dr_lower[static_cast<unsigned char>(build().escapeByte)];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t h = 0;
    for (int i = 0; i < STARTHASHCHARS && p[i]; ++i) {
        const unsigned char c = dr_lower[p[i]];
        if (c == escape) break;
        h = h * 31u + c;
    }
    return h;
}

} // namespace

void PhraseStarts::note(const Word* entry) {
    if (!holdsEscape(entry->word)) return;
    bool hasEscape;
    std::string start = foldedStart(entry->word, hasEscape);
    if (!hasEscape) return;
    filter_.set(startHashOf(entry->word) % FILTERBITS);
    starts_.insert(std::move(start));
}

// A text whose start has a hash no start has is none.
bool PhraseStarts::holds(const char* text) const {
    if (!filter_.test(startHashOf(text) % FILTERBITS)) return false;
    bool hasEscape;
    return starts_.count(foldedStart(text, hasEscape)) != 0;
}

// These settings are shared by the whole process, so making a second `Run` also resets them for
// one still in use.
void cd_resetModules() {
    ft_reset();
    squiggle[1] = ' ';
    rd_clearLookahead();
    dr_sortBuiltin();
}

Run::Run() : reviewer(std::make_unique<AutomaticReviewer>()), readAhead(rd_mayReadAhead()) {
    cd_resetModules();
}

const IndexFormat& Run::format() const {
    return *build().format;
}

// Notes the entry the table returns, not `word`, which may have been merged into an older entry.
Word* Run::add(Word* word) {
    Word* entry = table.add(word);
    if (entry) phraseStarts.note(entry);
    return entry;
}

} // namespace vorlex
