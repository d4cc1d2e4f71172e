/*
 * Checks the pointer list and the ordered tree against objects on the stack or in a vector, so
 * both hold borrowed pointers. Expectations compare addresses, which tells apart records with
 * equal contents. The tree tests order records through byKey, and the tag shows which of two
 * records with one key is held.
 */
#include "numberer/nb_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tallix {

namespace {

TEST(PAlist, GrowsByItsGrowthKeepingOrder) {
    int v[25];
    PAlist<int> list(10);
    for (int i = 0; i < 10; ++i)
        list.append(&v[i]);
    // Ten elements fill the first block of 10; the eleventh append needs room and takes the
    // capacity to 20.
    EXPECT_EQ(list.capacity(), 10);
    list.append(&v[10]);
    EXPECT_EQ(list.capacity(), 20);
    ASSERT_EQ(list.count(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(list.at(i), &v[i]);
}

TEST(PAlist, InsertOutsideRangeIsIgnoredAndInsertAtZeroShifts) {
    int v[12];
    PAlist<int> list(10);
    for (int i = 0; i < 10; ++i)
        list.append(&v[i + 1]);
    // With 10 elements, position 11 would leave a gap and -1 lies before the start, so both are
    // refused and the count stays.
    EXPECT_FALSE(list.insert(11, &v[0]));
    EXPECT_FALSE(list.insert(-1, &v[0]));
    EXPECT_EQ(list.count(), 10);
    EXPECT_TRUE(list.insert(0, &v[0])); // full: reallocates and shifts
    ASSERT_EQ(list.count(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(list.at(i), &v[i]);
    EXPECT_EQ(list.at(-1), nullptr);
    EXPECT_EQ(list.at(list.count()), nullptr);
}

TEST(PAlist, RemoveAndReplace) {
    int a, b, c, d;
    PAlist<int> list(2);
    list.append(&a);
    list.append(&b);
    list.append(&c);
    // Removal closes the gap: a, b, c becomes a, c, so index 2 is then out of range and gives
    // null.
    EXPECT_EQ(list.remove(1), &b);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(1), &c);
    EXPECT_EQ(list.remove(2), nullptr);
    EXPECT_EQ(list.replace(0, &d), &a);
    EXPECT_EQ(list.at(0), &d);
    EXPECT_EQ(list.replace(5, &a), nullptr);
    std::vector<int*> seen;
    list.apply([&](int* p) { seen.push_back(p); });
    EXPECT_EQ(seen, (std::vector<int*>{&d, &c}));
}

struct Rec {
    std::string key;
    int tag;
};

int byKey(const Rec* a, const Rec* b) {
    int c = std::strcmp(a->key.c_str(), b->key.c_str());
    return c < 0 ? -1 : c > 0;
}

TEST(Tree, WalksInByteOrderAndReplacesEqual) {
    Rec beta{"beta", 1}, upper{"Alpha", 2}, lower{"alpha", 3}, beta2{"beta", 4};
    Tree<Rec> tree(byKey);
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(tree.insert(&beta), nullptr);
    EXPECT_EQ(tree.insert(&upper), nullptr);
    EXPECT_EQ(tree.insert(&lower), nullptr);
    // An equal key replaces the held pointer and hands back the old one, so the size stays 3 and
    // tag 4 stands where tag 1 was.
    EXPECT_EQ(tree.insert(&beta2), &beta);
    EXPECT_EQ(tree.size(), 3u);
    std::vector<int> order;
    tree.walk([&](Rec* r) { order.push_back(r->tag); });
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4}));
    Rec key{"alpha", 0};
    EXPECT_EQ(tree.find(&key), &lower);
    Rec missing{"gamma", 0};
    EXPECT_EQ(tree.find(&missing), nullptr);
    // Tags 3 and 4 both match; the one that comes first in key order, alpha, is taken out.
    EXPECT_EQ(tree.removeFirst([](Rec* r) { return r->tag > 2; }), &lower);
    EXPECT_EQ(tree.removeFirst([](Rec* r) { return r->tag > 10; }), nullptr);
    EXPECT_EQ(tree.size(), 2u);
}

// A reference file arrives in label order; a tree that degenerated into a
// list would take quadratic time and recurse as deep as the file is long.
TEST(Tree, SortedInsertsOfManyRecordsStayFast) {
    // Sized once before the inserts: the tree holds pointers into this vector, and a reallocation
    // would leave them dangling.
    std::vector<Rec> recs(200000);
    Tree<Rec> tree(byKey);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        char buf[32];
        // Zero padding makes byte order agree with numeric order; unpadded, k10 would sort before
        // k9.
        std::snprintf(buf, sizeof buf, "k%07zu", i);
        recs[i] = Rec{buf, static_cast<int>(i)};
        tree.insert(&recs[i]);
    }
    int expected = 0;
    bool inOrder = true;
    tree.walk([&](Rec* r) { inOrder = inOrder && r->tag == expected++; });
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, 200000);
}

} // namespace

} // namespace tallix
