#include "numberer/nb_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "numberer/nb_counter.h"
#include "numberer/nb_style.h"

namespace tallix {

namespace {

using Levels = std::vector<int16_t>; // innermost first

NumList listOf(const Levels& levels) {
    NumList list;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        list = NumList(*it, list);
    return list;
}

class Remap : public testing::Test {
  protected:
    void SetUp() override {
        tablesClear();
        counters.clear();
        readStylesText(counters, "S - 1 . 1\nE S 1 . 1\n");
    }
    void TearDown() override {
        tablesClear();
        counters.clear();
    }
};

// The table as one mapping per old number: what the runs must stand for.
struct Model {
    std::map<std::tuple<char, int, Levels>, Levels> map;
    int generation[2] = {0, 0};
};

// Steps of E and S as books make them (innermost levels rising by one, new
// sections, numbers set to any value, values near the 16-bit edge, an old
// number met twice), settings that start generations, and lookups of
// numbers stored and not stored: the table answers as the model does and
// reports every repeated old number with the mapping it replaces.
TEST_F(Remap, RunsAnswerAsOneMappingPerOldNumber) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        tablesClear();
        Model model;
        Levels oldE = {1, 1}, newE = {1, 1};
        int16_t oldS = 1, newS = 1;
        for (int step = 0; step < 3000; ++step) {
            const int what = pick(100);
            if (what < 70) {
                const auto [it, fresh] =
                    model.map.insert_or_assign({'E', model.generation[1], oldE}, newE);
                (void)it;
                // A counter's step gives its numbers in two parts.
                std::unique_ptr<RemapInfo> replaced =
                    pick(4) ? remapInsertStep('E', oldE[0], listOf({oldE[1]}), newE[0],
                                              listOf({newE[1]}))
                            : remapInsert('E', listOf(oldE), listOf(newE));
                ASSERT_EQ(replaced != nullptr, !fresh) << step;
                oldE[0] = int16_t(oldE[0] + 1);
                newE[0] = int16_t(newE[0] + (pick(10) == 0 ? 2 : 1));
            } else if (what < 75) {
                // A new section: E starts again under it.
                model.map.insert_or_assign({'S', model.generation[0], Levels{oldS}}, Levels{newS});
                remapInsert('S', listOf({oldS}), listOf({newS}));
                oldS = int16_t(oldS + 1);
                newS = int16_t(newS + 1);
                oldE = {1, oldS};
                newE = {1, newS};
            } else if (what < 80) {
                // A number text of any value, or one met before.
                if (pick(3) == 0)
                    oldE[1] = int16_t(oldE[1] + 1);
                else
                    oldE[0] = int16_t(pick(3) == 0 ? 32760 + pick(10) : pick(40));
            } else if (what < 82) {
                // A new number apart from the old one, or under another section.
                if (pick(2))
                    newE[0] = int16_t(pick(2) ? -32768 + pick(3) : pick(40));
                else
                    newE[1] = int16_t(newE[1] + 1);
            } else if (what < 83) {
                // A setting of S starts the generations of S and of E under it.
                const bool section = pick(2);
                remapRestart(section ? 'S' : 'E');
                model.generation[0] += section;
                ++model.generation[1];
            } else {
                Levels key = pick(2) ? oldE : Levels{int16_t(pick(50)), oldS};
                if (pick(4) == 0) key[0] = int16_t(key[0] - 1 - pick(5));
                const auto found = model.map.find({'E', model.generation[1], key});
                const NumList got = remapLookup('E', listOf(key));
                if (found == model.map.end())
                    EXPECT_TRUE(got.empty()) << step;
                else
                    EXPECT_EQ(got.values(), found->second) << step;
            }
        }
        if (HasFailure()) break;
    }
}

TEST_F(Remap, AReplacedMappingIsReturnedAndTheRunSplitsAroundIt) {
    for (int16_t v = 1; v <= 5; ++v)
        EXPECT_EQ(remapInsert('E', listOf({v, 2}), listOf({int16_t(v + 10), 3})), nullptr);
    std::unique_ptr<RemapInfo> replaced = remapInsert('E', listOf({3, 2}), listOf({40, 3}));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->oldNumber.values(), (Levels{3, 2}));
    EXPECT_EQ(replaced->newNumber.values(), (Levels{13, 3}));
    const std::pair<int16_t, Levels> expected[] = {{1, {11, 3}}, {2, {12, 3}}, {3, {40, 3}},
                                                   {4, {14, 3}}, {5, {15, 3}}, {6, {}}};
    for (const auto& [v, fresh] : expected)
        EXPECT_EQ(remapLookup('E', listOf({v, 2})).values(), fresh) << v;
    EXPECT_TRUE(remapLookup('E', listOf({3})).empty());
    EXPECT_TRUE(remapLookup('E', listOf({3, 2, 1})).empty());
    EXPECT_TRUE(remapLookup('E', NumList()).empty());
    remapRestart('E');
    EXPECT_TRUE(remapLookup('E', listOf({1, 2})).empty());
}

} // namespace

} // namespace tallix
