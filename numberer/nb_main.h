// A numbering run: the command line, the style file, the reference file,
// pass 1 over every document, the reference file written, pass 2 rewriting
// every document (keeping backups), the table of contents.
#pragma once

#include <string>
#include <vector>

#include "numberer/nb_names.h"

namespace tallix {

// The whole run for the words of a command line; returns exit code 0 after
// a complete run. Faults end the program through `error` or `usage`.
int runNumberer(int argc, const char* const* argv);

// The steps of a run, in their order (for tests and for `runNumberer`).
// The command line: settings and the run's file names, checked for names
// that stand for one file. Calls `usage` or `error`.
RunFiles prepareRun(int argc, const char* const* argv);
// Both counter tables from the style file; the reference file if it exists.
void readRunInputs(const RunFiles& files);
void collectPass(const RunFiles& files);
void writeReferenceFile(const RunFiles& files);
void renumberPass(const RunFiles& files);

// Empties every table and setting, as at program start.
void runClear();

} // namespace tallix
