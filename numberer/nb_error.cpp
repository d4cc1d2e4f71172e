#include "numberer/nb_error.h"

#include <cstdio>
#include <cstdlib>

namespace tallix {

namespace {
FatalCleanup fatalCleanup = nullptr;
}

void setFatalCleanup(FatalCleanup cleanup) {
    fatalCleanup = cleanup;
}

void error(const char* message, const char* detail) {
    if (FatalCleanup cleanup = fatalCleanup) {
        fatalCleanup = nullptr; // a fault inside the cleanup must not loop
        cleanup();
    }
    // Printed piece by piece: the report may be about memory running out.
    std::fputs("\nTALLIX ERROR: ", stdout);
    std::fputs(message, stdout);
    if (detail) {
        std::fputc(' ', stdout);
        std::fputs(detail, stdout);
    }
    std::fputs(".\n", stdout);
    std::fflush(stdout);
    std::exit(1);
}

void error(const char* message, const std::string& detail) {
    error(message, detail.c_str());
}

void outOfMemory(const char* operation) {
    error("Out of memory", operation);
}

} // namespace tallix
