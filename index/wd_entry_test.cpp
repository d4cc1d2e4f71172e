#include "index/wd_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "index/cd_build.h"
#include "index/test_encoded.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

TEST(TextMatching, IdenticalFoldedOrDifferent) {
    dr_sortBuiltin();
    struct Case {
        const char* a;
        const char* b;
        TextMatch match;
    };
    const Case cases[] = {
        {"", "", WD_IDENTICAL},
        {"index", "index", WD_IDENTICAL},
        {"Index", "index", WD_SAMEFOLDED},
        {"indeX", "index", WD_SAMEFOLDED},
        {"INDEX", "iNdEx", WD_SAMEFOLDED},
        {"index", "indey", WD_DIFFERENT},
        {"Index", "indey", WD_DIFFERENT},
        {"index", "indexes", WD_DIFFERENT},
        {"Index", "indexes", WD_DIFFERENT},
        {"", "a", WD_DIFFERENT},
        {"a-b", "A_b", WD_DIFFERENT},
        {"ab", "Ab\x01", WD_DIFFERENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wd_matchText(c.a, c.b), c.match) << c.a << " / " << c.b;
        EXPECT_EQ(wd_matchText(c.b, c.a), c.match) << c.b << " / " << c.a;
    }
}

TEST(PageNumberText, StyleOfEachForm) {
    struct Case {
        const char* text;
        ChapterStyle style;
    };
    const Case cases[] = {
        {"12", CS_PLAIN},    {"3-12", CS_ARABIC}, {"iv-12", CS_ROMAN}, {"IV-12", CS_ROMAN},
        {"xix-2", CS_ROMAN}, {"iv", CS_BAD},      {"3-", CS_BAD},      {"-12", CS_BAD},
        {"12a", CS_BAD},     {"3-1-2", CS_BAD},   {"", CS_BAD},        {" 12", CS_BAD},
        {"+12", CS_BAD},     {"12 ", CS_BAD},     {"iv-", CS_BAD},     {"ivc-1", CS_BAD},
        {"L-1", CS_BAD},     {"3-x", CS_BAD},     {"iv12", CS_BAD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wd_style(c.text), c.style) << '"' << c.text << '"';
}

TEST(PageNumberText, ChapterAndPage) {
    struct Case {
        const char* text;
        int chapter;
        int page;
    };
    const Case cases[] = {
        {"12", 0, 12},      {"3-12", 3, 12},       {"iv-12", 4, 12},
        {"XIX-2", 19, 2},   {"ix-1", 9, 1},        {"xxiv-7", 24, 7},
        {"300-5", 300, 5},  {"1-32767", 1, 32767}, {"1-32768", 1, -32768},
        {"70000", 0, 4464}, {"1-65537", 1, 1},     {"99999999999", 0, -1},
        {"", 0, 0},         {"abc", 0, 0},         {"q-4", 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wd_chapter(c.text), c.chapter) << c.text;
        EXPECT_EQ(wd_page(c.text), c.page) << c.text;
    }
}

TEST(PageNumberText, RomanValue) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"I", 1},    {"iv", 4},   {"V", 5}, {"ix", 9}, {"XIV", 14},  {"xix", 19}, {"XXXX", 40},
        {"IIII", 4}, {"VI-3", 6}, {"L", 0}, {"", 0},   {"XIIX", 20}, {"iiv", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wd_romanValue(c.text), c.value) << c.text;
}

TEST(PageNumberText, RomanText) {
    struct Case {
        int chapter;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {1, "I"},
        {3, "III"},
        {4, "IV"},
        {5, "V"},
        {9, "IX"},
        {10, "X"},
        {14, "XIV"},
        {19, "XIX"},
        {40, "XXXX"},
        {50, "XXXXX"},
        {163, "XXXXXXXXXXXXXXXXIII"},
        // Beyond 163 the same rule runs on but the text stops at the buffer.
        {164, "XXXXXXXXXXXXXXXXIII"},
        {255, "XXXXXXXXXXXXXXXXVII"},
        {100000, "XXXXXXXXXXXXXXXXVII"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(wd_roman(c.chapter)), c.text) << c.chapter;
}

TEST(PageNumberText, RomanRoundTripUpToItsExactRange) {
    for (int n = 1; n <= 163; ++n) {
        std::string text = wd_roman(n);
        EXPECT_LT(text.size(), static_cast<size_t>(PAGENUMSIZE));
        EXPECT_EQ(wd_romanValue(text.c_str()), n) << text;
        EXPECT_EQ(wd_style((text + "-1").c_str()), CS_ROMAN);
    }
}

} // namespace

