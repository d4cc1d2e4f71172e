// Every allocation of the entry classes that fails ends the program with the
// report of the operation that needed it.
#include "index/ha_table.h"
#include "index/test_alloc.h"
#include "index/wd_entry.h"
#include "index/wq_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace vorlex {

namespace {

// Too long to be kept inside its entry.
const char* const longText = "electroencephalographically~interpreted";

struct Case {
    const char* name;
    int failing; // which nothrow allocation of `run` fails; 0: `run` chooses
    std::function<void()> run;
    const char* report;
};

TEST(OutOfMemory, EachAllocationHasItsReport) {
    const Case cases[] = {
        {"long word text", 1, [] { Word w(longText, 1, 1); },
         "\\[Word::Word\\] VORLEX ERROR: Out of memory\\."},
        {"first page", 1, [] { Word w("index", 1, 1); },
         "\\[PageList::add\\] VORLEX ERROR: Out of memory\\."},
        {"first page after a long text", 2, [] { Word w(longText, 1, 1); },
         "\\[PageList::add\\] VORLEX ERROR: Out of memory\\."},
        {"later page", 1,
         [] {
             PageList list;
             list.add(1, 1);
         },
         "\\[PageList::add\\] VORLEX ERROR: Out of memory\\."},
        {"table slots", 1, [] { HashTable t(10, cd_hash); },
         "\\[HashTable::HashTable\\] VORLEX ERROR: Out of memory\\."},
        {"queue ring", 1, [] { WordQueue q(MAXPHRASELEN + 1); }, // a phrase's is held inline
         "\\[WordQueue::WordQueue\\] VORLEX ERROR: Out of memory\\."},
        {"phrase entry", 0,
         [] {
             WordQueue q(6);
             Word a("a", 1, 1), b("b", 1, 1);
             q.add(&a);
             q.add(&b);
             testFailNothrowAllocation(1);
             q.phrase(2);
         },
         "\\[WordQueue::Phrase\\] VORLEX ERROR: Out of memory\\."},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to standard output
                testFailNothrowAllocation(c.failing);
                c.run();
            },
            ::testing::ExitedWithCode(1), std::string("^") + c.report + "\n")
            << c.name;
    }
}

} // namespace

} // namespace vorlex
