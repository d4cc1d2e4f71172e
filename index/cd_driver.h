// The index generator's driver: the run settings, the command line, the one
// fatal-error routine, and the order of the phases of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/cd_run.h"
#include "platform/tx_text.h"

namespace vorlex {

class Run;

enum class ArgsStatus { Ok, Usage };

// Fills `settings` from the arguments after the program name. Returns Usage
// for an unknown option letter, a value option without value, or more than
// MAXINPUTFILES inputs. File names are completed with their default
// extensions and resolved as the file system holds them.
ArgsStatus cd_parseArgs(const std::vector<std::string>& args, RunSettings& settings);

// What an automatic-run check refused: `message` is null when all passed.
struct CheckFailure {
    const char* message = nullptr;
    std::string argument;
};

// The checks of an automatic run, in order: every input exists, the index
// name is acceptable and a previous index under it can be read, the
// dictionary is none or exists, the first page number has a page-number
// form, and the files are distinct (cd_checkDistinct). The checks may
// complete names. Returns false at the first failure, described in
// `failure`.
bool cd_checkSettings(RunSettings& settings, CheckFailure& failure);

// Whether the index and its backup are files of their own: neither may be
// an input or the dictionary, which writing them would destroy ("File used
// twice" with the name written). Names are compared as files, so that two
// names of one file are one.
bool cd_checkDistinct(const RunSettings& settings, CheckFailure& failure);

// The leading decimal integer of a text (0 when there is none), kept to 16
// bits.
int16_t cd_leadingInt(const std::string& text);

// The line ends a new index takes: those of the first input document,
// judged before anything is written; LF without inputs.
LineEnd cd_indexLineEnd(const RunSettings& settings);

// Reads the command line into `settings`; ends the program through `usage`
// or `error` when it cannot be used.
void getargs(RunSettings& settings, int argc, char** argv);

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void usage();

// Prints "[where] VORLEX ERROR: message argument." through the reporter of
// the run in force (standard output without one); a null argument is left
// out, an empty one still adds its blank.
void cd_report(const char* where, const char* message, const char* argument);

// The fatal error: leaves the system directory, reports, writes the index
// from the words collected so far, and ends the program with exit code 1.
[[noreturn]] void error(const char* where, const char* message, const char* argument);

// The step of `error` that writes the index; none until it is wired.
void cd_setFatalIndexWriter(void (*writeIndex)());

// One index generator run with the per-build description in force; returns
// the exit code.
int cd_main(int argc, char** argv);

} // namespace vorlex
