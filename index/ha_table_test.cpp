/*
 * Exercises the word table from its hash through adding, merging and lookup to its sort, by way of
 * its public members. Tests on the WordTable fixture use cd_hash at full size with encoded words.
 * Most WordTableSlots tests swap in a hash that reads the home slot from the text's leading
 * number, so that collisions, wrapping and slot order are set by hand. A heap Word passed to add
 * belongs to the table from then on, so results are checked through the returned entry or a slot.
 * Home slots depend on the shared collation, so it is changed only before a table is filled.
 */
#include "index/ha_table.h"

#include "index/test_alloc.h"
#include "index/test_encoded.h"
#include "index/rd_scan.h"

#include "index/cd_build.h"
#include "platform/tx_text.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cstring>
#include <new>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorlex {

namespace {

class WordTable : public EncodedTest {
  protected:
    // Makes a heap Word from the encoded form of `tilded`. Nothing here frees it: the caller hands
    // it to add, which stores or destroys it. The mask holds the type to 0 to 3.
    static Word* word(const std::string& tilded, int chapter = 1, int page = 1,
                      int type = WD_NONE) {
        Word* w = new Word(text(tilded).c_str(), chapter, page);
        w->type = static_cast<unsigned char>(type) & 3;
        return w;
    }

    HashTable table{WORDTABLESIZE, cd_hash};
};

INSTANTIATE_FOR_BUILDS(WordTable);

// Counts occupied slots, not adds, so a variant that took a slot of its own instead of merging
// shows as a higher number.
int entries(const HashTable& table) {
    int n = 0;
    for (int i = 0; i < table.slotCount(); ++i)
        n += table.slot(i) != nullptr;
    return n;
}

TEST(WordHash, FoldsCaseStopsAtTildeAndAfter25) {
    Word ab("ab", 0, 0), AB("AB", 0, 0);
    // Worked by hand: "a" gives 97, then "b" gives 98 + 97 * 97 = 9507, which is 4507 modulo 5000.
    EXPECT_EQ(cd_hash(ab.word), (97 * 97 + 98) % 5000);
    EXPECT_EQ(cd_hash(AB.word), cd_hash(ab.word));
    // The literals are split after \x05 because a hex escape takes in every hex digit that
    // follows: unsplit, the "6" or "1" would become part of it. The two phrases differ only after
    // the "~", where the hash has already stopped.
    Word phrase("ab\x05"
                "6~\x05"
                "1cd",
                0, 0),
        phrase2("ab\x05"
                "6~\x05"
                "1xy",
                0, 0);
    EXPECT_EQ(cd_hash(phrase.word), cd_hash(phrase2.word));
    // Exactly 25 characters, so "alpha" and "beta" begin just past the last one hashed. The
    // 24-character text below shows that the 25th still counts.
    std::string stem(25, 'q');
    Word longA((stem + "alpha").c_str(), 0, 0), longB((stem + "beta").c_str(), 0, 0);
    EXPECT_EQ(cd_hash(longA.word), cd_hash(longB.word));
    Word shorter(stem.substr(0, 24).c_str(), 0, 0);
    EXPECT_NE(cd_hash(shorter.word), cd_hash(longA.word));
    std::mt19937 rng(7);
    for (int i = 0; i < 1000; ++i) {
        std::string s;
        // Lengths run from 1 to 30, to either side of the 25-character limit. Bytes run from 1 to
        // 255, leaving out 0, which would end the text early.
        for (int k = 1 + static_cast<int>(rng() % 30); k > 0; --k)
            s += static_cast<char>(1 + rng() % 255);
        Word w(s.c_str(), 0, 0);
        EXPECT_LT(cd_hash(w.word), WORDTABLESIZE);
    }
}

TEST_P(WordTable, CaseVariantsMergeAndFewerCapitalsWin) {
    // The entry pointer is kept because a merge must return this same object. Only its spelling
    // and pages may change.
    Word* lower = table.add(word("index", 1, 3));
    EXPECT_EQ(table.add(word("Index", 1, 5)), lower);
    EXPECT_STREQ(lower->word, "index");
    EXPECT_EQ(pagesOf(lower->pages), "1-3 1-5 ");

    // Starts from the most capitals, so that each merge improves the spelling: "WORD" has four,
    // "Word" one, "word" none. The pages come out as "1-9 2-1 ": in page order rather than order
    // of arrival, with the repeated 2-1 listed once.
    Word* upper = table.add(word("WORD", 2, 1));
    EXPECT_EQ(table.add(word("Word", 1, 9)), upper);
    EXPECT_STREQ(upper->word, "Word");
    EXPECT_EQ(table.add(word("word", 2, 1)), upper);
    EXPECT_STREQ(upper->word, "word");
    EXPECT_EQ(pagesOf(upper->pages), "1-9 2-1 ");
    // Equal counts: the stored spelling stays.
    EXPECT_EQ(table.add(word("wOrd")), table.add(word("Word")));
    EXPECT_STREQ(upper->word, "word");
    EXPECT_EQ(entries(table), 2);
    // Capitals in other places weigh the same: only their count decides.
    Word* mixed = table.add(word("TAbleau"));
    // Each of these has two capitals, like "TAbleau", so none replaces it.
    for (const char* same : {"taBLeau", "tableAU", "TablEau"}) {
        EXPECT_EQ(table.add(word(same)), mixed);
        EXPECT_STREQ(mixed->word, "TAbleau") << same;
    }
    // One capital beats two, even though it stands in the middle of the word.
    EXPECT_EQ(table.add(word("tabLeau")), mixed);
    EXPECT_STREQ(mixed->word, "tabLeau");
}

TEST_P(WordTable, MaybeEntriesTakeTheNewType) {
    // The type an entry has first, the type of the equal word added next, and the type the entry
    // must then have. Only an entry stored as maybe changes.
    struct Case {
        int stored;
        int added;
        int result;
    };
    const Case cases[] = {
        {WD_MAYBE, WD_INCLUDE, WD_INCLUDE}, {WD_MAYBE, WD_BORING, WD_BORING},
        {WD_MAYBE, WD_NONE, WD_NONE},       {WD_BORING, WD_INCLUDE, WD_BORING},
        {WD_INCLUDE, WD_MAYBE, WD_INCLUDE}, {WD_NONE, WD_INCLUDE, WD_NONE},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name for each case, so that its first add makes a new entry instead of merging
        // into the one left by the case before.
        std::string name = "w" + std::to_string(n++);
        Word* entry = table.add(word(name, 1, 1, c.stored));
        table.add(word(name, 1, 2, c.added));
        EXPECT_EQ(entry->type, c.result) << c.stored << " + " << c.added;
    }
}

// Adding a text, or a scanner's token with or without its hash, merges
// exactly as adding a Word of it does, and says when the entry is new.
TEST_P(WordTable, AddTextDoesWhatAddDoes) {
    // One add in a running sequence. `stored` says whether the text is new at that point, so the
    // steps depend on their order.
    struct Step {
        const char* text;
        int chapter, page, type;
        bool stored;
    };
    // Repeated variants matter because the table notes a spelling that lost and recognizes it next
    // time. After "capital" has replaced "Capital", adding "Capital" again must merge its page yet
    // leave the text alone. "LONGER-THAN-NOTED" has 17 characters, one more than a noted spelling
    // can hold, so it has to be weighed each time.
    const Step steps[] = {
        {"Index", 1, 3, WD_MAYBE, true},  {"index", 1, 5, WD_MAYBE, false},
        {"INDEX", 2, 1, WD_MAYBE, false}, {"index", 1, 3, WD_MAYBE, false},
        {"word", 1, 1, WD_INCLUDE, true}, {"Word", 1, 2, WD_MAYBE, false},
        {"maybe", 1, 1, WD_MAYBE, true},  {"MAYBE", 1, 1, WD_BORING, false},
        {"nopage", 0, 0, WD_MAYBE, true}, {"NoPage", 3, 7, WD_MAYBE, false},
        {"x-ray", 1, 9, WD_MAYBE, true},  {"X-Ray", 1, 8, WD_MAYBE, false},
        // Capitals at the start alone, elsewhere, and both, either way.
        {"Capital", 1, 1, WD_MAYBE, true}, {"capital", 1, 1, WD_MAYBE, false},
        {"Capital", 1, 1, WD_MAYBE, false}, {"capitaL", 1, 2, WD_MAYBE, false},
        {"CAPITAL", 1, 2, WD_MAYBE, false}, {"Capitol", 1, 2, WD_MAYBE, true},
        {"CAPITAL", 1, 3, WD_MAYBE, false}, {"CApital", 1, 3, WD_MAYBE, false},
        {"CAPITAL", 1, 4, WD_MAYBE, false}, {"CAPITOL", 1, 4, WD_MAYBE, false},
        {"CAPITOL", 1, 5, WD_MAYBE, false}, {"capitol", 1, 5, WD_MAYBE, false},
        {"CAPITOL", 1, 6, WD_MAYBE, false}, {"LONGER-THAN-NOTED", 1, 1, WD_MAYBE, true},
        {"longer-than-noted", 1, 1, WD_MAYBE, false}, {"LONGER-THAN-NOTED", 1, 2, WD_MAYBE, false},
        {"LONGER-THAN-NOTED", 1, 2, WD_MAYBE, false},
        {"Bo", 1, 1, WD_BORING, true},      {"bO", 1, 1, WD_MAYBE, false},
        {"bo", 1, 1, WD_INCLUDE, false},    {"B", 1, 1, WD_MAYBE, true},
        {"b", 1, 1, WD_MAYBE, false},
        // Fifteen bytes and sixteen, the longest and the shortest that a
        // padded token compares in one step or the other, differing in
        // their last byte alone.
        {"Fifteen-Letters", 1, 1, WD_MAYBE, true}, {"Fifteen-LetterZ", 1, 1, WD_MAYBE, true},
        {"fifteen-letters", 1, 2, WD_MAYBE, false}, {"Fifteen-LetterZ", 1, 2, WD_MAYBE, false},
        {"Sixteen-Letters!", 1, 1, WD_MAYBE, true}, {"Sixteen-Letters?", 1, 1, WD_MAYBE, true},
        {"sixteen-letters!", 1, 2, WD_MAYBE, false},
    };
    // Filled by add alone, this table is the reference. The other four, counting the fixture's
    // own, take the same steps through addText.
    HashTable byWord{WORDTABLESIZE, cd_hash};
    HashTable byToken{WORDTABLESIZE, cd_hash};
    HashTable byHashedToken{WORDTABLESIZE, cd_hash};
    HashTable byPaddedToken{WORDTABLESIZE, cd_hash};
    for (const Step& s : steps) {
        Word* expected = byWord.add(word(s.text, s.chapter, s.page, s.type));
        const std::string t = text(s.text);
        const int length = static_cast<int>(t.size());
        const unsigned char type = static_cast<unsigned char>(s.type);
        // Starts as the opposite of the expected answer, so that an addText which failed to set it
        // would be caught.
        bool stored = !s.stored;
        Word* entry = table.addText(t.c_str(), s.chapter, s.page, type, stored);
        bool tokenStored = !s.stored, hashedStored = !s.stored;
        // With no hash given, the token keeps its default of -1 and the table works out the home
        // slot itself.
        Word* byTokenEntry = byToken.addText(TokenText{t.c_str(), length}, s.chapter, s.page, type,
                                             tokenStored);
        // Here the token brings its own cd_hash. As the table also hashes with cd_hash, that value
        // is used directly as the home slot.
        Word* byHashEntry = byHashedToken.addText(TokenText{t.c_str(), length, cd_hash(t.c_str())},
                                                  s.chapter, s.page, type, hashedStored);
        // As a scanner's buffer holds it: whatever follows the terminator.
        char buffer[RD_BUFLEN];
        // The filler runs from 65 to 125, never 0, and shifts with the text's length. A comparison
        // of sixteen bytes that failed to mask off those past the text would therefore see
        // differences and miss an equal entry.
        for (size_t i = 0; i < sizeof buffer; ++i)
            buffer[i] = static_cast<char>('A' + (i * 7 + t.size()) % 61);
        // The extra byte copies the terminator, which cd_hash(buffer) needs in order to stop at
        // the end of the text.
        std::memcpy(buffer, t.c_str(), t.size() + 1);
        bool paddedStored = !s.stored;
        Word* byPaddedEntry =
            byPaddedToken.addText(TokenText{buffer, length, cd_hash(buffer), true}, s.chapter, s.page,
                                  type, paddedStored);
        // The pairs are formed after all the adds of this step, so each holds the final flag and
        // an entry to compare with the reference.
        for (auto [added, wasStored] : {std::pair{entry, stored}, std::pair{byTokenEntry, tokenStored},
                                        std::pair{byHashEntry, hashedStored},
                                        std::pair{byPaddedEntry, paddedStored}}) {
            EXPECT_EQ(wasStored, s.stored) << s.text;
            EXPECT_STREQ(added->word, expected->word);
            EXPECT_EQ(added->type, expected->type) << s.text;
            EXPECT_EQ(pagesOf(added->pages), pagesOf(expected->pages)) << s.text;
        }
    }
    // Equal entries could still sit in different places, so the occupied slots are compared too. A
    // wrong home slot would show up here.
    for (int i = 0; i < table.slotCount(); ++i) {
        EXPECT_EQ(table.slot(i) != nullptr, byWord.slot(i) != nullptr) << i;
        EXPECT_EQ(byToken.slot(i) != nullptr, byWord.slot(i) != nullptr) << i;
        EXPECT_EQ(byHashedToken.slot(i) != nullptr, byWord.slot(i) != nullptr) << i;
        EXPECT_EQ(byPaddedToken.slot(i) != nullptr, byWord.slot(i) != nullptr) << i;
    }
}

// An inverted phrase must be stored in natural order, because the home slot comes from its first
// word. Left as "algebra,~linear" it would be out of reach for a lookup of "linear~algebra". The
// inversion itself survives in flipto.
TEST_P(WordTable, FlippedPhrasesAreStoredUnflipped) {
    Word* entry = table.add(word("algebra,~linear", 1, 4));
    EXPECT_EQ(std::string(entry->word), text("linear~algebra"));
    EXPECT_EQ(entry->flipto, 1);
    EXPECT_TRUE(entry->phrase);
    // Differs from the stored text in case only, and is already in natural order, as find expects.
    Word probe(text("Linear~Algebra").c_str(), 0, 0);
    EXPECT_EQ(table.find(&probe), entry);
    // The same phrase met again unflipped merges and keeps the recorded flip.
    EXPECT_EQ(table.add(word("linear~algebra", 1, 6)), entry);
    EXPECT_EQ(entry->flipto, 1);
    EXPECT_EQ(pagesOf(entry->pages), "1-4 1-6 ");
}

TEST_P(WordTable, PhrasesShareTheirHomeSlot) {
    // Added first, this takes the shared home slot and pushes "linear~algebra" further along.
    // Finding the latter then means probing past an entry that does not match.
    Word* map = table.add(word("linear~map"));
    Word* algebra = table.add(word("linear~algebra"));
    Word* single = table.add(word("linear"));
    EXPECT_EQ(cd_hash(map->word), cd_hash(algebra->word));
    // The single word must not share the phrases' home. What a phrase's encoded text holds before
    // its "~" is thus more than the bare word.
    EXPECT_NE(cd_hash(map->word), cd_hash(single->word));
    struct Case {
        const char* searched;
        Word* found;
    };
    // Matches go by whole words. "linear~alg" starts probing where "linear~algebra" does, yet must
    // not find it, since "alg" is only part of a word.
    const Case cases[] = {
        {"linear~algebra", algebra}, {"linear~map", map},
        {"Linear~Map~notes", map}, // the entry ends where the search goes on
        {"linear~alg", nullptr},     {"linear~matrix", nullptr},
        {"linear", single},          {"lin", nullptr},
    };
    for (const Case& c : cases) {
        Word searched(text(c.searched).c_str(), 0, 0);
        EXPECT_EQ(table.findphrase(&searched), c.found) << c.searched;
    }
}

TEST_P(WordTable, FindAndFindphraseDoNotAllocate) {
    // Fills part of the table with phrases, so that the lookups below run among other entries.
    for (int i = 0; i < 300; ++i)
        table.add(word("w" + std::to_string(i) + "~x"));
    table.add(word("linear~algebra"));
    // Built before the counter is read, because making a Word may itself allocate.
    Word probe(text("linear~algebra").c_str(), 0, 0), missing("nowhere", 0, 0);
    long before = testAllocations();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_NE(table.find(&probe), nullptr);
        ASSERT_NE(table.findphrase(&probe), nullptr);
        ASSERT_EQ(table.find(&missing), nullptr);
    }
    EXPECT_EQ(testAllocations() - before, 0);
}

