// The table of contents of `tallix`: a format-4 document made of the first
// document's prolog (copied by the document pass), one paragraph holding a
// two-cell box per entry (the paragraph's text cut before the page column,
// and its page), and the closing.
#pragma once

#include "sdoc/sd_stream.h"
#include "sdoc/sd_tree.h"

namespace tallix {

// "(MAIN (BLOCK (NPARS 1)", the entry paragraph's attributes and "(T ".
void toc_writeOpening(SdOutput& toc);

// One entry for a paragraph that began on `page`: its run up to the width
// `column` - 1 (a column below 2 is taken as 2), then the page number.
void tocEntry(const Paragraph& par, SdOutput& toc, int column, int page);

// "))))": ends the text run, the paragraph, the block and the MAIN group.
void toc_writeClosing(SdOutput& toc);

} // namespace tallix
