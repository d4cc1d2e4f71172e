// Allocation counters of the index test binary (its operator new and delete
// count every block), for tests that an operation allocates nothing or frees
// what it should.
#pragma once

long testAllocations(); // blocks allocated so far
long testLiveBlocks();  // blocks allocated and not yet freed
