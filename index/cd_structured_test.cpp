/*
 * Checks index output as exact text, from a single page reference up to a whole structured
 * document held in memory. A shared fixture sets up collation and fonts, then builds words in a
 * real hash table. A derived fixture fills that table, flips phrases back and sorts it, in that
 * order, before cd_writeDocument runs through an SdIndexLayout into an SdStringOutput. Giving that
 * output a byte limit makes writes fail at chosen points, so the same expected string serves both
 * the success and the failure tests.
 */
#include "index/cd_structured.h"

#include <gtest/gtest.h>

#include <string>

#include "index/cd_build.h"
#include "index/cd_driver.h"
#include "index/cd_run.h"
#include "index/cd_write.h"
#include "index/ha_table.h"
#include "index/wd_entry.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

namespace {

// The literals are split because an octal escape takes up to three digits: "\56" would be one
// character, not byte 5 followed by the digit 6. In the document this comes out as (F 6)~(F 1).
const std::string SEP = std::string("\5") + "6~\5" + "1";
const char ENTRY[] =
    "(PAR (CSIZE NORMAL)(LFT 41 col)(RGT 0.00 in)(INDENT -41 col)(ALIGN L)(SPACE 3)\n(T ";

class IndexWriter : public ::testing::Test {
  protected:
    // The fonts are global state, so they are reset before the numbers are registered; the
    // expected texts depend on 1, 2 and 6.
    void SetUp() override {
        setBuild(vorlexBuild);
        dr_sortBuiltin();
        ft_reset();
        ft_read("STANDARD", '1');
        ft_read("BOLD", '2');
        ft_read("SYMBOL", '6');
        squiggle[1] = symbolFont;
    }
    void TearDown() override { ft_reset(); }

    // The table takes ownership and deletes w when it already holds an equal text, so callers must
    // use the returned pointer. Chapter 0 in the constructor adds no page reference.
    Word* add(const std::string& text, int type, std::initializer_list<std::pair<int, int>> pages) {
        Word* w = new Word(text.c_str(), 0, 0);
        for (auto [chapter, page] : pages)
            w->pages.add(chapter, page);
        w->type = static_cast<unsigned char>(type);
        return table.add(w);
    }

    static std::string pageList(std::initializer_list<std::pair<int, int>> pages, int style,
                                int column = 41, int margin = 66) {
        PageList list;
        for (auto [chapter, page] : pages)
            list.add(chapter, page);
        SdStringOutput out;
        SdIndexLayout layout(out, column, margin);
        EXPECT_EQ(list.printto(layout, column, margin, style), 1);
        return out.text();
    }

