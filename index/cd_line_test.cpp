/*
 * Checks the bytes of the line-format index, from the fill before a page list up to a whole
 * document. The fixture puts the `vorlex3` build and a set of fonts in force, and its layouts
 * write into the string `text`, which each test compares with an exact expected string. A byte
 * limit can make that sink fail at a chosen point. `WrittenLineIndex` adds a sorted table of words
 * and sends it through `cd_writeDocument`, first without a limit and then with every limit too
 * small for the document.
 */
#include "index/cd_line.h"

#include <gtest/gtest.h>

#include <string>

#include "index/cd_build.h"
#include "index/cd_report.h"
#include "index/cd_run.h"
#include "index/cd_write.h"
#include "index/ha_table.h"
#include "index/wd_entry.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

std::string hardBlanks(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\\ ";
    return s;
}

class LineIndex : public ::testing::Test {
  protected:
    // The build, the collation, the declared fonts and `squiggle` outlive a test, so they are set
    // here for each one and put back in `TearDown`. `squiggle` takes the symbol font's byte, which
    // is why the tied phrase reads `linear\6~\1algebra` in the expected document.
    void SetUp() override {
        setBuild(vorlex3Build);
        dr_sortBuiltin();
        ft_reset();
        ft_read("STANDARD", '1');
        ft_read("BOLD", '2');
        ft_read("GREEK", '3');
        ft_read("SYMBOL", '6');
        squiggle[1] = symbolFont;
    }
    void TearDown() override {
        setBuild(vorlexBuild);
        ft_reset();
        squiggle[1] = ' ';
    }

    // A layout writing into `text`; with a limit, a write that would pass it
    // fails, and `late` counts the writes tried after a failure.
    LineIndexLayout layout(int column = 41, int margin = 66, size_t limit = std::string::npos) {
        // The layout cannot be copied, so it is returned as a temporary built in the caller's
        // variable. Its sink holds `this`, so it must not outlive the fixture.
        return LineIndexLayout(
            [this, limit](std::string_view piece) {
                // Counted before the limit is checked: the write that fails first is not late,
                // only those tried after it are.
                if (failedOnce) ++late;
                // Once failed, the sink refuses even a piece that would fit. A piece is taken
                // whole or not at all.
                if (failedOnce || text.size() + piece.size() > limit) {
                    failedOnce = true;
                    return false;
                }
                text.append(piece);
                return true;
            },
            column, margin);
    }
    // Made with 0 and 0, the word brings no page reference of its own, so its list holds just
    // `pages`. The type must be set before `table.add`, which takes the word.
    Word* add(const std::string& word, int type, std::initializer_list<std::pair<int, int>> pages) {
        Word* w = new Word(word.c_str(), 0, 0);
        for (auto [chapter, page] : pages)
            w->pages.add(chapter, page);
        w->type = static_cast<unsigned char>(type);
        return table.add(w);
    }

    std::string text;
    bool failedOnce = false;
    int late = 0;
    HashTable table{WORDTABLESIZE, cd_hash};
};

TEST_F(LineIndex, PaddingToThePageColumn) {
    struct Case {
        int n, column;
        std::string pad;
    } cases[] = {
        {5, 41, hardBlanks(34) + "\\["},
        {38, 41, hardBlanks(1) + "\\["},
        {39, 41, "\\["},
        {60, 41, "\\["},
        {0, 0, "  "},
        {17, 0, "  "},
        {0, 1, "\\["},
        {0, -40, "\\["},
        {0, 100, hardBlanks(98) + "\\["},
    };
    // The fill is `column` - 2 - `n` hard blanks: 41 - 2 - 5 gives 34. At 39 or beyond nothing is
    // left to fill, but `\[` is still written; column 0 alone gets two blanks instead of it.
    for (const Case& c : cases) {
        text.clear();
        LineIndexLayout out = layout();
        EXPECT_EQ(wd_pad(out, c.n, c.column), 1) << c.n << " " << c.column;
        EXPECT_EQ(text, c.pad) << c.n << " " << c.column;
    }
}

