// Windows: rectangular text areas of the screen that behave like small
// terminals. Lines are appended at the bottom and scroll up; the last lines
// can be removed again; parts of a line can be highlighted; and a line can
// be edited by the user. A text line occupies two half-lines: the line at
// row r covers half-lines r - 1 and r, and its glyphs are drawn at r.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Window {
    int16_t top; // first half-line of the text area (one below the rule)
    int16_t bot; // last half-line of the window
    int16_t lft; // first column
    int16_t rgt; // last column
    int16_t row; // row of the last line written; top - 1 when empty
};

// A window whose rule lies on half-line t and whose area spans rows t to
// b and columns l to r: erased, then topped by its rule.
void wn_open(Window& win, int t, int b, int l, int r);

// Appends a line (font changes inside `s` honoured), scrolling when full.
void wn_putstring(Window& win, std::string_view s);

// Draws `s` into an existing line: `line` counts upward from the last line
// written (0), `col` is the column within the window, `escapes` says
// whether font changes are honoured. Text beyond the right edge is cut.
void wn_puttext(Window& win, std::string_view s, int line, int col, bool escapes);

// Removes the last line; an empty window stays as it is.
void wn_deleteline(Window& win);

// Empties the window; its rule stays.
void wn_clear(Window& win);

// Toggles the highlight over window columns from to `to` of a line.
void wn_hilite(Window& win, int line, int from, int to);

// A field check: 0 refuses the text, 1 accepts it, 2 accepts it after
// changing it.
using FieldCheck = int (*)(std::string& text);

// Lets the user edit `text` on a new line after `prompt`: 1 when the text
// was accepted (Enter and `check`), 0 when the user gave up with Esc (the
// text keeps what was typed). The text stays below `bufSize` characters.
int wn_getinput(Window& win, std::string_view prompt, std::string& text, int bufSize,
                FieldCheck check);
