#include "index/cd_review.h"

#include "index/cd_run.h"
#include "index/ha_table.h"
#include "index/wd_entry.h"

namespace vorlex {

// Adding as maybe decides both cases at once: a maybe entry takes the type
// of the word merged into it, any other entry keeps its own.
bool AutomaticReviewer::word(Word* word, Run& run) {
    word->type = WD_MAYBE;
    run.add(word);
    return true;
}

bool AutomaticReviewer::phrase(Word* phrase, Run& run) {
    if (run.settings.flipPhrases && phrase->flipLength() == 0 && phrase->flipto == 0)
        phrase->flip(1);
    run.add(phrase);
    return true;
}

bool AutomaticReviewer::text(const TokenText& token, int chapter, int16_t page, Run& run) {
    run.addText(token, chapter, page, WD_MAYBE);
    return true;
}

} // namespace vorlex
