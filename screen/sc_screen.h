// The screen primitives: the display driver's functions in the toolkit's
// units (rows in half-lines, columns from 0), called the way the build's
// drivers expect.
#pragma once

void sc_init();  // function 0: start the driver
void sc_term();  // function 1: the program is done with the display
void sc_text();  // function 2: text mode
void sc_graph(); // function 3: graphics mode

// The glyph `code` of the font at `position` at (row, col), ORed or XORed
// into the screen, nothing drawn outside half-lines top to bot.
void sc_or(int row, int col, int font, int code, int top, int bot);
void sc_xor(int row, int col, int font, int code, int top, int bot);

// Rows r1 to r2 and columns c1 to c2, inclusive.
void sc_erase(int r1, int c1, int r2, int c2);
void sc_move(int r1, int c1, int r2, int c2, int dr, int dc);
