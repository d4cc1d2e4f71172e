/*
 * Exercises the word ring and its phrase building through a parameterized fixture that owns one
 * queue of MAXPHRASELEN slots. Tests push freshly allocated words and compare the queued texts,
 * joined with bars, against the expected order. What is still queued at the end is deleted by the
 * teardown, so a test deletes just what it took out and the phrases it built without gluing.
 */
#include "index/wq_queue.h"

#include "index/cd_build.h"
#include "index/test_alloc.h"
#include "index/test_encoded.h"
#include "screen/ft_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorlex {

namespace {

class PhraseQueue : public EncodedTest {
  protected:
    // The queue's destructor frees no words, so they are drained here, before the base fixture is
    // torn down.
    void TearDown() override {
        while (Word* w = queue.remove())
            delete w;
        EncodedTest::TearDown();
    }
    Word* push(const std::string& tilded, int page = 1) {
        return queue.add(new Word(text(tilded).c_str(), 1, page));
    }
    std::string contents() const {
        std::string out;
        for (int i = 0; i < queue.length(); ++i)
            out += std::string(queue.look(i)->word) + "|";
        return out;
    }

    WordQueue queue{MAXPHRASELEN};
};

INSTANTIATE_FOR_BUILDS(PhraseQueue);

TEST_P(PhraseQueue, FullQueueRefuses) {
    EXPECT_TRUE(queue.isempty());
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(push("w" + std::to_string(i)), nullptr);
    EXPECT_TRUE(queue.isfull());
    // May live on the stack because a refused word never enters the queue; if it did, the teardown
    // would delete it.
    Word extra("extra", 1, 1);
    EXPECT_EQ(queue.add(&extra), nullptr);
    EXPECT_EQ(queue.add(nullptr), nullptr);
    EXPECT_EQ(contents(), "w0|w1|w2|w3|w4|w5|");
}

TEST_P(PhraseQueue, WrapsAround) {
    for (int i = 0; i < 6; ++i)
        push("w" + std::to_string(i));
    for (int i = 0; i < 3; ++i) {
        Word* w = queue.remove();
        EXPECT_STREQ(w->word, ("w" + std::to_string(i)).c_str());
        delete w;
    }
    // The head stands at slot 3 now, so these three words go into slots 0 to 2.
    for (int i = 6; i < 9; ++i)
        push("w" + std::to_string(i));
    EXPECT_EQ(contents(), "w3|w4|w5|w6|w7|w8|");
    EXPECT_EQ(queue.look(-1), nullptr);
    EXPECT_EQ(queue.look(6), nullptr);
    // Gluing across the end of the ring keeps the order.
    for (int i = 0; i < 2; ++i)
        delete queue.remove();
    // The head is at slot 5: w5, w6 and w7 come from slots 5, 0 and 1, the head moves on to 2 and
    // steps back to 1 for the phrase, just before w8 in slot 2.
    Word* p = queue.glue(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(contents(), text("w5~w6~w7") + "|w8|");
    // Taken out before it is deleted, or the teardown would delete it again.
    EXPECT_EQ(queue.remove(), p);
    delete p;
}

TEST_P(PhraseQueue, PhraseOfTheFirstWords) {
    push("linear", 7);
    push("algebra", 8);
    Word* p = queue.phrase(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->word), text("linear~algebra"));
    EXPECT_TRUE(p->phrase);
    EXPECT_EQ(p->type, WD_NONE);
    ASSERT_EQ(p->pages.size(), 1u);
    // Just the first word's page is carried over; page 8 of the second is not merged in.
    EXPECT_EQ(p->pages.begin()->page, 7);
    EXPECT_EQ(contents(), "linear|algebra|");
    delete p;
    Word* one = queue.phrase(1);
    EXPECT_STREQ(one->word, "linear");
    EXPECT_FALSE(one->phrase);
    delete one;
}

TEST_P(PhraseQueue, QueuedPhrasesAreUnflippedFirst) {
    Word* flipped = push("algebra,~linear");
    push("notes");
    Word* p = queue.phrase(2);
    EXPECT_EQ(std::string(flipped->word), text("linear~algebra"));
    EXPECT_EQ(flipped->flipto, 1);
    EXPECT_EQ(std::string(p->word), text("linear~algebra~notes"));
    EXPECT_EQ(p->phraseLength(), 3);
    delete p;
    // A queued phrase already in natural order keeps its recorded flip.
    Word* p2 = queue.phrase(2);
    EXPECT_EQ(flipped->flipto, 1);
    delete p2;
}

TEST_P(PhraseQueue, GlueReplacesTheFirstWords) {
    push("a");
    push("b", 2);
    push("c", 3);
    // Counted after the pushes, so the difference below is the work of glue alone.
    long live = testLiveBlocks();
    Word* p = queue.glue(2);
    ASSERT_NE(p, nullptr);
    // a and b, each a word holding its short text and its page list, are
    // gone; the phrase holds two blocks of its own.
    EXPECT_EQ(testLiveBlocks() - live, 2 - 4);
    EXPECT_EQ(contents(), text("a~b") + "|c|");
    EXPECT_EQ(queue.look(0), p);
    EXPECT_EQ(p->pages.begin()->page, 1);
}

TEST_P(PhraseQueue, BadCountsGiveNothing) {
    push("a");
    push("b");
    // With two words queued, 0 and -1 lie below the range, 3 and 7 above it. glue must fail before
    // it removes anything, as the contents check shows.
    for (int n : {0, -1, 3, 7}) {
        EXPECT_EQ(queue.phrase(n), nullptr) << n;
        EXPECT_EQ(queue.glue(n), nullptr) << n;
    }
    EXPECT_EQ(contents(), "a|b|");
}

TEST_P(PhraseQueue, PhrasesMustFitTheirBuffer) {
    // Two words and a separator: 239 characters fit, 240 do not.
    const int half = (PHRASEBUFSIZE - 1 - SEPARATORLEN) / 2;
    push(std::string(half, 'x'));
    // Takes what the halving left over, so that both words and the separator come to exactly
    // PHRASEBUFSIZE - 1 characters.
    push(std::string(PHRASEBUFSIZE - 1 - SEPARATORLEN - half, 'y'));
    Word* fits = queue.phrase(2);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(std::strlen(fits->word), static_cast<size_t>(PHRASEBUFSIZE - 1));
    delete fits;
    delete queue.remove();
    delete queue.remove();
    push(std::string(half, 'x'));
    // One character more than before: the sum reaches PHRASEBUFSIZE and leaves no byte for the
    // NUL.
    push(std::string(PHRASEBUFSIZE - SEPARATORLEN - half, 'y'));
    EXPECT_EQ(queue.phrase(2), nullptr);
    EXPECT_EQ(queue.glue(2), nullptr);
    EXPECT_EQ(queue.length(), 2);
    // Six long words never overflow; neither does one word longer than the buffer.
    while (Word* w = queue.remove())
        delete w;
    for (int i = 0; i < 6; ++i)
        push(std::string(MAXWORDLEN, 'a' + i));
    // Six words of MAXWORDLEN fill PHRASEBUFSIZE by themselves, with no room for separators or the
    // NUL; five leave a whole word's length for them.
    EXPECT_EQ(queue.phrase(6), nullptr);
    Word* five = queue.phrase(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->phraseLength(), 5);
    delete five;
    while (Word* w = queue.remove())
        delete w;
    push(std::string(500, 'z'));
    EXPECT_EQ(queue.phrase(1), nullptr);
}

} // namespace

} // namespace vorlex