TEST_P(WordTable, MergedDuplicatesAreFreedAtOnce) {
    Word* entry = table.add(word("index", 1, 3));
    // Read after the first add, so the entry's own memory is in the baseline and only what a merge
    // leaves behind would count.
    long live = testLiveBlocks();
    table.add(word("Index", 1, 3)); // same page: nothing new to keep
    EXPECT_EQ(testLiveBlocks() - live, 0);
    table.add(word("index", 1, 4));
    EXPECT_EQ(testLiveBlocks() - live, 0); // the new page fits the list's room
    EXPECT_EQ(pagesOf(entry->pages), "1-3 1-4 ");
}

// A null word comes back as null, without being read or reported as an overflow.
TEST_P(WordTable, NullIsRefused) {
    EXPECT_EQ(table.add(nullptr), nullptr);
}

TEST_P(WordTable, FullTableOverflowsButStillMerges) {
    // Each text is distinct, so every one of the 5000 slots is taken and no empty slot is left to
    // end a probe.
    for (int i = 0; i < WORDTABLESIZE; ++i)
        ASSERT_NE(table.add(word("w" + std::to_string(i))), nullptr);
    EXPECT_EQ(entries(table), WORDTABLESIZE);
    // Merging needs no free slot. The pages are the default 1-1 from the fill and the new 3-3, and
    // "w17" stays as the spelling with fewer capitals.
    Word* entry = table.add(word("W17", 3, 3));
    EXPECT_STREQ(entry->word, "w17");
    EXPECT_EQ(pagesOf(entry->pages), "1-1 3-3 ");
    Word missing("absent", 0, 0);
    // With no empty slot to stop at, a lookup for an absent word must end after one round of the
    // table.
    EXPECT_EQ(table.find(&missing), nullptr);
    EXPECT_EQ(table.findphrase(&missing), nullptr);
    // The statement runs in a child process, so its exit leaves this process and its table as they
    // were. EXPECT_EXIT matches standard error only, hence the redirection.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to standard output
            table.add(word("one-more"));
        },
        ::testing::ExitedWithCode(1), "^\\[HashTable::add\\] VORLEX ERROR: Table overflow\\.\n");
    // addText must fail in the same way, with the same message, even though it is given a text and
    // not a Word. `stored` is never read, as the child exits first.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            bool stored;
            table.addText("one-more", 1, 1, WD_MAYBE, stored);
        },
        ::testing::ExitedWithCode(1), "^\\[HashTable::add\\] VORLEX ERROR: Table overflow\\.\n");
}

