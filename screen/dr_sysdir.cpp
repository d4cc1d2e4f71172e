/*
 * Switches the process between the system directory and the user's own, and finds the directory
 * that holds a given program file. A dr_useSysdir call names the source, and the first dr_sysdir
 * call with a nonzero flag reads it, saves the current directory and enters. Later calls only move
 * between those two paths. dr_findSysdir leaves this state alone: it enters directories just long
 * enough to look, then returns to where it started.
 */
#include "screen/dr_sysdir.h"

#include "platform/pl_files.h"
#include "screen/fi_names.h"

namespace {

struct SysdirState {
    bool firstCall = true;
    bool fromVariable = false;
    std::string source;  // the directory, or the variable's name
    std::string sysdir;  // fixed at the first entry; empty: none
    std::string userDir; // saved at the first entry
};

SysdirState state;

// Where the marker lies in the current directory or a "PATH" directory; "" if
// nowhere.
std::string searchCurrentAndPath(const std::string& file) {
    if (search(file)) return fi_resolve(curdir() + "/" + file);
    std::string path = pl_getenv("PATH");
    size_t pos = 0;
    // The last entry ends at the end of the text, after which pos passes it and the loop stops.
    // Empty entries are skipped: "/a::/b" tries /a and /b only.
    while (pos <= path.size()) {
        size_t colon = path.find(':', pos);
        if (colon == std::string::npos) colon = path.size();
        std::string dir = path.substr(pos, colon - pos);
        if (!dir.empty()) {
            std::string candidate = fi_resolve(dir + "/" + file);
            if (pl_exists(candidate)) return candidate;
        }
        pos = colon + 1;
    }
    return "";
}

} // namespace

void dr_useSysdir(const std::string& dir) {
    state = SysdirState();
    state.source = dir;
}

void dr_useSysdirVariable(const std::string& var) {
    state = SysdirState();
    state.fromVariable = true;
    state.source = var;
}

// Until a first entry has set sysdir, a call with 0 finds it empty and does nothing.
void dr_sysdir(int flag) {
    if (flag && state.firstCall) {
        state.firstCall = false;
        state.sysdir = state.fromVariable ? pl_getenv(state.source.c_str()) : state.source;
        if (!state.sysdir.empty()) {
            // Must be read before the change below, since this is where a call with 0 goes back
            // to.
            state.userDir = curdir();
            // Held absolute, so that later entries work from anywhere.
            if (chwdir(state.sysdir) == 0) state.sysdir = curdir();
        }
        return;
    }
    if (state.sysdir.empty()) return;
    chwdir(flag ? state.sysdir : state.userDir);
}

#ifndef QT_SHARE_FROM_BIN
#define QT_SHARE_FROM_BIN "../share/quillmark"
#endif

// Tries the program's directory, then the share directory beside it, then the current directory
// and PATH. When none has the file, it returns 0 and `out` is the current directory.
int dr_findSysdir(const std::string& programPath, const std::string& file, std::string& out) {
    std::string saved = curdir();
    out = saved;
    // A bare command name such as "vorlex" comes back from dr_dirname unchanged. Unless that is a
    // directory holding the file, the search moves on to the later places.
    std::string dir = programPath.empty() ? saved : dr_dirname(programPath);
    // An installed program's own files lie in the share directory.
    std::string installed = dir + "/" + QT_SHARE_FROM_BIN;
    if (!programPath.empty() && !dr_hasFile(dir, file) && dr_hasFile(installed, file))
        dir = installed;
    if (!dr_hasFile(dir, file)) {
        std::string found = searchCurrentAndPath(file);
        if (found.empty()) return 0;
        dir = dr_dirname(found);
    }
    // Entering the directory and asking for the current one resolves a relative `dir` before the
    // old directory is restored.
    chwdir(dir);
    out = curdir();
    chwdir(saved);
    return 1;
}

// A root keeps its separator, as it would otherwise change meaning: "/vorlex" gives "/", while
// "/usr/bin/vorlex" gives "/usr/bin". With only a drive, "C:vorlex" gives "C:". A name with
// neither is returned whole.
std::string dr_dirname(std::string_view path) {
    size_t last = path.find_last_of("/\\");
    if (last != std::string_view::npos) {
        bool keepSeparator = last == 0 || path[last - 1] == ':';
        return std::string(path.substr(0, keepSeparator ? last + 1 : last));
    }
    size_t colon = path.find(':');
    if (colon != std::string_view::npos) return std::string(path.substr(0, colon + 1));
    return std::string(path);
}

int dr_hasFile(const std::string& dir, const std::string& file) {
    if (!search(dir)) return 0;
    std::string saved = curdir();
    if (chwdir(dir) != 0) return 0;
    // The result is held until the old directory is restored, so found or not, the caller's
    // directory is the same afterwards.
    int found = search(file);
    chwdir(saved);
    return found;
}
