/*
 * Draws text windows directly on the screen and edits single lines in them, keeping no copy of the
 * text shown. win.row carries the state between calls: wn_open sets it to top - 1 for an empty
 * window, wn_putstring and wn_deleteline step it by two half-lines, and text and highlights are
 * placed relative to it. wn_getinput builds on these calls, then changes the caller's string and
 * the screen cells together, key by key. wn_open has to come first, since the other functions use
 * the bounds it stores.
 */
#include "screen/wn_window.h"

#include "screen/dv_grid.h"
#include "screen/ft_fonts.h"
#include "screen/gr_call.h"
#include "screen/kb_keys.h"
#include "screen/sc_build.h"
#include "screen/sc_screen.h"

namespace {

// The line editor's state for one wn_getinput call.
struct Field {
    Window& win;
    std::string& text;
    int start; // first column of the field
    int width; // the most characters it takes
    int cursor;
    bool insert = true;

    int row() const { return win.row; }
    int col(int index) const { return start + index; }
    int length() const { return static_cast<int>(text.size()); }

    // XORs a solid block over the cursor's cell, so a second call restores it, provided the cursor
    // has not moved in between.
    void toggleCursor() { sc_xor(row(), col(cursor), 0, GLYPH_SOLID, row() - 1, row()); }
    void eraseCells(int from, int to) { sc_erase(row() - 1, col(from), row(), col(to)); }
    void shift(int from, int to, int by) { sc_move(row() - 1, col(from), row(), col(to), 0, by); }

    // In "abc" with the cursor at 0, cells 1 and 2 move to 0 and 1 and cell 2 is erased. The
    // string shrinks last because the cell ranges come from its old length.
    void deleteUnderCursor() {
        if (cursor >= length()) return;
        shift(cursor + 1, length() - 1, -1);
        eraseCells(length() - 1, length() - 1);
        text.erase(static_cast<size_t>(cursor), 1);
    }

    // The limits hold in overwrite mode too, so a full field refuses even a replacement. A bufSize
    // of 3 admits two characters.
    bool type(int ch, int bufSize) {
        if (length() >= width || length() >= bufSize - 1) return false;
        if (insert) {
            // The cells move before the string grows, while length() - 1 is still the last one
            // shown.
            shift(cursor, length() - 1, 1);
            text.insert(static_cast<size_t>(cursor), 1, static_cast<char>(ch));
        } else if (cursor < length()) {
            text[static_cast<size_t>(cursor)] = static_cast<char>(ch);
        } else {
            text += static_cast<char>(ch);
        }
        // Glyphs are ORed in, so an old one would show through if its cell were not erased first.
        eraseCells(cursor, cursor);
        if (ch != ' ')
            sc_or(row(), col(cursor), ft_char2font(STANDARD), kb_toxfont(ch), row() - 1, row());
        ++cursor;
        return true;
    }
};

} // namespace

void wn_open(Window& win, int t, int b, int l, int r) {
    win.top = static_cast<int16_t>(t + 1);
    win.bot = static_cast<int16_t>(b);
    win.lft = static_cast<int16_t>(l);
    win.rgt = static_cast<int16_t>(r);
    // The first wn_putstring adds 2 and so draws at top + 1, covering half-lines top and top + 1.
    win.row = static_cast<int16_t>(t);
    sc_erase(t, l, b, r);
    for (int c = l; c <= r; ++c)
        sc_or(t, c, 0, GLYPH_RULE, 0, b);
}

void wn_putstring(Window& win, std::string_view s) {
    win.row = static_cast<int16_t>(win.row + 2);
    if (win.row > win.bot) {
        // The new line takes the last line's row once the others moved up,
        // so that lines keep their spacing in a window of any height.
        const int last = win.row - 2 > win.top ? win.row - 2 : win.bot;
        sc_move(win.top + 2, win.lft, last, win.rgt, -2, 0);
        sc_erase(last - 1, win.lft, last, win.rgt);
        win.row = static_cast<int16_t>(last);
    }
    wn_puttext(win, s, 0, 0, true);
}

