// Interactive screens and dialogs of the index generator. For now: the field
// checks of the file dialog, which automatic runs apply to the command line.
//
// Each check takes a field's text and returns 0 to refuse it, 1 to accept it,
// or 2 to accept it after changing the text.
#pragma once

#include <string>

namespace vorlex {

// An input document: empty (it ends the list), an existing name, or a name
// that exists with ".QMK" appended (which is then appended).
int infilecheck(std::string& name);

// The index to write: a name goodfnam accepts; ".NDX" is appended when the
// name holds no "." anywhere. A file already under that name is the
// previous index, read before the new one replaces it: it must open.
int outfilecheck(std::string& name);

// The boring-word dictionary: empty (none) or an existing name.
int borfilecheck(std::string& name);

// The first page number: one of the page-number forms, in at most 19
// characters.
int pagenumcheck(std::string& text);

} // namespace vorlex
