/*
 * Keeps borrowed pointers packed in order: insertion opens a gap, removal closes it. The index is
 * checked before makeRoom() shifts or reallocates, and count_ rises only once the pointer is
 * stored.
 */
#include "numberer/nb_list.h"

#include <cstdlib>
#include <cstring>

#include "numberer/nb_error.h"

namespace tallix {

PAlistBase::~PAlistBase() {
    std::free(data_);
}

void PAlistBase::makeRoom(int i) {
    if (count_ < capacity_) {
        // With count_ 3 and i 1, slots 1-2 move to 2-3; they overlap, hence memmove.
        std::memmove(data_ + i + 1, data_ + i, sizeof(void*) * (count_ - i));
        return;
    }
    std::size_t grown = static_cast<std::size_t>(capacity_) + growth_;
    void** fresh = static_cast<void**>(std::malloc(sizeof(void*) * grown));
    // In both builds: an element silently left out (a counter's child, a
    // document) would give a complete run with wrong numbers.
    if (!fresh) outOfMemory("PAlist::insert");
    if (data_) {
        // Copying around slot i leaves the gap without a second shift.
        std::memcpy(fresh, data_, sizeof(void*) * i);
        std::memcpy(fresh + i + 1, data_ + i, sizeof(void*) * (count_ - i));
    }
    std::free(data_);
    data_ = fresh;
    capacity_ = static_cast<int>(grown);
}

bool PAlistBase::insertRaw(int i, void* p) {
    // i equal to count_ is valid and appends.
    if (i < 0 || i > count_) return false;
    makeRoom(i);
    data_[i] = p;
    ++count_;
    return true;
}

void* PAlistBase::removeRaw(int i) {
    // Null can also mean that a stored null was removed.
    if (i < 0 || i >= count_) return nullptr;
    void* p = data_[i];
    std::memmove(data_ + i, data_ + i + 1, sizeof(void*) * (count_ - i - 1));
    --count_;
    return p;
}

void* PAlistBase::replaceRaw(int i, void* p) {
    if (i < 0 || i >= count_) return nullptr;
    void* old = data_[i];
    data_[i] = p;
    return old;
}

} // namespace tallix
