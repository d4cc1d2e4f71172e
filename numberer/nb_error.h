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

// Called once by `error` before the report is printed, so that files still
// being written are removed and every earlier file is left as it was.
using FatalCleanup = void (*)();
void setFatalCleanup(FatalCleanup cleanup);

} // namespace tallix
