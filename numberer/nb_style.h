// The counter style file ("CONFIG.NUM"): per line a counter letter, its
// parent, number style, separator and depth.
#pragma once

#include <string>

#include "numberer/nb_counter.h"

namespace tallix {

// Resets the table (P's reset value 1) and describes its counters from the
// named file; a file that cannot be opened ends the run ("Can't open file").
void readStyles(CounterTable& table, const std::string& fileName);

// The same from the file's text (as read in text mode).
void readStylesText(CounterTable& table, const std::string& text);

} // namespace tallix
