// The line-format (format 3) document pass of `tallix3`: it reads the
// document a control line or row group at a time, steps the page counter at
// page ends, numbers the counter variables of each main row, and in pass 2
// writes every group back and copies the prolog lines of the first document
// and the groups that step a table-of-contents counter, with their pages,
// to the table of contents.
#pragma once

#include "numberer/nb_build.h"

namespace tallix {

class Document;

// The pass's shortcuts: plain rows taken at once, groups without a cell in
// the counter font left unnumbered, pass 1 reading a main row from its
// first cell in that font, pass 2 decoding a row from the font change to
// it, and the document's own (see Document::shortcuts). Off, every group
// takes the general path; the result is the same, and tests compare the
// two.
extern bool lineShortcuts;

// Finds every counter variable of the group's main row and applies the
// pass's action to it, rewriting the group's rows in pass 2.
void numberGroup(Document& doc, int pass);

// The whole pass over one document, as the run calls it (tallix3Build's
// `documentPass`).
void nb_linePass(int pass, const DocumentIO& io);

// Writes the closing of the table of contents (tallix3Build's `tocClose`).
void nb_lineTocClose(TextOutput& toc);

} // namespace tallix