    HashTable table{WORDTABLESIZE, cd_hash};
};

TEST_F(IndexWriter, PageReferenceTexts) {
    struct Case {
        int style;
        const char* text;
    } cases[] = {{CS_PLAIN, "12"},
                 {CS_BAD, "12"},
                 {CS_ARABIC, "4-12"},
                 {CS_ROMAN, "IV-12"},
                 {7, "unchanged"}};
    for (const Case& c : cases) {
        char buffer[48] = "unchanged";
        // An unknown style such as 7 must leave the buffer untouched, without even a terminator,
        // which the preset text reveals.
        wd_pageText(buffer, 4, 12, c.style);
        EXPECT_STREQ(buffer, c.text) << c.style;
    }
    // Extremes: pages wrapped below 0, chapters kept whole.
    struct Extreme {
        // The values sit around putDecimal's limits: 99 and 999 take the short path, 1000 and
        // negatives the long one, and 105 needs the zero kept in its last two digits. Roman
        // numerals above 100 just repeat X, so 163 is sixteen X and III.
        int chapter, page, style;
        const char* text;
    } extremes[] = {{1, -32768, CS_PLAIN, "-32768"},
                    {2147483647, 0, CS_ARABIC, "2147483647-0"},
                    {163, -1, CS_ROMAN, "XXXXXXXXXXXXXXXXIII--1"},
                    {1, 32767, CS_ARABIC, "1-32767"},
                    {999, 1000, CS_ARABIC, "999-1000"},
                    {1000, 99, CS_ARABIC, "1000-99"},
                    {10, 7, CS_ARABIC, "10-7"},
                    {100, 105, CS_ARABIC, "100-105"},
                    {9, 190, CS_ARABIC, "9-190"}};
    for (const Extreme& e : extremes) {
        char buffer[48];
        wd_pageText(buffer, e.chapter, e.page, e.style);
        EXPECT_STREQ(buffer, e.text) << e.chapter << " " << e.page;
    }
}

// A reference whose chapter equals the previous one is printed plain, so 2-9 shrinks to 9 while
// 3-1 keeps its chapter. An empty list still gets its end mark.
TEST_F(IndexWriter, PageListsPrintChaptersWhereTheyChange) {
    EXPECT_EQ(pageList({{2, 5}, {2, 9}, {3, 1}}, CS_ARABIC), "2-5, 9, 3-1(E L)");
    EXPECT_EQ(pageList({{2, 5}, {2, 9}, {3, 1}}, CS_ROMAN), "II-5, 9, III-1(E L)");
    EXPECT_EQ(pageList({{2, 5}, {2, 9}, {3, 1}}, CS_PLAIN), "5, 9, 1(E L)");
    EXPECT_EQ(pageList({}, CS_PLAIN), "(E L)");
}

TEST_F(IndexWriter, PageListsContinueOnNewLines) {
    // A reference moves to the next line when it and its comma would end
    // past the margin.
    EXPECT_EQ(pageList({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, CS_PLAIN, 41, 50),
              "1, 2, 3, (E L)4, 5(E L)");
    // From column 41 every reference passes margin 0, the first included; each is written after
    // one break without a second check.
    EXPECT_EQ(pageList({{1, 1}, {1, 2}, {1, 3}}, CS_PLAIN, 41, 0), "(E L)1, (E L)2, (E L)3(E L)");
    // "100, " ends at 5, within 7, but "200" would end at 8 and moves down.
    EXPECT_EQ(pageList({{1, 100}, {1, 200}}, CS_PLAIN, 0, 7), "100, (E L)200(E L)");
}

TEST_F(IndexWriter, EntriesByType) {
    SdStringOutput out;
    SdIndexLayout layout(out, 41, 66);
    Word w("fi\5"
           "2eld",
           0, 0);
    w.pages.add(1, 3);
    w.type = WD_INCLUDE;
    EXPECT_EQ(w.printto(layout, 41, 66, CS_PLAIN), 1);
    w.type = WD_BORING;
    EXPECT_EQ(w.printto(layout, 41, 66, CS_PLAIN), 1);
    // The boring entry has a page too, but prints neither it nor the space before it.
    EXPECT_EQ(out.text(), "fi(F 2)eld 3(E L))fi(F 2)eld)");
}

class WrittenIndex : public IndexWriter {
  protected:
    void SetUp() override {
        IndexWriter::SetUp();
        add("beta", WD_INCLUDE, {{1, 3}, {1, 17}, {1, 102}});
        add("linear" + SEP + "algebra", WD_INCLUDE, {});
        add("alpha", WD_MAYBE, {{1, 2}});
        add("dull", WD_BORING, {{1, 9}});
        add("none", WD_NONE, {{1, 1}});
        // Flipping back changes the texts that cd_compare reads, so it must come before the sort.
        // Sorting packs the entries into the first slots, away from their hash positions, so
        // nothing may be added or looked up afterwards.
        table.apply(cd_flipback, 0);
        table.sort(cd_compare);
    }
    // The four entries' document, as cd_write writes it.
    bool write(SdOutput& out) {
        SdIndexLayout layout(out, settings.pageColumn, settings.rightMargin);
        Reporter quiet;
        // The count is passed in, not worked out here, and excludes the WD_NONE word. NPARS 10 is
        // these 4 entries, 2 headings and 4 empty paragraphs.
        return cd_writeDocument(layout, table, 4, settings, quiet);
    }
    RunSettings settings;
    const std::string expected =
        std::string("(QUILLMARK 4)\n(FONT 1 STANDARD)\n(FONT 6 SYMBOL)\n"
                    "(DOC (DPI 300)(DPC 30)(LPI 24)(PWID 8.50 in)(PLEN 11.00 in)\n"
                    "     (LANDSCAPE 0)(TOP 1.00 in)(BOT 1.00 in)(LFT 1.00 in)(RGT 1.00 in)\n"
                    "     (FNSTYLE 0)(FNSTART 1)(PGSTART 1)(TAB 5 col)(HTHRES 3 col)\n"
                    "     (FNFONT 1)(PGFONT 1)(PMRG 0.00 in)(CODEPAGE 850)\n"
                    "     (USER VORLEX !@#$%)\n"
                    ")\n"
                    "(MAIN (BLOCK (NPARS 10)\n") +
        ENTRY + "beta 3, 17, 102(E L)))\n" + ENTRY + "linear(F 6)~(F 1)algebra (E L)))\n" +
        "(PAR )\n" + ENTRY + "<<<<<<<<<<<<<<<<-MAYBE->>>>>>>>>>>>>>>(E L)))\n(PAR )\n" + ENTRY +
        "alpha 2(E L)))\n" + "(PAR )\n" + ENTRY +
        "<<<<<<<<<<<<<<<<-BORING->>>>>>>>>>>>>>>>(E L)))\n(PAR )\n" + ENTRY + "dull))\n" + ")\n)\n";
};

TEST_F(WrittenIndex, WholeDocument) {
    SdStringOutput out;
    EXPECT_TRUE(write(out));
    EXPECT_EQ(out.text(), expected);
}

TEST_F(WrittenIndex, EveryFailedWriteIsNoticed) {
    // Make the output fail after every possible number of bytes: each time
    // the writer must say so and write nothing after the failure.
    for (size_t limit = 0; limit < expected.size(); ++limit) {
        SdStringOutput out(limit);
        ASSERT_FALSE(write(out)) << limit;
        // Comparing only as many bytes as arrived allows for staged writes stopping short of the
        // limit, yet any output after the failure would break the prefix.
        ASSERT_EQ(out.text(), expected.substr(0, out.text().size())) << limit;
    }
    // A limit of exactly the document's size must succeed, which pins the boundary the loop stops
    // at.
    SdStringOutput exact(expected.size());
    EXPECT_TRUE(write(exact));
}

TEST_F(IndexWriter, FlippedPhrasesAreWrittenAsTheyWereFlipped) {
    Word* q = add("abstract," + SEP + "algebra", WD_INCLUDE, {{1, 4}});
    ASSERT_TRUE(q);
    // Adding turns the phrase around and drops the comma; a nonzero flipto is what lets
    // cd_flipback restore both.
    EXPECT_EQ(q->flipto, 1);
    EXPECT_EQ(std::string(q->word), "algebra" + SEP + "abstract");
    table.apply(cd_flipback, 0);
    EXPECT_EQ(std::string(q->word), "abstract," + SEP + "algebra");
}

} // namespace

} // namespace vorlex