// A table whose home slots the test chooses: the number at the start of the
// text ("7x" lives at 7), unless `forcedHome` says otherwise.
int forcedHome = -1;
// The table takes a plain function pointer, which can carry no state, so the override is a global.
// Whoever sets it must put back -1. The value must also stay below the table's size: one leading
// digit suits the ten slots used here.
unsigned short chosenHome(const char* text) {
    return static_cast<unsigned short>(forcedHome >= 0 ? forcedHome : std::atoi(text));
}

// The sort passes pointers to slots, so each argument is dereferenced once to reach the Word and
// again for its text. The order follows the collation in force.
int byText(const Word* const* a, const Word* const* b) {
    return wordcomp((*a)->word, (*b)->word);
}

TEST(WordTableSlots, ProbingFromTheHomeSlot) {
    HashTable table(10, chosenHome);
    Word* first = table.add(new Word("3ab", 1, 1));
    EXPECT_EQ(table.add(new Word("3AB", 1, 2)), first);
    // Slot 3 is taken by a different text, so this one moves on to slot 4.
    Word* next = table.add(new Word("3cd", 1, 1));
    EXPECT_EQ(table.slot(3), first);
    EXPECT_EQ(table.slot(4), next);
    Word sameText("3cd", 0, 0), other("3ef", 0, 0);
    EXPECT_EQ(table.find(&sameText), next);
    EXPECT_EQ(table.find(&other), nullptr);
    // An empty home slot ends the search: nothing beyond it is looked at.
    forcedHome = 2;
    // "3cd" is still in slot 4, but a search from slot 2 finds that slot empty and stops there.
    EXPECT_EQ(table.find(&sameText), nullptr);
    EXPECT_EQ(table.findphrase(&sameText), nullptr);
    forcedHome = -1;
    // Probing wraps around the end of the array.
    Word* wrapped = table.add(new Word("9a", 1, 1));
    // Slot 9 is the last and is taken, so the probe goes on at slot 0. Both lookups below have to
    // follow the same path.
    Word* wrapped2 = table.add(new Word("9b", 1, 1));
    EXPECT_EQ(table.slot(9), wrapped);
    EXPECT_EQ(table.slot(0), wrapped2);
    Word again("9b", 0, 0);
    EXPECT_EQ(table.find(&again), wrapped2);
    EXPECT_EQ(table.findphrase(&again), wrapped2);
}

