// Whole text files as the numberer reads its small inputs (style file,
// argument files, reference file).
#pragma once

#include <string>

namespace tallix {

// Reads a file in text mode. False when it cannot be opened or is a
// directory, `absent` telling then whether there is no file at all (see
// TextInput::absent); a read that fails part-way ends the run ("Error
// reading file").
bool readTextFile(const std::string& name, std::string& text, bool* absent = nullptr);

} // namespace tallix