TEST_F(LineIndex, EntryRows) {
    // Returns what one entry writes, with `text` emptied first so that rows of earlier calls don't
    // run into it.
    auto rows = [this](const char* word, int type, std::initializer_list<std::pair<int, int>> pages,
                       int style = CS_PLAIN, int column = 41, int margin = 66) {
        text.clear();
        Word w(word, 0, 0);
        for (auto [chapter, page] : pages)
            w.pages.add(chapter, page);
        w.type = static_cast<unsigned char>(type);
        LineIndexLayout out = layout(column, margin);
        EXPECT_TRUE(out.entry(w, style)) << word;
        return text;
    };
    EXPECT_EQ(rows("field", WD_INCLUDE, {{1, 3}, {1, 17}, {1, 102}}),
              "\\+\nfield" + hardBlanks(34) + "\\[3, 17, 102\\,\n");
    // Codes show nothing, a doubled backslash shows one character.
    EXPECT_EQ(rows("mi\\3x\\1ed\\\\", WD_MAYBE, {{1, 1}}),
              "\\+\nmi\\3x\\1ed\\\\" + hardBlanks(33) + "\\[1\\,\n");
    // Chapters where they change.
    EXPECT_EQ(rows("w", WD_MAYBE, {{2, 5}, {2, 9}, {3, 1}}, CS_ARABIC),
              "\\+\nw" + hardBlanks(38) + "\\[2-5, 9, 3-1\\,\n");
    // The style changes only how a chapter is spelled: 9 follows another page of chapter 2 and
    // stands alone in both styles.
    EXPECT_EQ(rows("w", WD_MAYBE, {{2, 5}, {2, 9}, {3, 1}}, CS_ROMAN),
              "\\+\nw" + hardBlanks(38) + "\\[II-5, 9, III-1\\,\n");
    // A boring word has neither fill nor pages; an included one without
    // pages has its fill.
    EXPECT_EQ(rows("dull", WD_BORING, {{1, 9}}), "\\+\ndull\\,\n");
    EXPECT_EQ(rows("kept", WD_INCLUDE, {}), "\\+\nkept" + hardBlanks(35) + "\\[\\,\n");
    // Continuation rows start at the page column; at column 0 after two
    // blanks.
    EXPECT_EQ(rows("w", WD_MAYBE, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, CS_PLAIN, 41, 50),
              "\\+\nw" + hardBlanks(38) + "\\[1, 2, 3, \\,\n\\+\n" + hardBlanks(39) +
                  "\\[4, 5\\,\n");
    // The narrow margin leaves room for one page on each row. The comma and blank after 100 stay
    // on the row that is broken, before its `\,`.
    EXPECT_EQ(rows("w", WD_MAYBE, {{1, 100}, {1, 200}}, CS_PLAIN, 0, 7),
              "\\+\nw  100, \\,\n\\+\n  200\\,\n");
}

class WrittenLineIndex : public LineIndex {
  protected:
    // The base `SetUp` must run first, since the phrase below copies `squiggle` into its text. The
    // words are added out of order, so the expected order comes from the sort; the `WD_NONE` word
    // appears nowhere in the document.
    void SetUp() override {
        LineIndex::SetUp();
        add("beta", WD_INCLUDE, {{1, 3}, {1, 17}, {1, 102}});
        add("linear" + std::string(squiggle) + "algebra", WD_INCLUDE, {});
        add("alpha", WD_MAYBE, {{1, 2}});
        add("dull", WD_BORING, {{1, 9}});
        add("none", WD_NONE, {{1, 1}});
        table.apply(cd_flipback, 0);
        table.sort(cd_compare);
    }
    // Clears the sink's state and makes a new layout, whose `failed_` starts false, so that the
    // same table can be written again and again. True needs both the writer's answer and the
    // layout's.
    bool write(size_t limit = std::string::npos) {
        text.clear();
        failedOnce = false;
        late = 0;
        LineIndexLayout out = layout(41, 66, limit);
        Reporter quiet;
        return cd_writeDocument(out, table, 4, settings, quiet) && !out.failed();
    }
    RunSettings settings;
    // Included words come first, then the maybe and boring ones under their headings. The phrase
    // shows 6 + 1 + 7 = 14 characters, as the font codes take no column, so its fill is 41 - 2 -
    // 14 = 25 blanks.
    const std::string expected = "\\1qm Vorlex\n\\U1STANDARD\n\\U3GREEK\n\\U6SYMBOL\n"
                                 "\\+\nbeta" +
                                 hardBlanks(35) + "\\[3, 17, 102\\,\n\\+\nlinear\\6~\\1algebra" +
                                 hardBlanks(25) +
                                 "\\[\\,\n"
                                 "\\+\n\\+\n<<<<<<<<<<<<<<<< MAYBE >>>>>>>>>>>>>>>>\\,\n\\-\n"
                                 "\\+\nalpha" +
                                 hardBlanks(34) +
                                 "\\[2\\,\n"
                                 "\\+\n\\+\n<<<<<<<<<<<<<<<< BORING >>>>>>>>>>>>>>>>\\,\n\\-\n"
                                 "\\+\ndull\\,\n"
                                 "\\=\n";
};

TEST_F(WrittenLineIndex, WholeDocument) {
    EXPECT_TRUE(write());
    EXPECT_EQ(text, expected);
}

TEST_F(WrittenLineIndex, EveryFailedWriteIsNoticed) {
    // Make the output fail after every possible number of bytes: each time
    // the writer must say so and try no write after the failure.
    for (size_t limit = 0; limit < expected.size(); ++limit) {
        ASSERT_FALSE(write(limit)) << limit;
        // Compared up to the length of `text`, not up to `limit`: a refused piece leaves nothing
        // behind, so `text` may stop short of the limit.
        ASSERT_EQ(text, expected.substr(0, text.size())) << limit;
        ASSERT_EQ(late, 0) << limit;
    }
    // A limit of exactly the document's size lets the last piece through.
    EXPECT_TRUE(write(expected.size()));
}

} // namespace

} // namespace vorlex
