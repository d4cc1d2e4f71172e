// File-system services of the host, in the form the programs need them.
//
// Names are POSIX paths; only "/" separates components. Letter case is
// forgiven the way DOS forgave it: `pl_resolve` maps a name onto the entries
// that exist. A program resolves a name once, when it forms it, and then uses
// the resolved name for every operation on that file.
#pragma once

#include <string>
#include <string_view>

// The name with every component that does not exist as written, but matches
// exactly one entry of its directory when ASCII case is ignored, replaced by
// that entry. Components that match nothing (or several entries) stay as
// written, and so does everything after them.
std::string pl_resolve(std::string_view name);

// Existence tests of a name as written (no resolution).
bool pl_exists(const std::string& name); // any kind of entry
bool pl_isFile(const std::string& name); // anything but a directory
bool pl_isDirectory(const std::string& name);

// The working directory ("" when the system cannot tell), and changing it:
// 0 on success, -1 on failure.
std::string pl_getcwd();
int pl_chdir(const std::string& dir);

// The real path of the running program, "" when the system does not say.
std::string pl_selfExe();

// An environment variable's value, "" when it is not set.
std::string pl_getenv(const char* name);

// Whether two names are equal when ASCII letter case is ignored.
bool pl_sameIgnoringCase(std::string_view a, std::string_view b);

// Pieces of the safe replacement of a file: the new text is written to a
// unique file beside the target, synced, then renamed into place.

// The directory part of `path`: "." for a bare name, "/" at the root.
std::string pl_directoryOf(const std::string& path);

// A new, empty file of a unique name "DIR/PREFIXxxxxxx" (mode 0600); "" when
// none can be made.
std::string pl_createUnique(const std::string& dir, const char* prefix);

// The permission bits a newly created file gets under the current umask.
unsigned pl_newFileMode();

// Puts what was written to the file `name` on the disk; false on failure.
bool pl_syncFile(const std::string& name);

// Best effort: some file systems refuse to sync a directory.
void pl_syncDirectory(const std::string& dir);
