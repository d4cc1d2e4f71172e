// Warnings of a numbering run: what the run mended or left undone without
// failing, on standard error, so that the texts of standard output stay
// exactly what they were.
#pragma once

#include <string>

namespace tallix {

// "TALLIX WARNING: SUBJECT TEXT.\n" on standard error.
void warning(const std::string& subject, const std::string& text);

// A reference left unresolved in pass 2, as written ("<label", "e12"), and
// where it stands.
void noteUnresolved(const std::string& reference, const std::string& where);
// One warning for every reference noted, in the order met; the list is
// emptied.
void reportUnresolved();
// Forgets the references noted.
void warningsClear();

} // namespace tallix
