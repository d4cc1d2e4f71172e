// The numberer's one way to end a run on a fault: a report on standard
// output ("\nTALLIX ERROR: message detail.\n") and exit code 1.
#pragma once

#include <string>

namespace tallix {

// Prints the report and ends the program with exit code 1. A null or absent
// detail gives "TALLIX ERROR: message." without a blank before the stop.
[[noreturn]] void error(const char* message, const char* detail = nullptr);
[[noreturn]] void error(const char* message, const std::string& detail);

// "Out of memory" with the operation that could not allocate.
[[noreturn]] void outOfMemory(const char* operation);

// The end of every fatal path, after its report: the files still being
// written are removed, every earlier file is left as it was, and the program
// ends with exit code 1.
[[noreturn]] void endRun();

// The format library's report of memory running out, printed as it stands,
// and the same end.
[[noreturn]] void libraryOutOfMemory(const char* report);

} // namespace tallix
