/*
 * Maps typed names onto existing entries, tests and reads files, and works out identities by which
 * two names can be compared. File status, listings and contents come through `pl_fs`, while the
 * working directory, the program's own path, the environment and `realpath` are asked of the
 * system directly. A caller resolves a name first; the other functions take names exactly as
 * written.
 */
#include "platform/pl_files.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/pl_fs.h"

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The single entry of `dir` equal to `component` ignoring case; "" when there
// is none or more than one.
std::string uniqueCaseMatch(const std::string& dir, std::string_view component) {
    std::vector<std::string> entries;
    // A relative name starts with an empty `dir`, which stands for the working directory. A
    // directory that cannot be listed counts as having no match.
    if (pl_fs().list(dir.empty() ? "." : dir, entries) != 0) return "";
    std::string match;
    int count = 0;
    for (const std::string& entry : entries) {
        if (pl_sameIgnoringCase(entry, component)) {
            ++count;
            match = entry;
        }
    }
    // With two matches the choice would hang on listing order, so neither is taken.
    return count == 1 ? match : "";
}

} // namespace

bool pl_sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::string pl_resolve(std::string_view name) {
    std::string out;
    size_t pos = 0;
    // "/book/CHAP1.QMK" grows in `out` as "/", "/Book/", "/Book/chap1.qmk": each component is
    // sought in the part already mapped, so the walk must run left to right.
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        size_t end = slash == std::string_view::npos ? name.size() : slash;
        std::string_view component = name.substr(pos, end - pos);
        std::string candidate = out + std::string(component);
        // Empty components, as from a leading slash, and dots are copied unchanged; `list` leaves
        // out "." and "..", so they could never match.
        if (!component.empty() && component != "." && component != ".." && !pl_exists(candidate)) {
            std::string match = uniqueCaseMatch(out, component);
            if (match.empty()) {
                // Nothing to map onto: the rest cannot exist either.
                out.append(name.substr(pos));
                return out;
            }
            candidate = out + match;
        }
        out = candidate;
        if (slash == std::string_view::npos) break;
        out += '/';
        pos = slash + 1;
    }
    return out;
}

bool pl_exists(const std::string& name) {
    FileStatus st;
    return !name.empty() && pl_fs().status(name, st) == 0;
}

bool pl_isFile(const std::string& name) {
    FileStatus st;
    return !name.empty() && pl_fs().status(name, st) == 0 && !st.directory;
}

bool pl_isDirectory(const std::string& name) {
    FileStatus st;
    return !name.empty() && pl_fs().status(name, st) == 0 && st.directory;
}

std::string pl_getcwd() {
    std::vector<char> buf(256);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return "";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

int pl_chdir(const std::string& dir) {
    return chdir(dir.c_str()) == 0 ? 0 : -1;
}

std::string pl_selfExe() {
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return "";
        // readlink cuts a long path without an error and adds no null, so a result that fills the
        // buffer may be incomplete and is read again.
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::string pl_getenv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string pl_directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int pl_readFile(const std::string& name, std::string& bytes) {
    FileSystem& fs = pl_fs();
    FileStatus st;
    if (int error = fs.status(name, st)) return error;
    // Opening for reading accepts directories too, so they are refused here.
    if (st.directory) return EISDIR;
    int fd;
    if (int error = fs.open(name, OpenMode::Read, 0, fd)) return error;
    char block[16 * 1024];
    int error = 0;
    // Ends at a failure or when `got` is 0; blocks appended before a failure stay in `bytes`.
    for (std::size_t got; (error = fs.read(fd, block, sizeof block, got)) == 0 && got > 0;)
        bytes.append(block, got);
    fs.close(fd);
    return error;
}

namespace {

std::string statIdentity(const FileStatus& st) {
    return std::to_string(st.device) + ":" + std::to_string(st.inode);
}

} // namespace

std::string pl_fileIdentity(const std::string& name) {
    FileStatus st;
    if (pl_fs().status(name, st) == 0) return statIdentity(st);
    // Not there yet: the directory it would be made in, and its entry name.
    std::string dir = pl_directoryOf(name);
    std::string base = name.substr(name.rfind('/') + 1); // npos + 1: the whole name
    if (pl_fs().status(dir, st) == 0) return statIdentity(st) + "/" + base;
    // Reached when the directory has no status either. The "?" keeps this form apart from
    // device:inode, which starts with a digit.
    char* real = realpath(dir.c_str(), nullptr);
    std::string where = real ? real : dir;
    std::free(real);
    return "?" + where + "/" + base;
}
