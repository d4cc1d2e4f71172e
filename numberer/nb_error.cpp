/*
 * Writes fatal reports to standard output; each path ends in endRun(), which abandons unfinished
 * replacements before it exits.
 */
#include "numberer/nb_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/pl_replace.h"

namespace tallix {

void endRun() {
    pl_abandonReplacements();
    std::fflush(stdout);
    std::exit(1);
}

void libraryOutOfMemory(const char* report) {
    std::fputs(report, stdout);
    endRun();
}

void error(const char* message, const char* detail) {
    // Printed piece by piece: the report may be about memory running out.
    std::fputs("\nTALLIX ERROR: ", stdout);
    std::fputs(message, stdout);
    if (detail) {
        std::fputc(' ', stdout);
        std::fputs(detail, stdout);
    }
    std::fputs(".\n", stdout);
    endRun();
}

// c_str() is never null, so an empty detail still prints its blank.
void error(const char* message, const std::string& detail) {
    error(message, detail.c_str());
}

void outOfMemory(const char* operation) {
    // Two plain pointers pick the const char* overload, so no std::string is built.
    error("Out of memory", operation);
}

} // namespace tallix
