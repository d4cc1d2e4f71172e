/*
 * Splits file names into four parts and merges, resolves or judges them. fi_split is the base:
 * makefnam splits both names and takes each part from the first that has it, and fi_formName
 * passes the merged name on to pl_resolve, which search and chwdir also use before they touch the
 * file system.
 */
#include "screen/fi_names.h"

#include <climits>
#include <cstring>

#include "platform/pl_files.h"

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool hasDrive(std::string_view name) {
    return name.size() > 1 && name[1] == ':';
}

const std::string& pick(const std::string& own, const std::string& fallback) {
    return own.empty() ? fallback : own;
}

// Characters a new file's name may hold besides letters, digits and codes
// of 128 and above.
constexpr const char* NAME_PUNCTUATION = " $#&@!%()-_{}'`:.\\/";

} // namespace

FileNameParts fi_split(std::string_view name) {
    FileNameParts parts;
    if (hasDrive(name)) {
        parts.drive = name.substr(0, 2);
        name.remove_prefix(2);
    }
    size_t lastSeparator = std::string_view::npos;
    for (size_t i = 0; i < name.size(); ++i)
        if (isSeparator(name[i])) lastSeparator = i;
    // The directory is cut off first, so a dot in it cannot be taken for the start of the
    // extension.
    if (lastSeparator != std::string_view::npos) {
        parts.directory = name.substr(0, lastSeparator + 1);
        name.remove_prefix(lastSeparator + 1);
    }
    // The first dot counts: "chap1.qmk.bak" gives base "chap1" and extension ".qmk.bak".
    size_t dot = name.find('.');
    parts.base = name.substr(0, dot);
    if (dot != std::string_view::npos) {
        std::string_view extension = name.substr(dot);
        // "REPORT.*" keeps ".", which is not empty, so makefnam adds no default extension.
        parts.extension = extension.substr(0, extension.find_first_of("*?"));
    }
    return parts;
}

std::string makefnam(std::string_view name, std::string_view defaults) {
    FileNameParts own = fi_split(name);
    FileNameParts fallback = fi_split(defaults);
    return pick(own.drive, fallback.drive) + pick(own.directory, fallback.directory) +
           pick(own.base, fallback.base) + pick(own.extension, fallback.extension);
}

std::string fi_resolve(std::string_view name) {
    return pl_resolve(name);
}

std::string fi_formName(std::string_view name, std::string_view defaults) {
    return fi_resolve(makefnam(name, defaults));
}

int search(const std::string& name) {
    return pl_exists(fi_resolve(name)) ? 1 : 0;
}

std::string curdir() {
    return pl_getcwd();
}

int chwdir(const std::string& path) {
    if (hasDrive(path)) return -1;
    if (path.empty()) return 0;
    return pl_chdir(fi_resolve(path));
}

int goodfnam(const std::string& name) {
    if (name.empty() || name.size() >= PATH_MAX) return 0;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // strchr also finds the terminating zero, so a zero byte has to be excluded first.
        bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                  u >= 128 || (u != 0 && std::strchr(NAME_PUNCTUATION, c));
        if (!ok) return 0;
    }
    return 1;
}

bool fi_isPathArgument(std::string_view arg, std::string_view defaultExtension) {
    if (arg.size() < 2 || arg[0] != '/') return false;
    // A second "/" settles it without a look at the disk, whether or not the file exists.
    if (arg.find('/', 1) != std::string_view::npos) return true;
    return pl_isFile(fi_resolve(arg)) || pl_isFile(fi_formName(arg, defaultExtension));
}