TEST(WordTableSlots, SortMovesEntriesToTheFront) {
    HashTable table(10, chosenHome);
    // The words go in last first and sit at slots 9 and 7, with gaps before and between them.
    // Sorting must close the gaps, leaving the two at slots 0 and 1 and null in the other eight.
    Word* late = table.add(new Word("9zebra", 1, 1));
    Word* early = table.add(new Word("7apple", 1, 1));
    table.sort(byText);
    EXPECT_EQ(table.slot(0), early);
    EXPECT_EQ(table.slot(1), late);
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(table.slot(i), nullptr);
}

TEST(WordTableSlots, ApplyByType) {
    HashTable table(10, chosenHome);
    // The leading digits place the entries in slots 0 to 4, which fixes the order of the visits.
    // Type 0 stands for every entry, so "0none" is visited only in that case.
    const char* names[] = {"0none", "1boring", "2maybe", "3include", "4maybe"};
    const int types[] = {WD_NONE, WD_BORING, WD_MAYBE, WD_INCLUDE, WD_MAYBE};
    for (int i = 0; i < 5; ++i)
        table.add(new Word(names[i], 1, 1))->type = types[i] & 3;
    struct Case {
        unsigned char type;
        std::string visited;
    };
    const Case cases[] = {
        {0, "0none 1boring 2maybe 3include 4maybe "},
        {1, "1boring "},
        {2, "2maybe 4maybe "},
        {3, "3include "},
    };
    for (const Case& c : cases) {
        std::string visited;
        table.apply([&](Word* w) { visited += std::string(w->word) + " "; }, c.type);
        EXPECT_EQ(visited, c.visited);
    }
}

