/*
 * Feeds texts in the line format to an LdDocument and compares what comes out at each level:
 * characters through look and eat, tokens through getWord, words through read, entries through
 * index. The fixture's open loads a text and fixes the symbol font and start page, after which a
 * helper or the test drains the document until its end. Fonts, build and lookahead are state
 * outside the document, so they are reset around each test. The last test runs the same random
 * texts through the general loop, the fast paths and a batch replay, which must agree.
 */
#include "ldoc/ld_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "index/cd_build.h"
#include "index/rd_batch.h"
#include "index/test_batches.h"
#include "index/test_letters.h"
#include "index/wd_entry.h"
#include "platform/tx_text.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

// Begins with the line that marks the format and ends with a line feed, so that body rows can be
// appended directly. With SYMBOL at position 6, a "~" in that font ties two words into one, as
// "linear\6~\1algebra" shows below.
const char HEADER[] = "\\1qm test\n\\U1STANDARD\n\\U3GREEK\n\\U6SYMBOL\n";
const std::string SEP = "\\6~\\1";
// Position 6 an alphabetic font: the tie's font is then an alphabetic one,
// where a "~" is a separator.
const char ALPHA6_HEADER[] = "\\1qm test\n\\U1STANDARD\n\\U3GREEK\n\\U6ITALIC\n";

class LineStream : public ::testing::Test {
  protected:
    void SetUp() override {
        setBuild(vorlex3Build);
        dr_sortBuiltin();
        ft_reset();
        rd_clearLookahead();
    }
    void TearDown() override {
        ft_reset();
        // open stores the symbol font here; the blank keeps it from leaking into tests that run
        // later in the same program.
        squiggle[1] = ' ';
    }

    // Opens the whole file `bytes`.
    int open(const std::string& bytes, int chapter = 1) {
        in.openBytes(bytes);
        int found = doc.open(in, chapter);
        // Has to follow doc.open, because the header's \U lines decide symbolFont: after
        // "\U!SYMBOL" it is '!'. Copied earlier, it would still be the value from before this
        // file.
        squiggle[1] = symbolFont;
        doc.setpage(1); // as the collection pass sets it
        return found;
    }
    // What look delivers up to the end of the text: each character (a form
    // feed as "^L"), "{f}" before one whose font is f where the font
    // changes, and "<p>" where the page changes.
    std::string delivered() {
        std::string out;
        char font = doc.font;
        int page = doc.page;
        // look finds the next character without consuming it and passes codes and hidden rows on
        // the way, so page and font are compared only after it returns. In "abc\n\2def" the font
        // is already '2' when 'd' comes up, which puts "{2}" right before it.
        for (int c; (c = doc.look()) != -1; doc.eat()) {
            if (doc.page != page) out += "<" + std::to_string(page = doc.page) + ">";
            if (doc.font != font) out += std::string("{") + (font = doc.font) + "}";
            out += c == 12 ? std::string("^L") : std::string(1, static_cast<char>(c));
        }
        // A page change after the last character has no character left to stand before. In
        // "a\\\fb\n" the form feed counts only when the row is left, after its closing blank, so
        // the result ends in "<2>".
        if (doc.page != page) out += "<" + std::to_string(doc.page) + ">";
        return out;
    }
    std::string body(const std::string& rows) {
        open(HEADER + rows);
        return delivered();
    }
    // Every token of the text, with the page it starts on.
    std::vector<std::string> tokens() {
        std::vector<std::string> out;
        char token[RD_BUFLEN];
        for (;;) {
            // Blanks go first so that the page is read where the token begins; a page change among
            // them would otherwise be credited to the page before.
            doc.skipWhite();
            const int start = doc.page;
            // An empty token is the end of the text.
            if (!*doc.getWord(token, RD_BUFLEN)) return out;
            out.push_back(std::string(token) + "@" + std::to_string(start));
        }
    }

    // Declared before doc and so destroyed after it: the input outlives the document opened on it.
    TextInput in;
    LdDocument doc;
};

