// The collation of index words: a lower-case map that decides when two words
// are the same word, and a weight per character that decides their order.
// Both come from the sort-order file "VORLEX.SOR" when there is one, else from
// the built-in order (character codes, letters folded to lower case, the phrase
// tie "~" sorted as a blank).
#pragma once

class TextInput;

// Indexed by the unsigned character code. They hold the built-in order until
// dr_sort is called.
extern unsigned char dr_lower[256]; // the character c counts as for equality
extern unsigned char dr_order[256]; // the weight of c in the collation

// Builds both tables from the sort-order file `path` (its name resolved the
// way every name is), or the built-in order when it cannot be opened.
void dr_sort(const char* path);

// Builds both tables from an open sort-order stream, read in pieces of at most
// 79 characters; each piece is one line of weight.
void dr_sortFrom(TextInput& in);

// The built-in order.
void dr_sortBuiltin();

// Negative, zero or positive as `a` sorts before, with or after `b`. Line-format
// font switches (a backslash and one character) are skipped; a doubled
// backslash counts as one.
int wordcomp(const char* a, const char* b);

// The number of characters of `text` that the lower-case map changes.
int dr_caps(const char* text);
