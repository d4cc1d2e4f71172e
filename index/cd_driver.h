// The index generator's driver: the run settings, the command line, the one
// fatal-error routine, and the order of the phases of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tx_text.h"

namespace vorlex {

// Input documents a run holds (the file dialog offers as many lines).
constexpr int MAXINPUTFILES = 10;

// The run settings, set once by the command line (or the file dialog) and
// read by every later phase.
struct RunSettings {
    bool automatic = false;                // -a: no screen, no questions
    bool flipPhrases = false;              // -f: flip marked phrases once in automatic runs
    int16_t pageColumn = 41;               // -c: column of the page numbers in the index
    int16_t rightMargin = 66;              // -r: right margin of the page lists
    std::string firstPage = "1";           // -p: first page of the first document
    std::string indexFile;                 // -i, or derived from the first input
    std::string boringFile = "BORING.NDX"; // -b; empty: no dictionary
    std::vector<std::string> inputFiles;   // in reading order
    LineEnd indexLineEnd = LineEnd::LF;    // those of the first input as the run found it
};

extern RunSettings runSettings;

class HashTable;
// The run's one word table: every word, phrase and dictionary entry.
extern HashTable& wordTable;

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
// name is acceptable, the dictionary is none or exists, the first page
// number has a page-number form. The checks may complete names. Returns
// false at the first failure, described in `failure`.
bool cd_checkSettings(RunSettings& settings, CheckFailure& failure);

// The leading decimal integer of a text (0 when there is none), kept to 16
// bits.
int16_t cd_leadingInt(const std::string& text);

// The line ends a new index takes: those of the first input document,
// judged before anything is written; LF without inputs.
LineEnd cd_indexLineEnd(const RunSettings& settings);

// Reads the command line into `runSettings`; ends the program through
// `usage` or `error` when it cannot be used.
void getargs(int argc, char** argv);

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void usage();

// Prints "[where] VORLEX ERROR: message argument." on standard output; a null
// argument is left out, an empty one still adds its blank.
void cd_report(const char* where, const char* message, const char* argument);

// A progress line: `count`, a blank, `words` ("words read." or "words
// written.") and `end` ('\r' while counting, '\n' at the end), as "%ld %s"
// would print it, without printf's cost on the collection's hot path.
void cd_printCount(long count, const char* words, char end);

// The fatal error: leaves the system directory, reports, writes the index
// from the words collected so far, and ends the program with exit code 1.
[[noreturn]] void error(const char* where, const char* message, const char* argument);

// The step of `error` that writes the index; none until it is wired.
void cd_setFatalIndexWriter(void (*writeIndex)());

// One index generator run with the per-build description in force; returns
// the exit code.
int cd_main(int argc, char** argv);

} // namespace vorlex