// Entries that compare equal keep their slot order, whatever the size.
TEST(WordTableSlots, SortIsStable) {
    // The sizes include one entry alone, powers of two and others, and 4999, which leaves a single
    // slot free.
    for (int n : {1, 2, 3, 7, 64, 1000, 4999}) {
        HashTable table(
            5000, [](const char* text) { return static_cast<unsigned short>(std::atoi(text)); });
        // Seeding with the size gives each run the same keys every time, so a failure can be
        // repeated.
        std::mt19937 rng(static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i) {
            // Slot i holds key k: "i-k"; sorting on k alone.
            std::string text = std::to_string(i) + "-" + static_cast<char>('a' + rng() % 5);
            table.add(new Word(text.c_str(), 1, 1));
        }
        // Compares the letter after the "-" alone. With only five letters, the larger sizes are
        // full of ties.
        table.sort([](const Word* const* a, const Word* const* b) {
            return static_cast<int>(std::strchr((*a)->word, '-')[1]) -
                   std::strchr((*b)->word, '-')[1];
        });
        for (int i = 1; i < n; ++i) {
            const char* a = table.slot(i - 1)->word;
            const char* b = table.slot(i)->word;
            char ka = std::strchr(a, '-')[1], kb = std::strchr(b, '-')[1];
            ASSERT_LE(ka, kb);
            if (ka == kb) {
                // The number in front is the slot an entry started in, so among equal keys it must
                // still rise.
                ASSERT_LT(std::atoi(a), std::atoi(b)) << "equal keys out of slot order";
            }
        }
    }
}

