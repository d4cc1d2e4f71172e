#include "numberer/nb_file.h"

#include "numberer/nb_error.h"
#include "platform/pl.h"
#include "platform/tx.h"

bool readTextFile(const std::string& name, std::string& text) {
    text.clear();
    if (pl_isDirectory(name)) return false;
    TextInput in;
    if (!in.open(name)) return false;
    for (int ch; (ch = in.get()) != EOF;) text += static_cast<char>(ch);
    // Stopping short would pass for the file's end.
    if (in.failed()) error("Error reading file", name);
    return true;
}
