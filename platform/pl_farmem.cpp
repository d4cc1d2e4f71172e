#include "platform/pl_farmem.h"

#include <vector>

namespace {

struct FarBlock {
    const unsigned char* start;
    size_t size;
    uint32_t base; // linear address of the first byte
};

constexpr uint32_t FIRST_LINEAR = 0x10000;              // segment 0x1000: low memory stays unused
constexpr uint32_t END_LINEAR = 0xFFFFu * 16 + 0x10000; // past the last segment:offset

std::vector<FarBlock> blocks; // in address order

FarPtr normalized(uint32_t linear) {
    return {static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
}

// Paragraphs a block takes, with one left free after it, so that no
// block's end touches the next one's start.
uint64_t span(size_t size) {
    return (static_cast<uint64_t>(size) + 15) / 16 * 16 + 16;
}

} // namespace

FarPtr pl_farRegister(const void* block, size_t size) {
    if (!block) return {};
    // The first gap wide enough, as a DOS memory arena hands out blocks.
    uint64_t base = FIRST_LINEAR;
    size_t at = 0;
    for (; at < blocks.size(); ++at) {
        if (base + span(size) <= blocks[at].base) break;
        base = blocks[at].base + span(blocks[at].size);
    }
    if (base + span(size) > END_LINEAR) return {};
    blocks.insert(blocks.begin() + static_cast<long>(at),
                  {static_cast<const unsigned char*>(block), size, static_cast<uint32_t>(base)});
    return normalized(static_cast<uint32_t>(base));
}

void pl_farRelease(const void* block) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].start == block) {
            blocks.erase(blocks.begin() + static_cast<long>(i));
            return;
        }
    }
}

FarPtr pl_far(const void* p) {
    const unsigned char* byte = static_cast<const unsigned char*>(p);
    if (!byte) return {};
    for (const FarBlock& b : blocks)
        if (byte >= b.start && byte < b.start + b.size)
            return normalized(b.base + static_cast<uint32_t>(byte - b.start));
    return {};
}

const unsigned char* pl_near(FarPtr p) {
    if (p.isNull()) return nullptr;
    uint32_t linear = uint32_t{p.seg} * 16 + p.off;
    for (const FarBlock& b : blocks)
        if (linear >= b.base && linear - b.base < b.size) return b.start + (linear - b.base);
    return nullptr;
}