// A comparison that is no order at all still ends with every entry in place.
TEST(WordTableSlots, SortSurvivesInconsistentComparisons) {
    // Static, because a lambda that converts to a plain function pointer cannot capture a local
    // generator.
    static std::mt19937 rng(99);
    HashTable table(5000, cd_hash);
    std::set<Word*> stored;
    for (int i = 0; i < 3000; ++i)
        stored.insert(table.add(new Word(("w" + std::to_string(i)).c_str(), 1, 1)));
    // Answers -1, 0 or 1 at random, so the same pair may compare differently each time.
    table.sort(
        [](const Word* const*, const Word* const*) { return static_cast<int>(rng() % 3) - 1; });
    std::set<Word*> sorted;
    for (int i = 0; i < 3000; ++i)
        sorted.insert(table.slot(i));
    // Comparing sets of pointers catches both kinds of damage: a lost entry would be missing, and
    // a doubled one would leave the set short of 3000.
    EXPECT_EQ(sorted, stored);
    for (int i = 3000; i < 5000; ++i)
        EXPECT_EQ(table.slot(i), nullptr);
}

// A sort file that leaves characters unlisted makes wordcomp intransitive:
// "ab" equals "abc" and "abd" (the end and c, d all weigh 255) while c and d
// are ordered.
TEST(WordTableSlots, SortWithAnIncompleteSortFile) {
    TextInput in;
    // Lists a, b and d and leaves out c. The collation is loaded before the table exists because
    // home slots are computed through it.
    in.openBytes("a\nb\nd\n");
    dr_sortFrom(in);
    HashTable table(5000, cd_hash);
    const char* texts[] = {"abd", "ab", "abc", "b", "a"};
    for (const char* t : texts)
        table.add(new Word(t, 1, 1));
    table.sort(byText);
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i)
        seen.insert(table.slot(i)->word);
    EXPECT_EQ(seen.size(), 5u);
    // The other four texts begin with "a", which is listed before "b", so "b" must come last
    // however the ties among them fall.
    EXPECT_STREQ(table.slot(4)->word, "b");
    // The collation outlives this test, so the built-in one is put back. The checks above are
    // EXPECTs, which do not return on failure, so this line is still reached.
    dr_sortBuiltin();
}

} // namespace

} // namespace vorlex
