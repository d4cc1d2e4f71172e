// Menus and prompts on the two lines of the menu area at the bottom of the
// screen: an item line with one item highlighted, moved with the cursor
// keys and chosen with Enter or the item's hot key, and a second line that
// explains the highlighted item.
//
// An item line separates its items by runs of two or more blanks (a single
// blank belongs to the item). An item's hot key is its first digit or
// capital letter.
#pragma once

#include <cstdint>
#include <string>

// The last row above the menu area; menu line 1 is at sc_bot + 3, line 2
// at sc_bot + 5, the area's rule at sc_bot + 1.
extern int16_t sc_bot;

// A menu is an array of records: record 0's ME_SUCC is the item line;
// record k's is item k's help line (a leaf) or its submenu's array.
struct me_line {
    uint8_t ME_LEAF;
    const void* ME_SUCC;
};

// Shows two texts on the menu lines; a null text leaves its line empty.
void me_disp(const char* text1, const char* text2);

// Lets the user pick an item of `itemLine`; `choice` is the 0-based item
// highlighted first and, on return 1, the item picked. 0 for Esc (choice
// unchanged).
int me_list(const char* itemLine, int16_t& choice);

// Runs `menu`; `key` is a key already typed (0 for none). 1 when a leaf was
// chosen (the item numbers of every level in consecutive bytes of `path`),
// 0 for Esc, -1 for Up in this menu.
int me_nu(const me_line* menu, unsigned char* path, uint16_t key);

// Edits `buf` on menu line 1 after `prompt`, at most `max` characters
// (fewer when the line is shorter); letters are stored in capitals. 1 on
// Enter, 0 on Esc.
int me_getstr(const char* prompt, std::string& buf, int max);
// The same on the decimal form of `number`: digits and a leading "-".
int me_getnum(const char* prompt, int16_t& number);

// Helpers, exposed for the word review and the tests.
void me_show(const char* text, int row);
void me_frame();
void me_hilite(int from, int to);
int me_match(uint16_t key, const char* itemLine);
