/*
 * Draws menus and prompts at the bottom of the screen and runs their key loops. Items are not
 * stored: their columns and hot keys are worked out from the item line's text. Highlight and
 * cursor are XORed solid glyphs, so each loop draws the mark, waits for a key, and draws it again
 * to remove it before acting. me_nu calls itself for a submenu, and each level writes one byte of
 * the path. sc_bot must be set before anything is drawn, since the rows and the clipping band
 * derive from it.
 */
#include "screen/me_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screen/dv_grid.h"
#include "screen/ft_fonts.h"
#include "screen/gr_call.h"
#include "screen/he_help.h"
#include "screen/kb_keys.h"
#include "screen/sc_screen.h"

int16_t sc_bot = 0;

namespace {

int line1() {
    return sc_bot + 3;
}
int line2() {
    return sc_bot + 5;
}

struct Item {
    int first, last; // columns of its first and last character
};

// "Yes   No" gives {0, 2} and {6, 7}.
std::vector<Item> items(const char* line) {
    std::vector<Item> out;
    int n = static_cast<int>(std::strlen(line));
    int i = 0;
    while (i < n) {
        while (i < n && line[i] == ' ')
            ++i;
        // Trailing blanks end here; without this test they would add an item with no characters.
        if (i >= n) break;
        int first = i;
        // A blank ends the item only when another blank or the end of the line follows, so "One
        // Two" is the single item {0, 6}.
        while (i < n && !(line[i] == ' ' && (i + 1 >= n || line[i + 1] == ' ')))
            ++i;
        out.push_back({first, i - 1});
    }
    return out;
}

int hotKeyOf(const char* line, const Item& item) {
    for (int i = item.first; i <= item.last; ++i) {
        char c = line[i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
    }
    return 0;
}

// Makes q, Q and Alt+Q equal: kb_alt turns 16 * 256 into 'Q', and other keys are capitalised to
// match the capitals that hotKeyOf finds.
int hotKeyCharacter(uint16_t key) {
    int alt = kb_alt(key);
    return alt ? alt : kb_toupper(key);
}

// n counts from 1. A number outside the list draws nothing, which is what happens in me_list when
// the line has no items.
void hiliteItem(const std::vector<Item>& list, int n) {
    if (n >= 1 && n <= static_cast<int>(list.size()))
        me_hilite(list[static_cast<size_t>(n) - 1].first, list[static_cast<size_t>(n) - 1].last);
}

const char* itemLineOf(const me_line* menu) {
    return static_cast<const char*>(menu[0].ME_SUCC);
}

// For a submenu the second line previews the submenu's own item line.
const char* helpLineOf(const me_line* menu, int k) {
    const me_line& item = menu[k];
    if (item.ME_LEAF) return static_cast<const char*>(item.ME_SUCC);
    return itemLineOf(static_cast<const me_line*>(item.ME_SUCC));
}

// The line editor of me_getstr and me_getnum.
int editOnLine1(const char* prompt, std::string& buf, int max,
                bool (*accepts)(int ch, bool first)) {
    // Leaves a column for the cursor after the longest typed text: with psc_rgt 79 and "Name? "
    // there is room for 72 characters.
    int room = psc_rgt - 1 - static_cast<int>(std::strlen(prompt));
    if (max > room) max = room;
    // Editing works on a copy, so Esc leaves buf as it was.
    std::string text = buf;
    bool fresh = true; // the old value is shown until the first character
    for (;;) {
        me_show((std::string(prompt) + text).c_str(), line1());
        int cursor = static_cast<int>(std::strlen(prompt) + text.size());
        sc_xor(line1(), cursor, 0, GLYPH_SOLID, sc_bot + 1, psc_bot);
        uint16_t key = kb_getch();
        // The second XOR takes the cursor away before the text changes or the function returns.
        sc_xor(line1(), cursor, 0, GLYPH_SOLID, sc_bot + 1, psc_bot);
        if (key == KEY_ESC_CODE) return 0;
        if (key == KEY_ENTER_CODE) {
            buf = text;
            return 1;
        }
        if (key == KEY_BACKSPACE_CODE) {
            if (fresh) text.clear();
            if (!text.empty()) text.pop_back();
            fresh = false;
            continue;
        }
        // Codes from 256 up, such as cursor and Alt keys, become 0 and are refused with the bell.
        int ch = key < 256 ? kb_toupper(key) : 0;
        // While the old value is still shown, the key counts as the first character, because
        // accepting it clears that value. This is how "-" can replace a shown 12.
        if (!ch || !kb_toxfont(ch) || !accepts(ch, fresh || text.empty())) {
            beep();
            continue;
        }
        // Comes after the acceptance test, so a refused key does not wipe the old value.
        if (fresh) text.clear();
        fresh = false;
        if (static_cast<int>(text.size()) >= max) {
            beep();
            continue;
        }
        text += static_cast<char>(ch);
    }
}

} // namespace

void me_show(const char* text, int row) {
    // A glyph at a row also covers the half-line above it, so both are cleared; sc_or would
    // otherwise mix new glyphs with old ones.
    sc_erase(row - 1, 0, row, psc_rgt);
    if (!text) return;
    for (int col = 0; text[col] && col <= psc_rgt; ++col) {
        unsigned char ch = static_cast<unsigned char>(text[col]);
        if (ch != ' ') sc_or(row, col, ft_char2font(STANDARD), kb_toxfont(ch), sc_bot + 1, psc_bot);
    }
}

void me_frame() {
    int row = psc_bot - 4;
    sc_erase(row, 0, row, psc_rgt);
    for (int col = 0; col <= psc_rgt; ++col)
        sc_or(row, col, 0, GLYPH_RULE, sc_bot + 1, psc_bot);
}

// Calling this twice with the same columns restores the line.
void me_hilite(int from, int to) {
    for (int col = from; col <= to; ++col)
        sc_xor(line1(), col, 0, GLYPH_SOLID, sc_bot + 1, psc_bot);
}

// Returns the item number from 1, or 0 if none matches. When two items share a hot key, the first
// one wins.
int me_match(uint16_t key, const char* itemLine) {
    int wanted = hotKeyCharacter(key);
    std::vector<Item> list = items(itemLine);
    for (size_t k = 0; k < list.size(); ++k)
        if (hotKeyOf(itemLine, list[k]) == wanted) return static_cast<int>(k) + 1;
    return 0;
}

void me_disp(const char* text1, const char* text2) {
    me_show(text1, line1());
    me_show(text2, line2());
}

int me_list(const char* itemLine, int16_t& choice) {
    me_show(itemLine, line1());
    std::vector<Item> list = items(itemLine);
    int count = static_cast<int>(list.size());
    int n = choice + 1;
    // A starting choice outside the list falls back to the first item.
    if (n < 1 || n > count) n = 1;
    for (;;) {
        hiliteItem(list, n);
        uint16_t key = kb_getch();
        // Unmarks the item before any branch, so every way out leaves the line plain.
        hiliteItem(list, n);
        int picked = 0;
        if (key == KEY_ESC_CODE) return 0;
        if (key == KEY_LEFT_CODE) {
            n = n > 1 ? n - 1 : count;
        } else if (key == KEY_RIGHT_CODE) {
            n = n < count ? n + 1 : 1;
        } else if (key == KEY_ENTER_CODE && count > 0) {
            // A hot key picks its item at once, without moving the highlight there first. On a
            // line without items even Enter ends up at the bell.
            picked = n;
        } else if (!(picked = me_match(key, itemLine))) {
            beep();
        }
        if (picked) {
            choice = static_cast<int16_t>(picked - 1);
            return 1;
        }
    }
}

int me_nu(const me_line* menu, unsigned char* path, uint16_t key) {
    const char* itemLine = itemLineOf(menu);
    if (key) {
        int m = me_match(key, itemLine);
        // A typed key that names a leaf is answered before anything is drawn. One that names a
        // submenu stays in pending and is handled by the first pass of the loop without waiting.
        if (m && menu[m].ME_LEAF) {
            path[0] = static_cast<unsigned char>(m);
            return 1;
        }
    }
    std::vector<Item> list = items(itemLine);
    int count = static_cast<int>(list.size());
    me_show(itemLine, line1());
    me_show(nullptr, line2());
    int n = 1;
    uint16_t pending = key;
    for (;;) {
        me_show(helpLineOf(menu, n), line2());
        if (!pending) {
            hiliteItem(list, n);
            pending = kb_getch();
            hiliteItem(list, n);
        }
        uint16_t k = pending;
        pending = 0;
        int chosen = 0;
        if (k == KEY_TAB_CODE || k == ' ' || k == KEY_RIGHT_CODE) {
            n = n < count ? n + 1 : 1;
        } else if (k == KEY_SHIFT_TAB_CODE || k == KEY_LEFT_CODE) {
            n = n > 1 ? n - 1 : count;
        } else if (k == KEY_ESC_CODE) {
            return 0;
        } else if (k == KEY_UP_CODE) {
            return -1;
        } else if (kb_alt(k) == HelpChar) {
            // Help runs in text mode, so the display is rebuilt after the return to graphics:
            // first ed_refresh, then the rule and the item line. The help line follows at the top
            // of the loop.
            sc_text();
            he_lp(itemLine + list[static_cast<size_t>(n) - 1].first);
            sc_graph();
            ed_refresh();
            me_frame();
            me_show(itemLine, line1());
        } else if (k == KEY_ENTER_CODE) {
            chosen = n;
        } else if (k == KEY_DOWN_CODE) {
            // Down on a leaf is ignored, without a bell.
            if (!menu[n].ME_LEAF) chosen = n;
        } else if (int m = me_match(k, itemLine)) {
            n = m;
            me_show(helpLineOf(menu, n), line2());
            chosen = m;
        } else {
            beep();
        }
        if (!chosen) continue;
        path[0] = static_cast<unsigned char>(chosen);
        if (menu[chosen].ME_LEAF) return 1;
        // Passes 0 because the key that opened the submenu is used up.
        int r = me_nu(static_cast<const me_line*>(menu[chosen].ME_SUCC), path + 1, 0);
        // Only Up (-1) comes back to this level, which redraws itself and stands on the item it
        // had opened. A choice or Esc passes out through all levels.
        if (r != -1) return r;
        me_show(itemLine, line1());
        me_show(nullptr, line2());
        n = chosen;
    }
}

int me_getstr(const char* prompt, std::string& buf, int max) {
    return editOnLine1(prompt, buf, max, [](int, bool) { return true; });
}

int me_getnum(const char* prompt, int16_t& number) {
    std::string text = std::to_string(number);
    // Six characters are enough for "-32768".
    int r = editOnLine1(prompt, text, 6, [](int ch, bool first) {
        return (ch >= '0' && ch <= '9') || (first && ch == '-');
    });
    // atoi turns an empty text or a lone "-" into 0.
    if (r) number = static_cast<int16_t>(std::atoi(text.c_str()));
    return r;
}
