// The word processor's system directory: the directory of its own files
// (screen configuration, display drivers, screen fonts). It is entered only to
// read one of those files and left again at once, so that every name the user
// typed keeps its meaning.
#pragma once

#include <string>
#include <string_view>

// Where the system directory comes from; each choice also forgets any earlier
// visit, so the directory is fixed afresh at the next dr_sysdir(1).
void dr_useSysdir(const std::string& dir); // a directory found beforehand
void dr_useSysdirVariable(
    const std::string& var); // an environment variable, read at the first entry

// 1: enter the system directory (saving the user's directory on the first
// entry); 0: return to the user's directory. Does nothing when there is no
// system directory; failures to change directory are ignored.
void dr_sysdir(int flag);

// Finds the directory that holds the marker `file`: the directory of
// `programPath`, else the current directory, else the first "PATH" directory
// that holds it. Returns 1 with `out` set to that directory as the system
// reports it, or 0 with `out` set to the current directory. Leaves the current
// directory unchanged.
int dr_findSysdir(const std::string& programPath, const std::string& file, std::string& out);

// The directory part of a path: "/qm/vorlex" gives "/qm", "/vorlex" gives "/";
// "D:\QM\VORLEX.EXE" gives "D:\QM", "D:\VORLEX.EXE" gives "D:\".
std::string dr_dirname(std::string_view path);

// 1 when directory `dir` exists and holds `file`, else 0.
int dr_hasFile(const std::string& dir, const std::string& file);
