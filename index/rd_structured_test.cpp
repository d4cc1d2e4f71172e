/*
 * Tests drive the structured scanner with short texts in the document format and compare the
 * tokens, words, pages and hashes that come out. Most of them go through one helper that turns the
 * content of a text group into a scanned run, so paragraph walking stays out of the way; the later
 * ones start from whole documents instead and exercise opening and stepping from paragraph to
 * paragraph. Fonts, the tie font and the look-ahead token are global state, which is why the
 * fixture sets them anew before each test.
 */
#include "index/rd_structured.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "index/cd_build.h"
#include "index/ha_table.h"
#include "index/wd_entry.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

namespace {

// Five bytes, as storeChar writes a tilde when the symbol font is '6': mark, '6', '~', mark, '1'.
// The literal is split because "\56" would be read as a single octal escape.
const std::string SEP = std::string("\5") + "6~\5" + "1";

// Declares STANDARD as font '1' and SYMBOL as '6'; the font numbers in the texts and in SEP depend
// on this.
class Scanning : public ::testing::Test {
  protected:
    void SetUp() override {
        setBuild(vorlexBuild);
        dr_sortBuiltin();
        ft_reset();
        ft_read("STANDARD", '1');
        ft_read("SYMBOL", '6');
        // Fonts are declared directly here, without a FONT group, so the step that open takes
        // after reading one has to be done by hand.
        squiggle[1] = symbolFont;
        // index() can leave a token held back beyond the life of its document; without this the
        // next test could start with a word of the previous one.
        rd_clearLookahead();
    }
    void TearDown() override { ft_reset(); }

    // Handed to open as declareFonts. The framework builds a new fixture for each test, so a test
    // may clear it without affecting others.
    bool automatic = true; // FONT groups are read in automatic runs only

