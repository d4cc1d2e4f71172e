#include "index/cd_run.h"

#include "index/cd_build.h"
#include "index/rd_ahead.h"
#include "index/rd_scan.h"
#include "index/wd_entry.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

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

void PhraseStarts::note(const Word* entry) {
    if (!holdsEscape(entry->word)) return;
    bool hasEscape;
    std::string start = foldedStart(entry->word, hasEscape);
    if (hasEscape) starts_.insert(std::move(start));
}

bool PhraseStarts::holds(const char* text) const {
    bool hasEscape;
    return starts_.count(foldedStart(text, hasEscape)) != 0;
}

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

Word* Run::add(Word* word) {
    Word* entry = table.add(word);
    if (entry) phraseStarts.note(entry);
    return entry;
}

} // namespace vorlex
