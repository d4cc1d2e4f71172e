// Allocation counters of the index test binary (its operator new and delete
// count every block), for tests that an operation allocates nothing or frees
// what it should.
#pragma once

long testAllocations(); // blocks allocated so far
long testLiveBlocks();  // blocks allocated and not yet freed
// Makes the nth allocation from now that asks for a null result on failure
// (new (std::nothrow)) fail; 1 is the next one, 0 none.
void testFailNothrowAllocation(int nth);
