#include "index/if_review.h"

#include <cstring>
#include <memory>
#include <string>

#include "index/cd_build.h"
#include "index/cd_run.h"
#include "index/ha_table.h"
#include "index/if_screens.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "platform/pl_signals.h"
#include "screen/ft_fonts.h"
#include "screen/gr_call.h"
#include "screen/kb_keys.h"
#include "screen/me_menu.h"
#include "screen/sc_build.h"
#include "screen/wn_window.h"

namespace vorlex {

WordQueue dispQueue(MAXPHRASELEN);

namespace {

// Set when the user confirmed the quit dialog inside a question that
// cannot say so itself (the flip dialog).
bool quitChosen = false;

// An entry's text as the word area draws it, and the columns it takes. A
// character of a font without screen glyphs (a document's font whose
// screen font the system directory lacks) is drawn in the standard font
// rather than left out.
struct Shown {
    std::string text;
    int width = 0;
};

Shown shownText(const char* text) {
    const ScreenBuild& b = sc_build();
    const int standard = ft_char2font(STANDARD);
    Shown out;
    int font = standard, drawn = standard;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == b.fontEscape) {
            bool doubled = b.escapeDoubles && p[1] == b.fontEscape;
            if (!doubled) {
                if (!p[1]) break;
                font = ft_char2font(static_cast<unsigned char>(*++p));
                continue;
            }
            ++p;
        }
        int code = kb_toxfont(static_cast<unsigned char>(c));
        int wanted = c == ' ' || ft_addr(font, code) ? font : standard;
        if (wanted != drawn) {
            out.text += b.fontEscape;
            out.text += static_cast<char>(ft_font2char(wanted));
            drawn = wanted;
        }
        out.text += c;
        if (c == b.fontEscape) out.text += c;
        ++out.width;
    }
    return out;
}

Word* newest() {
    return dispQueue.look(dispQueue.length() - 1);
}

// The classification shown for an entry.
const char* typeName(const Word* entry) {
    return entry->phrase ? ms_types[0] : ms_types[entry->type];
}

// Moves `entry` into the table. An entry left undecided (the newest one
// when the user quits) changes no decision the table holds for it: a
// maybe entry stays maybe.
void keep(Word* entry, Run& run) {
    if (entry->type == WD_NONE)
        if (const Word* known = run.table.find(entry)) entry->type = known->type;
    run.add(entry);
}

void keepAll(Run& run) {
    while (Word* entry = dispQueue.remove())
        keep(entry, run);
}

// The quit dialog; Ctrl+C in it answers Yes.
bool askQuit() {
    return if_quit() == 1 || kb_break();
}

// The review menu until an item is chosen; Ctrl+C chooses Quit.
int chooseItem() {
    unsigned char path[4] = {};
    for (;;) {
        if (me_nu(ms_menu, path, 0) == 1) return path[0];
        if (kb_break()) return RI_QUIT;
    }
}

// What the menu lines show while a phrase is selected: the menu as Phrase
// left it.
void showPhraseItem() {
    me_disp(static_cast<const char*>(ms_menu[0].ME_SUCC),
            static_cast<const char*>(ms_menu[RI_PHRASE].ME_SUCC));
}

// The classification of the newest entry, asked with the review menu. 0
// when the user quit.
int classify(Word* word, Run& run) {
    for (;;) {
        switch (chooseItem()) {
        case RI_MAYBE:
            word->type = WD_MAYBE;
            return 1;
        case RI_BORING:
            word->type = WD_BORING;
            return 1;
        case RI_INCLUDE:
            word->type = WD_INCLUDE;
            return 1;
        case RI_PHRASE:
            return if_phrase(run);
        default:
            if (askQuit()) return 0;
        }
    }
}

// Highlights exactly the lines 0 to `to` - 1, `from` being highlighted now.
void selectLines(int from, int to) {
    while (from < to)
        if_hiliteWord(from++);
    while (from > to)
        if_hiliteWord(--from);
}

// The closing step's message and its OK.
void closing(Run& run) {
    keepAll(run);
    me_disp(nullptr, ms_done);
    int16_t choice = 0;
    me_list(ms_ok, choice);
}

} // namespace

int if_phraseLines() {
    int words = 0, lines = 0;
    size_t bytes = 0;
    for (int i = dispQueue.length() - 1; i >= 0; --i) {
        const Word* entry = dispQueue.look(i);
        words += entry->phraseLength();
        // A queued phrase may lose a byte when the join unflips it: its
        // length now is the most it takes.
        bytes += std::strlen(entry->word) + (lines ? SEPARATORLEN : 0);
        if (words > MAXPHRASELEN || bytes >= static_cast<size_t>(PHRASEBUFSIZE)) break;
        ++lines;
    }
    return lines;
}

void if_hiliteWord(int k) {
    const Word* entry = dispQueue.look(dispQueue.length() - k - 1);
    if (!entry) return;
    int width = shownText(entry->word).width;
    if (width > 0) wn_hilite(wordArea, k, 0, width - 1);
}