// Each call starts in the STANDARD font. A blank advances the column without drawing, so whatever
// was in its cell stays.
void wn_puttext(Window& win, std::string_view s, int line, int col, bool escapes) {
    const ScreenBuild& b = sc_build();
    int font = ft_char2font(STANDARD);
    int row = win.row - 2 * line;
    for (size_t i = 0; i < s.size() && win.lft + col <= win.rgt; ++i) {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        if (escapes && ch == static_cast<unsigned char>(b.fontEscape)) {
            bool doubled = b.escapeDoubles && i + 1 < s.size() && s[i + 1] == b.fontEscape;
            if (!doubled) {
                // Neither the escape nor its position character uses a column; an escape that ends
                // the text is dropped.
                if (++i < s.size()) font = ft_char2font(static_cast<unsigned char>(s[i]));
                continue;
            }
            ++i; // one escape character, drawn below
        }
        if (ch != ' ') sc_or(row, win.lft + col, font, kb_toxfont(ch), win.top, win.bot);
        ++col;
    }
}

void wn_deleteline(Window& win) {
    if (win.row < win.top) return;
    sc_erase(win.row - 1, win.lft, win.row, win.rgt);
    win.row = static_cast<int16_t>(win.row - 2);
}

void wn_clear(Window& win) {
    sc_erase(win.top, win.lft, win.bot, win.rgt);
    win.row = static_cast<int16_t>(win.top - 1);
}

void wn_hilite(Window& win, int line, int from, int to) {
    for (int c = from; c <= to && win.lft + c <= win.rgt; ++c)
        sc_xor(win.row - 2 * line, win.lft + c, 0, GLYPH_SOLID, win.top, win.bot);
}

int wn_getinput(Window& win, std::string_view prompt, std::string& text, int bufSize,
                FieldCheck check) {
    int promptLength = static_cast<int>(prompt.size());
    wn_putstring(win, prompt);
    wn_puttext(win, text, 0, promptLength, false);
    // The width leaves one cell for the cursor behind the last character: a field from column 6 to
    // 15 takes 9. Prompt bytes are counted as columns, so a font change in the prompt would leave
    // a gap before the text.
    Field f{win, text, win.lft + promptLength, win.rgt - (win.lft + promptLength),
            static_cast<int>(text.size())};
    for (;;) {
        f.toggleCursor();
        uint16_t key = kb_waitch();
        // The block goes off before the key acts; otherwise shifting cells would carry it along.
        f.toggleCursor();
        switch (key) {
        case KEY_BACKSPACE_CODE:
            if (f.cursor > 0) {
                --f.cursor;
                f.deleteUnderCursor();
            }
            break;
        case KEY_DEL_CODE:
            f.deleteUnderCursor();
            break;
        case KEY_CTRL_BACKSPACE_CODE:
            f.eraseCells(0, f.length() - 1);
            text.clear();
            f.cursor = 0;
            break;
        case KEY_HOME_CODE:
            f.cursor = 0;
            break;
        case KEY_END_CODE:
            f.cursor = f.length();
            break;
        case KEY_LEFT_CODE:
            if (f.cursor > 0) --f.cursor;
            break;
        case KEY_RIGHT_CODE:
            if (f.cursor < f.length()) ++f.cursor;
            break;
        case KEY_INS_CODE:
            f.insert = !f.insert;
            break;
        case KEY_ENTER_CODE:
            switch (check(text)) {
            case 0:
                beep();
                break;
            case 2:
                // The check may have changed the length, so the field is erased up to the right
                // edge before the new text is drawn.
                sc_erase(f.row() - 1, f.start, f.row(), win.rgt);
                wn_puttext(win, text, 0, promptLength, false);
                return 1;
            default:
                return 1;
            }
            break;
        case KEY_ESC_CODE:
            return 0;
        default:
            if (key < 32 || key > 255 || !f.type(key, bufSize)) beep();
            break;
        }
    }
}
