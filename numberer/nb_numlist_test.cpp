/*
 * Checks the values of hierarchical numbers together with the sharing behind them, which firstRefs
 * makes visible. Lists are compared as vectors with the innermost level first, while fromOutermost
 * takes the levels the other way round, so its arguments read reversed against the expected
 * values.
 */
#include "numberer/nb_numlist.h"

#include <gtest/gtest.h>

namespace tallix {

namespace {

using V = std::vector<int16_t>;

TEST(NumList, ConsSharesTheRestAndCopyOnWriteKeepsOthers) {
    NumList outer(NumList(2));
    NumList rest(3, outer);
    NumList eq(5, rest);
    EXPECT_EQ(eq.values(), (V{5, 3, 2}));
    EXPECT_EQ(eq.outermostFirst(), (V{2, 3, 5}));
    EXPECT_EQ(rest.firstRefs(), 2); // held by `rest` and by eq's first node

    NumList copy = eq;
    EXPECT_EQ(eq.firstRefs(), 2);
    // The first node is shared by eq and copy, so setHead gives copy a node of its own and the
    // count seen from eq falls back from 2 to 1.
    copy.setHead(7);
    EXPECT_EQ(copy.values(), (V{7, 3, 2}));
    EXPECT_EQ(eq.values(), (V{5, 3, 2}));
    EXPECT_EQ(eq.firstRefs(), 1);
}

TEST(NumList, HeadTailAndEmpty) {
    NumList empty;
    EXPECT_TRUE(empty.empty());
    // An empty list also answers 0, so a head of 0 alone does not tell it from a list whose level
    // is 0.
    EXPECT_EQ(empty.head(), 0);
    EXPECT_TRUE(empty.tail().empty());
    NumList two = NumList::fromOutermost({4, 9});
    EXPECT_EQ(two.head(), 9);
    EXPECT_EQ(two.tail().values(), (V{4}));
    EXPECT_TRUE(two.tail().tail().empty());
}

TEST(NumList, AppendCopiesTheFirstAndSharesTheSecond) {
    NumList a = NumList::fromOutermost({2, 1});
    NumList b = NumList::fromOutermost({9, 8});
    NumList ab = append(a, b);
    EXPECT_EQ(ab.values(), (V{1, 2, 8, 9}));
    EXPECT_EQ(a.values(), (V{1, 2}));
    // Held by b and by the last copied node of ab, which shows that the second list was not
    // copied.
    EXPECT_EQ(b.firstRefs(), 2);
    EXPECT_EQ(append(NumList(), b).values(), b.values());
    EXPECT_EQ(append(a, NumList()).values(), a.values());
}

TEST(NumList, PrefixAndRemapOrder) {
    NumList e5 = NumList::fromOutermost({2, 3, 5});
    NumList s3 = NumList::fromOutermost({2, 3});
    EXPECT_TRUE(isPrefix(NumList(), e5));
    EXPECT_FALSE(isPrefix(e5, NumList()));
    EXPECT_TRUE(isPrefix(e5, e5));
    EXPECT_FALSE(isPrefix(s3, e5)); // innermost first: 3,2 against 5,3,2
    // Dropping the innermost level of 5, 3, 2 leaves 3, 2, the same values as s3.
    EXPECT_TRUE(isPrefix(e5.tail(), s3));

    // The cases are written innermost first, the order in which compare walks; they are reversed
    // below because fromOutermost expects the opposite.
    struct Case {
        V a, b;
        int order;
    } cases[] = {
        {{}, {}, 0},          {{}, {1}, 1},        {{1}, {}, -1},    {{1, 2}, {1, 2}, 0},
        {{1, 2}, {1, 3}, -1}, {{2, 1}, {1, 9}, 1}, {{1}, {1, 2}, 1}, // a shorter list ends first:
                                                                     // empty tail sorts after
    };
    for (const Case& c : cases) {
        NumList a = NumList::fromOutermost(V(c.a.rbegin(), c.a.rend()));
        NumList b = NumList::fromOutermost(V(c.b.rbegin(), c.b.rend()));
        int got = compare(a, b);
        // Reduces the result to its sign, so the test does not depend on the size of a nonzero
        // value.
        EXPECT_EQ((got > 0) - (got < 0), c.order)
            << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b);
    }
}

TEST(NumList, LongListReleasesWithoutDeepRecursion) {
    NumList list;
    for (int i = 0; i < 1000000; ++i)
        list = NumList(static_cast<int16_t>(i), list);
    // The values wrap at 16 bits, so the head is 16959, which is 999999 less 15 times 65536.
    EXPECT_EQ(list.head(), static_cast<int16_t>(999999));
    list = NumList();
    EXPECT_TRUE(list.empty());
}

} // namespace

} // namespace tallix
