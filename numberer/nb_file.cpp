/*
 * Gathers a text file block by block into one string; a failed open returns to the caller, a
 * failed read does not.
 */
#include "numberer/nb_file.h"

#include "numberer/nb_error.h"
#include "platform/tx_text.h"

namespace tallix {

bool readTextFile(const std::string& name, std::string& text, bool* absent) {
    text.clear();
    TextInput in;
    if (!in.open(name)) {
        // Left untouched when the open succeeds.
        if (absent) *absent = in.absent();
        return false;
    }
    for (const unsigned char *begin, *end; in.takeBlock(begin, end);)
        text.append(reinterpret_cast<const char*>(begin), std::size_t(end - begin));
    // Stopping short would pass for the file's end.
    if (in.failed()) error("Error reading file", name);
    return true;
}

} // namespace tallix
