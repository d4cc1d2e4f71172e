// Whole text files as the numberer reads its small inputs (style file,
// argument files, reference file).
#pragma once

#include <string>

namespace tallix {

// Reads a file in text mode. False when it cannot be opened or is a
// directory; a read that fails part-way ends the run ("Error reading file").
bool readTextFile(const std::string& name, std::string& text);

} // namespace tallix
