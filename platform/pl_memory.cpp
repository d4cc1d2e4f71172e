#include "platform/pl_memory.h"

#include <cstdio>
#include <cstdlib>

#include <malloc.h>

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

void pl_keepFreedMemory() {
    // Freed memory at the top of a heap goes back beyond 64 MiB only, and
    // blocks below 64 MiB come from the heap, not from mappings of their own.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
}
