#include "platform/pl_memory.h"

#include <cstdio>
#include <cstdlib>

namespace {
OutOfMemoryHandler handler = nullptr;
}

void pl_setOutOfMemoryHandler(OutOfMemoryHandler h) {
    handler = h;
}

void pl_outOfMemory(const char* report) {
    if (handler) handler(report);
    std::fputs(report, stdout);
    std::fflush(stdout);
    std::abort();
}