// The expected strings use the notation of delivered. In "a\f\f\n\-lower\nb\n" both form feeds
// come out as "^L", the row's end gives the blank, and then the page steps once, from 1 to 2, so
// "<2>" stands before b. Hidden rows deliver no text, yet their form feeds still move the page.
TEST_F(LineStream, RowsAndCodes) {
    struct Case {
        const char* name;
        std::string rows, delivered;
    } cases[] = {
        {"a row's end is a blank; a font switch delivers nothing", "abc\n\\2def\n", "abc {2}def "},
        {"an escaped backslash", "\\\\x\n", "\\x "},
        {"a hyphen before \\A joins the rows", "exam-\\A dropped\nple\n", "example "},
        {"only before \\A", "a-\\Bb -c\n", "a-b -c "},
        {"a form feed counts its row's page once, when the row is left", "a\f\f\n\\-lower\nb\n",
         "a^L^L <2>b "},
        {"upper and lower rows are passed over, their form feeds counted",
         "\\+up\\ per\f\nmain\n\\-lo\fwer\nnext\n", " <2>main <3>next "},
        {"\\= ends the text", "one\\=two\nthree\n", "one"},
        {"codes that deliver nothing", "a\\,b\\/c\\@d\\Ae\\Bf\\N1g\\]xh\\Fyi\n", "abcdefghi "},
        {"blank codes", "a\\ b\\[c\\^d\n", "a b c d "},
        {"an escaped form feed", "a\\\fb\n", "a^Lb <2>"},
        {"any other escaped byte is text", "\\q\\+\\U\n", "q+U "},
        {"a backslash ending a row", "ab\\\ncd\n", "ab cd "},
        {"a code cut off by the row's end", "ab\\N\ncd\\]\n", "ab cd "},
        {"a NUL byte is a blank", std::string("a\0b\n", 4), "a b "},
        {"the last line without a line feed", "one\ntwo", "one two "},
        {"empty rows", "\n\na\n", "  a "},
        {"the font runs on across rows", "\\3a\nb\\1c\n", "{3}a b{1}c "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(body(c.rows), c.delivered) << c.name;
}

// look must be repeatable for a code of two bytes too: a second look before eat has to find the
// same blank, not the "[" that ends the code.
TEST_F(LineStream, ABlankCodeIsReadTwiceAsABlank) {
    open(std::string(HEADER) + "a\\[b\n");
    EXPECT_EQ(doc.look(), 'a');
    doc.eat();
    EXPECT_EQ(doc.look(), ' ');
    EXPECT_EQ(doc.look(), ' ');
    doc.eat();
    EXPECT_EQ(doc.look(), 'b');
}

TEST_F(LineStream, TheHeader) {
    // The body begins with the first other control line.
    in.openBytes("\\1qm Vorlex\n\\p settings\n\\U1STANDARD\n\\=\n\\Hpage header\nheader text\n"
                 "\\U2NOT READ\n\\= end of header\n\\Nfootnote\n\\=\n\\U!SYMBOL\n\\Fa\n\\=\n"
                 "\\1body\n");
    // Called directly and not through the fixture's open, whose setpage(1) would hide the page
    // that doc.open itself starts on.
    EXPECT_EQ(doc.open(in, 7), 1);
    EXPECT_EQ(doc.page, 1);
    EXPECT_EQ(doc.chapter, 7);
    EXPECT_STREQ(ft_name(1), "STANDARD");
    // "\U2NOT READ" lies inside the \H block, where it is text up to the closing \= and declares
    // nothing. The \U! line stands after the block and counts.
    EXPECT_STREQ(ft_name(2), "");
    EXPECT_STREQ(ft_name(11), "SYMBOL");
    EXPECT_EQ(symbolFont, '!');
    EXPECT_EQ(delivered(), "body ");
}

TEST_F(LineStream, FontDeclarations) {
    // A name of any length is taken whole and held on its first 8
    // characters; a line without a name declares nothing.
    open("\\1qm\n\\U3" + std::string(300, 'G') + "\n\\U\n\\U4\n\\U5\n" +
         std::string("\\U7\0X\n", 6) + "text\n");
    EXPECT_STREQ(ft_name(3), "GGGGGGGG");
    // At position 7 the name starts with a NUL byte, so it is empty although an X follows; the
    // explicit length of 6 keeps that X in the text.
    for (int position : {0, 4, 5, 7})
        EXPECT_STREQ(ft_name(position), "") << position;
    // A conflicting declaration stops the header.
    ft_reset();
    // Position 1 gets two different names. The header stops at the second, which fontConflict then
    // reports, and no text is delivered.
    EXPECT_EQ(open("\\1qm\n\\U1STANDARD\n\\U1BOLD\nbody\n"), 0);
    ASSERT_NE(doc.fontConflict(), nullptr);
    EXPECT_STREQ(doc.fontConflict(), "BOLD");
    EXPECT_EQ(delivered(), "");
    EXPECT_EQ(open("\\1qm\n\\U1STANDARD\n\\+\n"), 1); // the same name again is no conflict
    // The same document object reported BOLD before, so a later open without a conflict has to
    // clear that report.
    EXPECT_EQ(doc.fontConflict(), nullptr);
}

TEST_F(LineStream, FilesThatAreNoLineFormatDocument) {
    // A result of 0 does not mean that there is no text. Without the format line, or with a plain
    // line in the header, reading still starts at that line: "\1qm\n\U3GREEK\nplain\nmore" gives 0
    // and yet "plain more ". A 1 needs both the format line and a control line that begins the
    // body.
    struct Case {
        const char* name;
        std::string file;
        int found;
        std::string delivered;
    } cases[] = {
        {"no format line: read from the first line", "hello \\3x\nworld\n", 0, "hello {3}x world "},
        {"a header line without a backslash: read from it", "\\1qm\n\\U3GREEK\nplain\nmore", 0,
         "plain more "},
        {"a first line that is an upper row is passed over", "\\+up\nmain\n", 0, " main "},
        {"an empty file", "", 0, ""},
        {"the file ends in the header", "\\1qm\n\\U3GREEK\n\\p\n", 0, ""},
        {"the file ends in a header block", "\\1qm\n\\Htitle\ntext of the header\n", 0, ""},
        {"only the format line", "\\1qm", 0, ""},
        {"the body begins with an upper row", "\\1qm\n\\+up\nmain\n", 1, " main "},
        {"the body begins with a lower row", "\\1qm\n\\-\f\nmain\n", 1, " <2>main "},
        {"a lone backslash begins the body", "\\1qm\n\\\nab\n", 1, " ab "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open(c.file), c.found) << c.name;
        // Where text follows, it starts in font 1 whether or not a header was found; at the end of
        // the text the font is left unchecked.
        if (!doc.ended()) {
            EXPECT_EQ(doc.font, '1') << c.name;
        }
        EXPECT_EQ(delivered(), c.delivered) << c.name;
    }
}

TEST_F(LineStream, LinesOfAnyLengthAreReadWhole) {
    // Far longer than a block of the input: no word is cut where a block ends.
    std::string rows;
    // Seven bytes a word make one row of 210,000 bytes. The digit runs from 0 to 6, so a dropped
    // or doubled word shows as a mismatch at its index.
    for (int i = 0; i < 30000; ++i)
        rows += "word" + std::to_string(i % 7) + "x ";
    // The form feed counts when the long row is left, which puts "last" on page 2 and keeps the
    // 30000 words on page 1.
    rows += "\f\nlast\n";
    open(HEADER + rows);
    std::vector<std::string> t = tokens();
    ASSERT_EQ(t.size(), 30001u);
    for (int i = 0; i < 30000; ++i)
        ASSERT_EQ(t[i], "word" + std::to_string(i % 7) + "x@1") << i;
    EXPECT_EQ(t.back(), "last@2");
}

TEST_F(LineStream, WordsOfTheLineFormat) {
    // The join after "hyphen-" reaches over the lower row to "ated". Words made only of another
    // font's letters, such as "\3ab\1", are turned down, while "mi\3x\1ed" passes.
    open(std::string(HEADER) +
         "mi\\3x\\1ed \\3ab\\1 linear\\6~\\1algebra back\\\\slash a\\3\\\\\\1b ex\\Bample\n"
         "hyphen-\\A\n\\-below\nated \\6q\\1 x\\6a\\1y\n");
    std::vector<std::string> words;
    // Each Word belongs to the caller, who deletes it; null ends the text.
    while (Word* w = doc.read()) {
        words.push_back(w->word);
        delete w;
    }
    // An escaped backslash is no letter; one of another font counts for
    // nothing, as every character of such a font.
    EXPECT_EQ(words, (std::vector<std::string>{"mi\\3x\\1ed", "linear" + SEP + "algebra",
                                               "a\\3\\\\\\1b", "example", "hyphenated"}));
    open(std::string(HEADER) + "\\3ab\\1 back\\\\slash\n");
    // Tokens come before that selection: the two letters in font 3 are each a token with their own
    // font codes, and "back\\slash" is a single token that read passes over.
    EXPECT_EQ(tokens(), (std::vector<std::string>{"\\3a\\1\\3b\\1@1", "back\\\\slash@1"}));
}

TEST_F(LineStream, IndexEntriesOfALineFormatIndex) {
    open("\\1qm Vorlex\n\\U1STANDARD\n\\U6SYMBOL\n\\+\nalgebra\\ \\ \\ \\[3, 5, 2-1,\\,\n\\+\n"
         "\\ \\ \\ \\[4\\,\n\\+\n\\+\n<<<< MAYBE >>>>\\,\n\\-\n\\+\nlinear\\6~\\1map\\ \\[7\\,\n"
         "\\=\n\\+\nafter\n");
    // A page without a chapter takes the last one named. In algebra's entry 3 and 5 fall in
    // chapter 1, "2-1" moves to chapter 2, and the 4 on the indented continuation row is therefore
    // page 4 of chapter 2. The next entry starts over, so 7 is in chapter 1 again.
    struct Expect {
        std::string word;
        std::vector<std::pair<int, int>> pages;
    } expected[] = {
        {"algebra", {{1, 3}, {1, 5}, {2, 1}, {2, 4}}},
        {"MAYBE", {}},
        {"linear" + SEP + "map", {{1, 7}}},
    };
    for (const Expect& e : expected) {
        std::unique_ptr<Word> w(doc.index());
        ASSERT_TRUE(w);
        EXPECT_EQ(w->word, e.word);
        std::vector<std::pair<int, int>> pages;
        for (const PageRef& r : w->pages)
            pages.emplace_back(r.chapter, r.page);
        EXPECT_EQ(pages, e.pages) << e.word;
    }
    // The \= ends the text, so the row "after" yields no entry.
    EXPECT_EQ(doc.index(), nullptr);
}

// Random rows of letters, separators, codes, fonts, form feeds, joins and
// upper and lower rows.
std::string randomRows(std::mt19937& rng) {
    // Pieces are joined without regard to their borders, so a lone "\" or a cut code takes its
    // next byte from whatever piece follows.
    const char* const pieces[] = {"alpha",     "Beta",    "iv",   "x",    "ab",    " ",    "  ",
                                  ",",         ".",       "~",    "-",    "\\3",   "\\1",  "\\6",
                                  "\\2",       "\\6~\\1", "\\\\", "\\ ",  "\\[",   "\\^",  "\\@",
                                  "\\,",       "\\A",     "\\B",  "\\Nq", "\\]r",  "\\Fs", "\\q",
                                  "\f",        "\\\f",    "-\\A", "\\",   "12",    "3-4",  "e2e",
                                  "\xe9t\xe9", "'",       "\\-",  "\\+",  "co-op", "\\5",  "\\!",
                                  "\\6a,~b\\1", "c,\\6~",  "d,"};
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 30), kind(0, 9);
    std::string rows;
    for (int row = length(rng) + 1; row > 0; --row) {
        const int k = kind(rng);
        if (k == 0) rows += "\\+";
        if (k == 1) rows += "\\-";
        for (int n = length(rng); n > 0; --n)
            rows += pieces[piece(rng)];
        if (k == 2) rows += std::string(250, 'q'); // past the token's room
        // The second draw happens only when k is 3, which makes such a row about one in 310; it
        // adds 1500 short words, every fiftieth in font 3.
        if (k == 3 && length(rng) == 0)             // past what the fast paths cut at once
            for (int n = 0; n < 1500; ++n)
                rows += n % 50 == 49 ? "\\3x\\1 " : "ab ";
        // Kept off the last row, so that rows follow which reading must not reach, unless a
        // backslash before the code escapes it.
        if (kind(rng) == 0 && row > 1) rows += "\\=";
        rows += "\n";
    }
    return rows;
}

TEST_F(LineStream, LettersSixteenAtATimeAsByteByByte) {
    expectLettersAsByteByByte(ld_quickSteps);
}

TEST_F(LineStream, FastPathsGiveTheTokensOfTheGeneralLoop) {
    // A fixed seed brings a failing round back on the next run; another standard library may draw
    // other values from its distributions.
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        // As 7 and 5 share no factor, both headers occur with and without a font at position 2:
        // round 10 has ITALIC and BOLD together.
        const std::string file = (round % 7 == 3 ? ALPHA6_HEADER : HEADER) +
                                 std::string(round % 5 == 0 ? "\\U2BOLD\n" : "") + randomRows(rng);
        std::vector<std::string> results[2];
        for (int fast = 0; fast < 2; ++fast) {
            open(file);
            doc.fastPaths = fast != 0;
            std::vector<std::string>& out = results[fast];
            char token[RD_BUFLEN];
            int16_t start;
            bool marked;
            while (doc.readToken(token, start, marked)) {
                // The font after the token is part of the record, so a fast path that cuts the
                // right token but leaves the wrong font also fails.
                out.push_back(std::string(token) + "@" + std::to_string(start) +
                              (marked ? "m" : "") + doc.font);
                // A hash offered is the table's.
                const int hash = doc.tokenHash(token);
                // A negative value means that no hash is offered, which is allowed; an offered one
                // must equal cd_hash.
                if (hash >= 0) {
                    ASSERT_EQ(hash, cd_hash(token)) << token;
                }
            }
            // The last page also covers form feeds after the last token.
            out.push_back("end page " + std::to_string(doc.page));
        }
        ASSERT_EQ(results[1], results[0]) << file;
        // The fast paths' words cut into batches, as the collection replays
        // them: in one batch, in batches of a token and in small ones.
        std::vector<std::string> general;
        // The replay's records carry no font, so its character is cut off: "ab@1m1" becomes
        // "ab@1m". Testing for "end" cannot hit a token, as no piece contains an "n".
        for (const std::string& t : results[0])
            general.push_back(t.rfind("end", 0) == 0 ? t : t.substr(0, t.size() - 1));
        for (size_t room : {size_t(SIZE_MAX), size_t(1), size_t(64)}) {
            open(file);
            CutBatches<LdDocument> batches(doc, room);
            TokenReplay replay(batches, 1, doc.page);
            std::vector<std::string> replayed;
            char token[RD_BUFLEN];
            int16_t start;
            bool marked;
            while (replay.readToken(token, start, marked)) {
                replayed.push_back(std::string(token) + "@" + std::to_string(start) +
                                   (marked ? "m" : ""));
                const int hash = replay.tokenHash(token);
                if (hash >= 0) {
                    ASSERT_EQ(hash, cd_hash(token)) << token;
                }
            }
            replayed.push_back("end page " + std::to_string(replay.page));
            ASSERT_EQ(replayed, general) << file << " room " << room;
        }
    }
}

} // namespace

} // namespace vorlex