    // A document scanning the run of a T group's content ("...)").
    SdDocument over(const std::string& content) {
        SdStringInput in(content);
        BufRef run;
        sd_readRun(run, in);
        SdDocument doc;
        // open is not called on this path, and scan resets just the position and the font, so
        // chapter and page need their starting values here.
        doc.chapter = 1;
        doc.page = 1;
        doc.scan(run);
        return doc;
    }
    std::vector<std::string> tokens(const std::string& content) {
        SdDocument doc = over(content);
        std::vector<std::string> out;
        char buffer[RD_BUFLEN];
        // An empty token means that the run has ended or that the scan stands at a box.
        while (*doc.getWord(buffer, RD_BUFLEN))
            out.push_back(buffer);
        return out;
    }
    // Every index word with its page, as "text@page".
    std::vector<std::string> words(const std::string& content) {
        SdDocument doc = over(content);
        std::vector<std::string> out;
        while (Word* w = doc.read()) {
            // Shows the first reference alone, with 0 standing for a word that has none.
            out.push_back(std::string(w->word) + "@" +
                          std::to_string(!w->pages.empty() ? w->pages.begin()->page : 0));
            delete w;
        }
        return out;
    }
};

TEST_F(Scanning, WhatCountsAsAWord) {
    // Letters in the symbol font do not make a word: "xy" between the marks gives 0, while the
    // same text followed by "ab" in font '1' gives 1. Roman numerals are refused, yet "mix"
    // passes.
    struct Case {
        std::string text;
        int word;
    } cases[] = {
        {"alpha", 1},
        {"A", 0},
        {"ab", 1},
        {"1990", 0},
        {"3-12", 0},
        {"xiv", 0},
        {"XIV", 0},
        {"mix", 1},
        {"x-ray", 1},
        {"Ray's", 0},
        {"-MAYBE-", 1},
        {"e2e", 1},
        {"abc_def/g,h", 1},
        {"linear" + SEP + "algebra", 1},
        {"\5"
         "6xy\5"
         "1",
         0},
        {"\5"
         "6xy\5"
         "1ab",
         1},
        {"caf\xe9", 1},
        {"\xe9\xe8", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rd_isWord(c.text.c_str()), c.word) << c.text;
        bool marked = false;
        EXPECT_EQ(rd_isWord(c.text.c_str(), marked), c.word) << c.text;
        // The flag is checked for accepted words alone; its value after a refusal is not fixed by
        // this test.
        if (c.word) {
            EXPECT_EQ(marked, c.text.find('\5') != std::string::npos) << c.text;
        }
    }
}

TEST_F(Scanning, SeparatorsByFont) {
    ft_read("GREEK", '7');
    // The font decides as much as the character: 'a' separates in the symbol font and '~' does
    // not, the reverse of font '1'. A full stop separates in font '1' but not in GREEK or in the
    // undeclared '9'.
    struct Case {
        int c;
        char font;
        int separator;
    } cases[] = {
        {' ', '1', 1}, {' ', '7', 1}, {12, '7', 1},   {0, '6', 1},   {'.', '1', 1},
        {'~', '1', 1}, {'"', '1', 1}, {'\'', '1', 0}, {'a', '1', 0}, {'-', '1', 0},
        {'a', '6', 1}, {'~', '6', 0}, {'.', '7', 0},  {'a', '7', 0}, {'.', '9', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rd_isSeparator(c.c, c.font), c.separator) << char(c.c) << c.font;
    // The result is the font character itself, not merely 1.
    EXPECT_EQ(rd_isFontChange('0'), '0');
    EXPECT_EQ(rd_isFontChange('*'), '*');
    EXPECT_EQ(rd_isFontChange('+'), 0);
    EXPECT_EQ(rd_isFontChange('a'), 0);
}

TEST_F(Scanning, ReadingKeepsExactlyTheTokensThatAreWords) {
    // read() decides most tokens from what their scan gathered; it must keep
    // just the tokens rd_isWord keeps, whatever their characters and fonts.
    const std::string texts[] = {
        "Ray's x-ray ab iv xiv vix Xavier 12 a1 e2e abc_def/g -- __ caf\xe9 \xe9\xe8)",
        "linear(F 6)~(F 1)algebra, algebra,(F 6)~(F 1)linear x,y ix,iv)",
        "(F 7)greek(F 1)word mi(F 7)x(F 1)ed (F 6)sym(F 1)bol a\\b iii(F 7)ab(F 1))",
        "a(E S)b ab(E L)cd v(E H)iv Q(E S)Q)",
    };
    ft_read("GREEK", '7');
    for (const std::string& text : texts) {
        std::vector<std::string> kept;
        for (const std::string& token : tokens(text))
            if (rd_isWord(token.c_str())) kept.push_back(token);
        std::vector<std::string> read;
        // tokens() scanned a document of its own, so this one starts again from the beginning of
        // the text.
        SdDocument doc = over(text);
        while (Word* w = doc.read()) {
            read.push_back(w->word);
            delete w;
        }
        EXPECT_EQ(read, kept) << text;
        // Two empty lists would compare equal, so each text must yield at least one word for the
        // comparison to mean anything.
        EXPECT_FALSE(kept.empty()) << text;
    }
}

TEST_F(Scanning, HashOfTheTokenReadIsTheTablesHash) {
    // Whenever the scanner offers the hash of the token it read, it must be
    // the one the table computes, or a word would get a second entry.
    const std::string texts[] = {
        "alpha Alpha ALPHA \xe9t\xe9 x-ray abc_def/g e2e)",
        "abcdefghijklmnopqrstuvwxyABCDEFG abcdefghijklmnopqrstuvwxyzzz)",
        "linear(F 6)~(F 1)algebra, algebra,(F 6)~(F 1)linear one,two)",
        "(F 7)greek(F 1)word mi(F 7)x(F 1)ed ab(E L)cd ab(E S)cd a\\b)",
    };
    ft_read("GREEK", '7');
    std::vector<std::string> offered;
    for (const std::string& text : texts) {
        SdDocument doc = over(text);
        char token[RD_BUFLEN];
        int16_t start;
        while (doc.readToken(token, start)) {
            const int h = doc.tokenHash(token);
            // A negative value means that the scanner offers no hash for this token.
            if (h < 0) continue;
            EXPECT_EQ(h, cd_hash(token)) << token;
            offered.push_back(token);
        }
    }
    // Plain words of every length are offered, the longer ones hashed on
    // their first characters only.
    EXPECT_EQ(offered.size() >= 8u, true);
    EXPECT_NE(std::find(offered.begin(), offered.end(), "abcdefghijklmnopqrstuvwxyzzz"),
              offered.end());
}

TEST_F(Scanning, Tokens) {
    EXPECT_EQ(tokens("one, two,three \\(four\\)five)"),
              (std::vector<std::string>{"one", "two", "three", "four", "five"}));
    EXPECT_EQ(tokens("linear(F 6)~(F 1)algebra)"),
              (std::vector<std::string>{"linear" + SEP + "algebra"}));
    // A comma directly before a tie stays in the token, whereas the one in "two,three" above
    // splits it.
    EXPECT_EQ(tokens("algebra,(F 6)~(F 1)linear)"),
              (std::vector<std::string>{"algebra," + SEP + "linear"}));
    // The text holds an escaped backslash, which is one character; storeChar writes it twice, so
    // the token again has two.
    EXPECT_EQ(tokens("back\\\\slash)"), (std::vector<std::string>{"back\\\\slash"}));
    EXPECT_EQ(tokens("(F 7)a.b(F 1) c)"),
              (std::vector<std::string>{"a.b", "c"})); // undeclared font
    // Letters of the symbol font are separators, so "qr" parts the two words.
    EXPECT_EQ(tokens("a(F 6)qr(F 1)b)"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tokens(")"), std::vector<std::string>{});
}

TEST_F(Scanning, TiesJoinOnlyTwoWordParts) {
    // A tie needs a word part on both sides, with no space between. Repeated ties shrink to one
    // separator, and a comma standing between two ties is dropped, while a comma attached to the
    // first word is kept.
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"see (F 6)~(F 1)word and this(F 6)~(F 1) too)", {"see", "word", "and", "this", "too"}},
        {"x,(F 6)~(F 1) y)", {"x", "y"}},
        {"a(F 6)~(F 1)(F 6)~(F 1)b c)", {"a" + SEP + "b", "c"}},
        {"a,(F 6)~(F 1),(F 6)~(F 1)b)", {"a," + SEP + "b"}},
        {"a(F 6)~(F 1),(F 6)~(F 1)b)", {"a" + SEP + "b"}},
        {"(F 6)~(F 1) (F 6)~~(F 1) alpha)", {"alpha"}}, // separators alone: reading goes on
        {"(F 6)~)", {}},
        {"(F 6)~(F 1),(F 6)~(F 1)ab(F 6)~(F 1)cd,(F 6)~)", {"ab" + SEP + "cd"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
    // The page break lies among the separators skipped before "two", and look must still count it
    // there.
    EXPECT_EQ(words("(F 6)~(F 1) one (E S)(F 6)~(F 1) two)"),
              (std::vector<std::string>{"one@1", "two@2"}));
}

TEST_F(Scanning, LongRunsAreCutAt234Characters) {
    std::vector<std::string> t = tokens(std::string(300, 'q') + ")");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].size(), 234u);
    EXPECT_EQ(t[1].size(), 66u);
    // A tie with no room for the word after it ends the token before it.
    t = tokens(std::string(233, 'q') + "(F 6)~(F 1)r)");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], std::string(233, 'q'));
    EXPECT_EQ(t[1], "r");
    // The separator takes five characters, so 228 + 5 + 1 = 234 just fits. With 233 the sum would
    // be 239, so the tie is given up above.
    t = tokens(std::string(228, 'q') + "(F 6)~(F 1)r)");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], std::string(228, 'q') + SEP + "r");
}