namespace {

class Encoded : public EncodedTest {};
INSTANTIATE_FOR_BUILDS(Encoded);

TEST(PageListTest, KeepsPairsOrderedAndUnique) {
    struct Case {
        std::vector<std::pair<int, int>> adds;
        const char* expected;
    };
    const Case cases[] = {
        {{{1, 5}, {1, 3}}, "1-3 1-5 "},
        {{{1, 5}, {1, 3}, {1, 5}}, "1-3 1-5 "},
        {{{1, 7}, {3, 2}, {2, 1}}, "1-7 2-1 3-2 "},
        {{{2, 1}, {1, 9}, {1, 9}, {2, 1}, {1, 10}}, "1-9 1-10 2-1 "},
        {{{1, 1}, {1, 2}, {1, 3}, {1, 2}, {1, 0}}, "1-0 1-1 1-2 1-3 "},
        {{{1, -3}, {1, 2}}, "1--3 1-2 "},
        {{{300, 1}, {255, 1}}, "255-1 300-1 "},          // chapters beyond 255 stay distinct
        {{{1, 40000}, {1, 32767}}, "1--25536 1-32767 "}, // pages wrap to 16 bits
    };
    for (const Case& c : cases) {
        PageList list;
        for (auto [chapter, page] : c.adds)
            list.add(chapter, page);
        EXPECT_EQ(pagesOf(list), c.expected);
    }
}

TEST(PageListTest, AddingListsMerges) {
    PageList a, b;
    a.add(1, 4);
    a.add(2, 1);
    b.add(1, 2);
    b.add(2, 1);
    b.add(3, 1);
    a.add(b);
    EXPECT_EQ(pagesOf(a), "1-2 1-4 2-1 3-1 ");
    EXPECT_EQ(pagesOf(b), "1-2 2-1 3-1 ");
    // An insertion before the end does not fool later appends.
    a.add(1, 3);
    a.add(4, 1);
    a.add(3, 5);
    EXPECT_EQ(pagesOf(a), "1-2 1-3 1-4 2-1 3-1 3-5 4-1 ");
}

TEST(PageListTest, LongListsMergeInOrder) {
    // Longer than the lists added one reference at a time: interleaved,
    // overlapping, all after, all before, and into an empty list.
    struct Case {
        int firstFrom, firstStep, otherFrom, otherStep;
    };
    const Case cases[] = {{1, 2, 2, 2}, {1, 1, 5, 1}, {1, 1, 100, 1}, {100, 1, 1, 1}, {0, 0, 1, 3}};
    for (const Case& c : cases) {
        PageList a, b;
        std::set<int> expected;
        for (int i = 0; c.firstStep && i < 40; ++i) {
            a.add(1, c.firstFrom + i * c.firstStep);
            expected.insert(c.firstFrom + i * c.firstStep);
        }
        for (int i = 0; i < 40; ++i) {
            b.add(1, c.otherFrom + i * c.otherStep);
            expected.insert(c.otherFrom + i * c.otherStep);
        }
        a.add(b);
        std::string want;
        for (int page : expected)
            want += "1-" + std::to_string(page) + " ";
        EXPECT_EQ(pagesOf(a), want) << c.firstFrom << " " << c.otherFrom;
        EXPECT_EQ(a.size(), expected.size());
    }
}

TEST(PageListTest, LongListsAreBuiltAndFreed) {
    PageList list;
    for (int page = 1; page <= 200000; ++page)
        list.add(1 + page / 30000, page % 30000);
    // Meeting the same pages again, in order and many times each, adds nothing
    // and does not walk the list from its head every time.
    for (int page = 1; page <= 200000; ++page)
        for (int again = 0; again < 3; ++again)
            list.add(1 + page / 30000, page % 30000);
    list.add(1, 0);     // a new head
    list.add(7, 29999); // a new tail
    for (const PageRef* r = list.begin(); r + 1 < list.end(); ++r)
        ASSERT_TRUE(r->chapter < r[1].chapter ||
                    (r->chapter == r[1].chapter && r->page < r[1].page));
    EXPECT_EQ(list.size(), 200002u);
    EXPECT_EQ(list.begin()->page, 0);
}

TEST_P(Encoded, NewWord) {
    Word plain("Index", 2, 7);
    EXPECT_STREQ(plain.word, "Index");
    EXPECT_EQ(plain.type, WD_NONE);
    EXPECT_FALSE(plain.phrase);
    EXPECT_EQ(plain.flipto, 0);
    EXPECT_EQ(pagesOf(plain.pages), "2-7 ");
    Word noPage("x", 0, 9);
    EXPECT_TRUE(noPage.pages.empty());
    Word phrase(text("linear~algebra").c_str(), 1, 1);
    EXPECT_TRUE(phrase.phrase);
    // A tilde outside the separator does not make a phrase.
    Word tilde("a~b", 1, 1);
    EXPECT_FALSE(tilde.phrase);
}

TEST_P(Encoded, EqualityFoldsCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Index", "index", true},    {"INDEX", "index", true}, {"index", "indexes", false},
        {"indexes", "index", false}, {"", "", true},           {"a", "", false},
        {"ab", "ba", false},
    };
    for (const Case& c : cases) {
        Word a(c.a, 0, 0), b(c.b, 0, 0);
        EXPECT_EQ(a == b, c.equal) << c.a << " " << c.b;
    }
    Word p(text("Linear~Algebra").c_str(), 0, 0), q(text("linear~algebra").c_str(), 0, 0);
    EXPECT_TRUE(p == q);
}

