// Far addresses: the segment and offset words through which the toolkit
// hands memory to a display driver (a glyph's bitmap, the driver's image).
// Blocks are registered one after another in a paragraph-aligned address
// space of segment * 16 + offset, as large as a PC's first megabyte; an
// address is meaningful only inside a registered block.
#pragma once

#include <cstddef>
#include <cstdint>

struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;
    bool isNull() const { return seg == 0 && off == 0; }
    friend bool operator==(FarPtr, FarPtr) = default;
};

// Gives the `size` bytes at `block` far addresses, starting at a new
// paragraph (offset 0 of its own segment). Null when the address space is
// full.
FarPtr pl_farRegister(const void* block, size_t size);

// Forgets a registered block; its addresses mean nothing afterwards.
void pl_farRelease(const void* block);

// The far address of a byte inside a registered block, null elsewhere.
FarPtr pl_far(const void* p);

// The byte a far address stands for; null for null and for addresses
// outside every block.
const unsigned char* pl_near(FarPtr p);