int if_flip(Word* phrase) {
    int n = phrase->phraseLength();
    if (n < 2) return 0;
    if (n > 4) n = 4;
    for (;;) {
        me_disp(nullptr, ms_flip);
        int16_t choice = 0;
        if (me_list(ms_fliplist[n - 2], choice) == 1) {
            if (choice != 0) phrase->flip(choice);
            return choice;
        }
        if (!kb_break()) return 0; // Esc: not flipped
        if (askQuit()) {
            quitChosen = true;
            return 0;
        }
    }
}

int if_phrase(Run& run) {
    quitChosen = false;
    const int m = if_phraseLines();
    if_hiliteWord(0);
    int k = 1;
    for (bool selected = false; !selected;) {
        uint16_t key = kb_getch();
        if (key == KEY_UP_CODE) {
            if (k < m) if_hiliteWord(k++);
        } else if (key == KEY_DOWN_CODE) {
            if (k > 1) if_hiliteWord(--k);
        } else if (key == KEY_ENTER_CODE) {
            selected = true;
        } else if (key >= '1' && key <= '9' && key - '0' <= m) {
            selectLines(k, key - '0');
            k = key - '0';
            selected = true;
        } else if (kb_break()) {
            if (askQuit()) {
                selectLines(k, 0);
                return 0;
            }
            showPhraseItem();
        } else {
            beep();
        }
    }
    while (dispQueue.length() > k)
        keep(dispQueue.remove(), run);
    // if_phraseLines made sure the joined text fits.
    Word* p = dispQueue.glue(k);
    if_flip(p);
    p->type = WD_INCLUDE;
    wn_deleteline(wordArea);
    for (int i = 1; i < k; ++i) {
        wn_deleteline(wordArea);
        wn_deleteline(typeArea);
    }
    wn_putstring(wordArea, shownText(p->word).text);
    return quitChosen ? 0 : 1;
}

int if_showWord(Word* word, Run& run) {
    if (!word) {
        closing(run);
        return 0;
    }
    for (int i = dispQueue.length() - 1; i >= 0; --i) {
        Word* entry = dispQueue.look(i);
        if (*entry == *word && !word->maybe()) {
            ha_keepSpelling(entry, word->word);
            entry->pages.add(word->pages);
            delete word;
            return 1;
        }
    }
    if (dispQueue.isfull()) keep(dispQueue.remove(), run);
    dispQueue.add(word);
    wn_putstring(typeArea, "");
    wn_putstring(wordArea, shownText(word->word).text);
    quitChosen = false;
    const char* name = nullptr;
    if (word->phrase) {
        // Marked in the document, and so already included.
        if (word->flipLength() == 0 && if_flip(word) != 0) {
            wn_deleteline(wordArea);
            wn_putstring(wordArea, shownText(word->word).text);
            if (build().review.flipKeepsShown) {
                name = typeName(word);
                keepAll(run);
            }
        }
    } else if (!classify(word, run)) {
        quitChosen = true;
    }
    if (quitChosen) {
        keepAll(run);
        return 0;
    }
    wn_deleteline(typeArea);
    wn_putstring(typeArea, name ? name : typeName(newest()));
    return 1;
}

int if_done(Run& run) {
    closing(run);
    return 0;
}

void if_keepWords(Run& run) {
    while (Word* entry = dispQueue.remove()) {
        if (run.table.hasRoomFor(entry))
            keep(entry, run);
        else
            delete entry; // the table is full: what it holds is written
    }
}

void if_beginReview(Run& run) {
    run.reviewer = std::make_unique<InteractiveReviewer>();
    if_muteWhileOpen(run.reporter);
    pl_setInterruptAsKey(true);
}

namespace {

void dropShown() {
    while (Word* entry = dispQueue.remove())
        delete entry;
}

} // namespace

InteractiveReviewer::InteractiveReviewer() {
    dropShown(); // a review before this one in the same process
}

InteractiveReviewer::~InteractiveReviewer() {
    dropShown();
}

bool InteractiveReviewer::word(Word* word, Run& run) {
    const Word* known = run.table.find(word);
    if (known && !known->maybe()) {
        run.add(word);
        return true;
    }
    return if_showWord(word, run) != 0;
}

bool InteractiveReviewer::phrase(Word* phrase, Run& run) {
    if (run.table.find(phrase)) {
        run.add(phrase);
        return true;
    }
    return if_showWord(phrase, run) != 0;
}

bool InteractiveReviewer::text(const TokenText& token, int chapter, int16_t page, Run& run) {
    const Word* known = run.table.findText(token);
    if (!known || known->maybe()) return false;
    run.addText(token, chapter, page, WD_NONE);
    return true;
}

void InteractiveReviewer::done(Run& run, bool quit) {
    if (build().review.closingAfterQuit)
        if_done(run);
    else if (!quit)
        if_showWord(nullptr, run);
}

} // namespace vorlex
