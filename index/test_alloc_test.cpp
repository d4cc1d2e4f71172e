#include "index/test_alloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Allocation counting for the whole test binary, so that tests can check
// that lookups allocate nothing and merges free at once, and can make one
// allocation fail.
namespace {
std::atomic<long> allocations{0};
std::atomic<long> liveBlocks{0};
std::atomic<int> nothrowFailsIn{0};
} // namespace

long testAllocations() {
    return allocations;
}
void testFailNothrowAllocation(int nth) {
    nothrowFailsIn = nth;
}
long testLiveBlocks() {
    return liveBlocks;
}

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    ++allocations;
    ++liveBlocks;
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrowFailsIn > 0 && --nothrowFailsIn == 0) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) {
        ++allocations;
        ++liveBlocks;
    }
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    --liveBlocks;
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}
