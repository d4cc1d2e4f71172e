#include "platform/pl_memory.h"

#include <cstdlib>

namespace {
OutOfMemoryHandler handler = nullptr;
}

void pl_setOutOfMemoryHandler(OutOfMemoryHandler h) {
    handler = h;
}

void pl_outOfMemory() {
    if (handler) handler();
    std::abort();
}
