#include "index/rd_ahead.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace vorlex {
namespace {

// Chunks numbered 1, 2, ... by the reading thread; `last` is the number of
// the last one, `failing` the one whose filling throws (0: none).
std::vector<int> taken(int last, int failing, bool& threw) {
    int filled = 0;
    ReadAhead<int> ahead([&filled, last, failing](int& chunk) {
        chunk = ++filled;
        if (chunk == failing) throw std::bad_alloc();
        return chunk < last;
    });
    std::vector<int> got;
    threw = false;
    try {
        while (int* chunk = ahead.next())
            got.push_back(*chunk);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    return got;
}

TEST(ReadAhead, ChunksComeInTheOrderTheyWereFilled) {
    bool threw = false;
    EXPECT_EQ(taken(10, 0, threw), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(threw);
}

// A chunk that could not be filled is never handed over half-filled: the
// collection takes every chunk before it, then meets the fault itself.
TEST(ReadAhead, AFaultOfTheReadingThreadIsThrownWhereItsChunkIsTaken) {
    for (int failing : {1, 2, 5}) {
        bool threw = false;
        std::vector<int> before;
        for (int i = 1; i < failing; ++i)
            before.push_back(i);
        EXPECT_EQ(taken(10, failing, threw), before) << failing;
        EXPECT_TRUE(threw) << failing;
    }
}

} // namespace
} // namespace vorlex
