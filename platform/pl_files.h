// File names and the file-system services the programs need, in the form
// they need them; the calls themselves go through `pl_fs` (platform/pl_fs.h).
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

// Every byte of the file `name`, appended to `bytes`; 0, or the failure
// (EISDIR for a directory).
int pl_readFile(const std::string& name, std::string& bytes);

// An identity of the file a name stands for, to tell whether two names are
// one file: its device and inode when it exists (the same for "./A" and "A",
// and for two links of one file), else its directory's and its entry name.
std::string pl_fileIdentity(const std::string& name);

// The directory part of `path`: "." for a bare name, "/" at the root.
std::string pl_directoryOf(const std::string& path);
