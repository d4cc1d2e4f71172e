// The reference file: one line per label, "label letter number", the number
// outermost level first in decimal ("eqone E 2.3.5"), in label order.
#pragma once

#include <string>

class TextOutput;

namespace tallix {

// Fills the reference table from the file's text. Reading stops at the
// first incomplete entry; a label given twice keeps its last entry.
void readRefText(const std::string& text);
// Reads the named file into the reference table; false (and nothing read)
// when there is none. One that is there but cannot be read ends the run
// ("Can't open file").
bool readRefFile(const std::string& name);
// Writes the reference table in label order.
void writeRefs(TextOutput& out);

} // namespace tallix