TEST_P(Encoded, PhrasePrefix) {
    struct Case {
        const char* searched;
        const char* entry;
        bool prefix;
    };
    const Case cases[] = {
        {"linear~algebra", "linear~algebra", true},
        {"linear~algebra", "Linear~Algebra~notes", true},
        {"linear", "linear~map", true},
        {"linear~algebra", "linear", true}, // the entry ends first
        {"linear~map", "linear~algebra", false},
        {"linear", "lineare", false},
        {"line", "linear", false},
        {"linear~algebra", "linear~algebras", false},
    };
    for (const Case& c : cases) {
        Word searched(text(c.searched).c_str(), 0, 0), entry(text(c.entry).c_str(), 0, 0);
        EXPECT_EQ(searched.phrasePrefix(&entry), c.prefix) << c.searched << " / " << c.entry;
    }
}

TEST_P(Encoded, FlipsOfTwoAndThreeWords) {
    struct Case {
        const char* natural;
        int n;
        const char* flipped;
    };
    const Case cases[] = {
        {"linear~algebra", 1, "algebra,~linear"},
        {"a~b~c", 1, "c,~a~b"},
        {"a~b~c", 2, "b~c,~a"},
        {"a~b~c", 3, "a~b~c"},
        {"a~b~c", 0, "a~b~c"},
        {"a~b~c", -1, "a~b~c"},
        {"word", 1, "word"},
        {"", 1, ""},
        {"ab~", 1, ",~ab"},
    };
    for (const Case& c : cases) {
        Word w(text(c.natural).c_str(), 0, 0);
        w.flip(c.n);
        EXPECT_EQ(std::string(w.word), text(c.flipped)) << c.natural << " by " << c.n;
    }
}

TEST_P(Encoded, Unflip) {
    struct Case {
        const char* before;
        int flipto;
        const char* after;
    };
    const Case cases[] = {
        {"algebra,~linear", 1, "linear~algebra"},
        {"c,~a~b", 1, "a~b~c"},
        {"b~c,~a", 2, "a~b~c"},
        {"one,two", 1, "one,two"}, // comma without separator: recorded, unchanged
        {"b~c,x", 2, "b~c,x"},
    };
    for (const Case& c : cases) {
        Word w(text(c.before).c_str(), 0, 0);
        w.unflip();
        EXPECT_EQ(std::string(w.word), text(c.after)) << c.before;
        EXPECT_EQ(w.flipto, c.flipto) << c.before;
    }
    // A text that is not flipped keeps the flip recorded before.
    Word w(text("a~b~c").c_str(), 0, 0);
    w.flipto = 2;
    w.unflip();
    EXPECT_EQ(std::string(w.word), text("a~b~c"));
    EXPECT_EQ(w.flipto, 2);
}

TEST_P(Encoded, Lengths) {
    struct Case {
        const char* text;
        int phraseLength;
        int flipLength;
    };
    const Case cases[] = {
        {"word", 1, 0},  {"linear~algebra", 2, 0}, {"algebra,~linear", 2, 1},
        {"a~b~c", 3, 0}, {"c,~a~b", 3, 1},         {"b~c,~a", 3, 2},
        {"a,b", 1, 1},
    };
    for (const Case& c : cases) {
        Word w(text(c.text).c_str(), 0, 0);
        EXPECT_EQ(w.phraseLength(), c.phraseLength) << c.text;
        EXPECT_EQ(w.flipLength(), c.flipLength) << c.text;
    }
}