TEST_F(Scanning, WordsAndTheirPages) {
    EXPECT_EQ(words("A B alpha 1990 Ray's x-ray)"),
              (std::vector<std::string>{"alpha@1", "x-ray@1"}));
    // S and H each add a page, L adds none. The count goes 1, 2 at "two", then 3 and 4 before
    // "three"; the break inside "threemore" makes it 5, but a word keeps the page where it began.
    EXPECT_EQ(words("one (E S)two (E H)(E S)three(E S)more (E L)four)"),
              (std::vector<std::string>{"one@1", "two@2", "threemore@4", "four@5"}));
    EXPECT_EQ(words("hyper(E L)text)"), (std::vector<std::string>{"hypertext@1"}));
    // A note inside a word is passed over with its inner paragraph, and the word goes on behind
    // it.
    EXPECT_EQ(words("note(N (BLOCK (NPARS 1)(PAR (T inner))))text)"),
              (std::vector<std::string>{"notetext@1"}));
}

TEST_F(Scanning, ABoxEndsTheWordBeforeIt) {
    SdDocument doc = over("left(BOX (DIM 1 1)(T cell))right)");
    std::unique_ptr<Word> w(doc.read());
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->word, "left");
    EXPECT_TRUE(doc.atBox());
    EXPECT_EQ(doc.read(), nullptr); // stays at the box
    // look returns -1 at a box and does not move, so the caller has to step over it before reading
    // can continue.
    doc.eat();
    w.reset(doc.read());
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->word, "right");
}

TEST_F(Scanning, IndexEntriesWithTheirReferences) {
    SdDocument doc = over("algebra 3, 5, 2-1, 4 beta iv-2, 7 gamma)");
    // A chapter given with a page holds for the following numbers: after 2-1 the bare 4 is page 4
    // of chapter 2. Numbers before it take the document's chapter 1, and the Roman iv counts as 4.
    struct Expect {
        const char* word;
        std::vector<std::pair<int, int>> pages;
    } expected[] = {
        {"algebra", {{1, 3}, {1, 5}, {2, 1}, {2, 4}}},
        {"beta", {{4, 2}, {4, 7}}},
        {"gamma", {}},
    };
    for (const Expect& e : expected) {
        std::unique_ptr<Word> w(doc.index());
        ASSERT_TRUE(w);
        EXPECT_STREQ(w->word, e.word);
        std::vector<std::pair<int, int>> pages;
        for (const PageRef& r : w->pages)
            pages.emplace_back(r.chapter, r.page);
        EXPECT_EQ(pages, e.pages) << e.word;
    }
    EXPECT_EQ(doc.index(), nullptr);
}

