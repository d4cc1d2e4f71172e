// The allocator of the fault-loop binary: every allocation, through
// operator new in all its forms or through malloc, calloc and realloc, is
// counted once armed, and the chosen one fails as an exhausted heap would
// make it fail. The real allocator (the sanitizer's, in that build) does the
// work.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "tests/fault_support.h"

namespace {

using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);

MallocFn realMalloc = nullptr;
CallocFn realCalloc = nullptr;
ReallocFn realRealloc = nullptr;

void resolve() {
    if (realMalloc) return;
    realCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    realRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    realMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
}

long failAt = 0;
long* counter = nullptr;
bool injected = false;
pthread_t armer; // the thread that armed the faults

// The program may read ahead on a thread of its own, whose calls are
// counted with the others. Under the address sanitizer, though, a thread's
// start allocates through this allocator from inside the sanitizer's
// runtime, which cannot bear a failure: there only the thread that armed
// the faults meets them.
bool counted() {
#if defined(__SANITIZE_ADDRESS__)
    return pthread_equal(pthread_self(), armer);
#else
    return true;
#endif
}

bool refused() {
    if (!counter || !counted()) return false;
    if (__atomic_add_fetch(counter, 1, __ATOMIC_RELAXED) != failAt) return false;
    __atomic_store_n(&injected, true, __ATOMIC_RELAXED);
    errno = ENOMEM;
    return true;
}

} // namespace

namespace faults {

void failAllocation(long n, long* count) {
    failAt = n;
    counter = count;
    armer = pthread_self();
    if (counter) *counter = 0;
    __atomic_store_n(&injected, false, __ATOMIC_RELAXED);
}

bool allocationInjected() {
    return __atomic_load_n(&injected, __ATOMIC_RELAXED);
}

} // namespace faults

extern "C" void* malloc(std::size_t n) {
    resolve();
    return refused() ? nullptr : realMalloc(n);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    resolve();
    return refused() ? nullptr : realCalloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t n) {
    resolve();
    return refused() ? nullptr : realRealloc(p, n);
}

// As the standard library's: on failure the new handler, if any, is called
// and the allocation tried again; without one, std::bad_alloc.
void* operator new(std::size_t size) {
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
// As the standard library's too: the throwing form, its failure a null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