TEST(WordEncoding, LineFormatFontsAndShownLength) {
    setBuild(vorlex3Build);
    squiggle[1] = symbolFont;
    struct Case {
        const char* text;
        int phraseLength;
        int flipLength;
        int nchar;
    };
    const Case cases[] = {
        {"test\\6~\\1word", 2, 0, 9},
        {"word,\\6~\\1test", 2, 1, 10},
        {"a\\\\b", 1, 0, 3},   // doubled backslash shows one
        {"\\3,\\1x", 1, 0, 2}, // a comma of another font does not mark a flip
        {"\\6~\\1", 2, 0, 1},
        {"a\\3\\\\\\1", 1, 0, 2}, // a backslash of another font
        {"ab\\", 1, 0, 2},        // a lone escape at the end shows nothing
        {"x~y", 1, 0, 3},         // a tilde of the standard font is a character
    };
    for (const Case& c : cases) {
        Word w(c.text, 0, 0);
        EXPECT_EQ(w.phraseLength(), c.phraseLength) << c.text;
        EXPECT_EQ(w.flipLength(), c.flipLength) << c.text;
        EXPECT_EQ(w.nchar(), c.nchar) << c.text;
    }
    // Stepping over escapes whole, unflip finds the comma of the standard font.
    Word w("b\\3,\\1c,\\6~\\1a", 0, 0);
    w.unflip();
    EXPECT_STREQ(w.word, "a\\6~\\1b\\3,\\1c");
    EXPECT_EQ(w.flipto, 1);
    setBuild(vorlexBuild);
    squiggle[1] = ' ';
}

TEST(WordEncoding, StructuredFontMarksAndShownLength) {
    setBuild(vorlexBuild);
    squiggle[1] = symbolFont;
    struct Case {
        const char* text;
        int phraseLength;
        int nchar;
    };
    const Case cases[] = {
        {"test\x05"
         "6~\x05"
         "1word",
         2, 13}, // font marks show as characters
        {"a\\\\b", 1, 4},
        {"(F6 x)", 1, 1}, // the group covers five bytes
        {"(a", 1, 1},
        {"(", 1, 1},
        {"ab(F", 1, 2},
    };
    for (const Case& c : cases) {
        Word w(c.text, 0, 0);
        EXPECT_EQ(w.phraseLength(), c.phraseLength) << c.text;
        EXPECT_EQ(w.nchar(), c.nchar) << c.text;
    }
    squiggle[1] = ' ';
}

TEST(WordEncoding, SeparatorFollowsTheBuild) {
    setBuild(vorlex3Build);
    EXPECT_STREQ(squiggle, "\\ ~\\1");
    setBuild(vorlexBuild);
    EXPECT_STREQ(squiggle, "\x05 ~\x05"
                           "1");
}

// Words of letters, doubled escapes and, in the line format, characters of
// other fonts; never a comma.
std::string randomWord(std::mt19937& rng) {
    const IndexBuild& b = build();
    std::uniform_int_distribution<int> length(1, 8), letter(0, 25), kind(0, 9);
    std::string w;
    for (int i = length(rng); i > 0; --i) {
        int k = kind(rng);
        if (k == 0) {
            w += "\\\\";
        } else if (k == 1 && b.escapeDoubles) {
            w += std::string("\\3") + static_cast<char>('a' + letter(rng)) + "\\1";
        } else {
            w += static_cast<char>((k == 2 ? 'A' : 'a') + letter(rng));
        }
    }
    return w;
}

TEST_P(Encoded, FlipUnflipLaw) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        int words = 2 + static_cast<int>(rng() % (MAXPHRASELEN - 1));
        std::string natural = randomWord(rng);
        for (int i = 1; i < words; ++i)
            natural += squiggle + randomWord(rng);
        int n = 1 + static_cast<int>(rng() % (words - 1));
        Word w(natural.c_str(), 1, 1);
        w.flip(n);
        std::string flipped = w.word;
        ASSERT_NE(flipped, natural);
        EXPECT_EQ(w.flipLength(), n) << flipped;
        EXPECT_EQ(w.phraseLength(), words);
        w.unflip();
        ASSERT_EQ(std::string(w.word), natural) << "flipped by " << n << ": " << flipped;
        ASSERT_EQ(w.flipto, n);
        w.flip(w.flipto);
        ASSERT_EQ(std::string(w.word), flipped);
    }
}

TEST_P(Encoded, FlippingAFlippedPhraseStaysInItsBuffer) {
    Word w(text("a~b~c~d").c_str(), 0, 0);
    for (int i = 0; i < 20; ++i)
        w.flip(1);
    EXPECT_EQ(std::strlen(w.word), text("a~b~c~d").size() + 20);
}

} // namespace

} // namespace vorlex