TEST_F(Scanning, TheLookAheadTokenIsSharedByAllDocuments) {
    SdDocument first = over("omega 3 extra)");
    std::unique_ptr<Word> w(first.index());
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->word, "omega");
    // The end of omega's references shows only when "extra" is read, so that token is already
    // taken from the first document and waits for the next call, whichever document makes it.
    SdDocument second = over("zeta 5)");
    w.reset(second.index());
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->word, "extra"); // held back from the first document
    EXPECT_TRUE(w->pages.empty());
}

TEST_F(Scanning, OpenFindsTheFirstBodyParagraph) {
    // Drops the fixture's fonts, so that the names checked below can come from the FONT group
    // alone.
    ft_reset();
    // The paragraph in HEADER must not be found: open enters MAIN and BLOCK and skips other groups
    // whole. The same holds for rd_nextPar and the paragraph inside X.
    SdStringInput in(
        "(QUILLMARK 4)\n(FONT 1\tSTANDARD\r\n 3 SYMBOL 25 WIDE 2 BOLD)\n"
        "(DOC (PGSTART 7)(USER x))(HEADER (BLOCK (NPARS 1)(PAR (T head))))\n"
        "(MAIN (BLOCK (NPARS 2)\n(PAR (T first))\n(PAR (T second))\n(X (PAR (T no)))))");
    SdDocument doc;
    ASSERT_EQ(doc.open(in, 3, automatic), 1);
    EXPECT_EQ(doc.page, 1);
    EXPECT_EQ(doc.chapter, 3);
    EXPECT_STREQ(ft_name(1), "STANDARD");
    EXPECT_STREQ(ft_name(2), "BOLD");
    EXPECT_STREQ(ft_name(0), "WIDE"); // numbers above 20 mean position 0
    EXPECT_EQ(symbolFont, '3');
    EXPECT_EQ(squiggle[1], '3');
    Paragraph par;
    // open leaves the PAR group open; its content has to be read before rd_nextPar can look for
    // the next one.
    sd_readPar(par, in);
    doc.scan(par.run);
    std::unique_ptr<Word> w(doc.read());
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->word, "first");
    EXPECT_EQ(rd_nextPar(in), 1);
    sd_readPar(par, in);
    EXPECT_EQ(rd_nextPar(in), 0);
}

TEST_F(Scanning, DocumentsWithoutParagraphs) {
    // In "(FONT x)(PAR" the group is skipped for want of a number and the tag PAR is enough to
    // succeed. The last input fails because a closing parenthesis outside any group ends the
    // search before PAR.
    const char* inputs[] = {"",
                            "(QUILLMARK 4)",
                            "(MAIN (BLOCK (NPARS 0)))",
                            "(FONT 1 STANDARD",
                            "(FONT x)(PAR",
                            ")(PAR (T a))"};
    for (const char* input : inputs) {
        SdStringInput in(input);
        SdDocument doc;
        int found = doc.open(in, 1, automatic);
        EXPECT_EQ(found, std::string(input) == "(FONT x)(PAR" ? 1 : 0) << input;
    }
}

TEST_F(Scanning, MalformedFontGroupsEndWhereTheyEnd) {
    // Whatever stops the declarations, reading must resume right behind the FONT group, or PAR
    // would be missed. In "- 1 X" the sign is followed by a space, so no number is read and the
    // rest is skipped.
    const char* inputs[] = {"(FONT 1 (X))(PAR", "(FONT (X) 1 STANDARD)(PAR",
                            "(FONT 1 STANDARD 2)(PAR", "(FONT - 1 X)(PAR", "(FONT 1 \\(A)(PAR"};
    for (const char* input : inputs) {
        ft_reset();
        SdStringInput in(input);
        SdDocument doc;
        EXPECT_EQ(doc.open(in, 1, automatic), 1) << input;
    }
}

TEST_F(Scanning, FontsAreReadOnlyInAutomaticRuns) {
    ft_reset();
    automatic = false;
    // With declareFonts off the FONT group is skipped like an unknown one, so font 3 stays without
    // a name while the paragraph is still found.
    SdStringInput in("(FONT 3 SYMBOL)(MAIN (BLOCK (PAR");
    SdDocument doc;
    ASSERT_EQ(doc.open(in, 1, automatic), 1);
    EXPECT_STREQ(ft_name(3), "");
}

} // namespace

} // namespace vorlex
