#include "numberer/nb_document_line.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <optional>
#include <string>
#include <vector>

#include "numberer/nb_build.h"
#include "numberer/nb_run.h"
#include "numberer/nb_test_support.h"
#include "platform/tx_text.h"

namespace tallix {

namespace {

// A document read from bytes, in the line build.
class Line : public testing::Test {
  protected:
    void SetUp() override {
        setBuild(tallix3Build);
        runStateClear();
    }
    void TearDown() override {
        runStateClear();
        setBuild(tallixBuild);
    }
    Document& open(const std::string& text) {
        in.openBytes(text);
        doc.emplace(in, "DOC.QMK");
        return *doc;
    }
    // Every group read and written again, as pass 2 writes a document.
    std::string copy(const std::string& text) {
        Document& d = open(text);
        std::string out;
        unsigned char font = '1';
        while (d.getGroup())
            d.encodeGroup(out, font);
        return out;
    }
    // The cells of one row in a notation: a character in a font other than
    // "1" is preceded by that font in braces, "_" is a hard blank, "~F" an
    // "F" cell, "~R" an "R" cell and "^c" the control cell of c.
    static std::string cells(const Row& row) {
        std::string s;
        for (Cell c : row) {
            if (c.font == 0 && c.ch == 0) {
                s += '_';
            } else if (c.font == 0 && c.ch != ' ') {
                s += '^';
                s += char(c.ch);
            } else if (c.font == CELL_F || c.font == CELL_R) {
                s += c.font == CELL_F ? "~F" : "~R";
                s += char(c.ch);
            } else {
                if (c.font != '1' && c.font != 0) s += std::string("{") + char(c.font) + "}";
                s += char(c.ch);
            }
        }
        return s;
    }
    TextInput in;
    std::optional<Document> doc;
};

TEST(LineKinds, ABackslashLineIsARowWhenItsSecondByteIsText) {
    const std::pair<const char*, LineKind> cases[] = {
        {"plain text", LineKind::Main},
        {"", LineKind::Main},
        {"\\2E\\1 a variable at the start", LineKind::Main},
        {"\\0ten", LineKind::Main},
        {"\\*twenty", LineKind::Main},
        {"\\\\ an escaped backslash", LineKind::Main},
        {"\\ a hard blank", LineKind::Main},
        {"\\1qm the format line", LineKind::Control},
        {"\\1q", LineKind::Main},
        {"\\1Qm", LineKind::Main},
        {"\\+above", LineKind::Upper},
        {"\\-below", LineKind::Lower},
        {"\\=", LineKind::Control},
        {"\\U2COUNTER", LineKind::Control},
        {"\\pPS5", LineKind::Control},
        {"\\F", LineKind::Control},
        {"\\]x", LineKind::Control},
        {"\\[", LineKind::Control},
        {"\\,", LineKind::Control},
        {"\\", LineKind::Control},
        {"\\+", LineKind::Upper},
    };
    for (const auto& [line, kind] : cases)
        EXPECT_EQ(lineKind(line), kind) << line;
}

TEST_F(Line, RowsDecodeIntoCellsOfTheirFonts) {
    const std::pair<const char*, const char*> cases[] = {
        {"ab c", "ab c"},           {"a\\2bc\\1d", "a{2}b{2}cd"},
        {"\\\\x\\ y", "\\x_y"},     {"x\\@\\A\\B\\[\\^", "x^@^A^B^[^^"},
        {"a\\Fx\\]\\", "a~Fx~R\\"}, {"a\\+b\\-c", "a^+b^-c"},
        {"a\\,b\\/c\fd", "abcd"},   {"\\*x\\0y", "{*}x{0}y"},
    };
    for (const auto& [line, expected] : cases) {
        Document& d = open(std::string(line) + "\n");
        ASSERT_TRUE(d.getGroup()) << line;
        ASSERT_TRUE(d.hasMainRow());
        EXPECT_EQ(cells(d.row(0)), expected) << line;
    }
    Document& d = open(std::string("a\0b\n", 4));
    ASSERT_TRUE(d.getGroup());
    EXPECT_EQ(d.row(0), (Row{{'1', 'a'}, {'1', 0}, {'1', 'b'}}));
}

TEST_F(Line, TheReadersFontRunsOnUntilAnEndOfBlock) {
    // Control lines other than "\=" leave the font as it is, for the reader
    // and for the writer alike: the text reads back in the same fonts.
    const std::string text = "\\1qm\n\\U2COUNTER\n\\=\na\\2b\nc\n\\H\nd\n\\=\ne\n";
    Document& d = open(text);
    std::vector<std::string> rows;
    while (d.getGroup())
        if (d.hasMainRow()) rows.push_back(cells(d.row(d.mainIndex())));
    EXPECT_EQ(rows, (std::vector<std::string>{"a{2}b", "{2}c", "{2}d", "e"}));
    EXPECT_EQ(copy(text), text);
    EXPECT_EQ(copy("a\\2b\n\\Hx\nc\n\\=\n\\2d\n"), "a\\2b\n\\Hx\nc\n\\=\n\\2d\n");
    // Where the written font differs, the writer switches.
    EXPECT_EQ(copy("\\2a\\1\n\\2b\n\\1c\n"), "\\2a\nb\n\\1c\n");
}

TEST_F(Line, WrittenRowsAreInTheWritersNormalForm) {
    const std::pair<const char*, const char*> cases[] = {
        // A switch only before a character that needs it; blanks have none.
        {"\\2E\\1 and \\2\\1x", "\\2E \\1and x"},
        // Trailing hard blanks are the padding of a row: they go.
        {"ab\\ \\ \n", "ab\n"},
        {"a\\ b\\ ", "a\\ b"},
        // Marks go to the end of the main row, the form feed after the group.
        {"a\\,b\f\\/c\n\\-d", "abc\\,\\/\n\\-d\f"},
        {"\\+up\f\nmain", "\\+up\nmain\f"},
        {"\\+a\\+b\nmain\\-x\n\\-\\+", "\\+a\\+b\nmain\\-x\n\\-\\+"},
        {"a\\Fx\\]\\y", "a\\Fx\\]\\y"},
    };
    for (const auto& [in, out] : cases) {
        std::string text = std::string(in) + "\n";
        EXPECT_EQ(copy(text), std::string(out) + "\n") << in;
        // and written once more, unchanged
        EXPECT_EQ(copy(std::string(out) + "\n"), std::string(out) + "\n") << in;
    }
}

TEST_F(Line, AMainRowNeverReadsBackAsAnotherKindOfLine) {
    // Each of these main rows would begin like a control line, an upper or
    // lower row or the format line: it begins with a font switch instead.
    const std::pair<const char*, const char*> cases[] = {
        {"\\2x\n\\2\\[a", "\\2x\n\\2\\[a"},
        {"\\1\\Fxa", "\\1\\Fxa"},
        {"\\1\\]xa", "\\1\\]xa"},
        {"\\1\\+a", "\\1\\+a"},
        {"\\1\\-a", "\\1\\-a"},
        {"\\1\\,", "\\1\\,"},
        {"\\2x\n\\1\\1qm", "\\2x\n\\1\\1qm"},
    };
    for (const auto& [in, out] : cases) {
        const std::string text = std::string(in) + "\n", written = std::string(out) + "\n";
        EXPECT_EQ(copy(text), written) << in;
        EXPECT_EQ(copy(written), written) << in;
        // The rows read back are the rows written.
        Document& first = open(text);
        std::vector<Row> before;
        while (first.getGroup())
            before.push_back(first.row(first.mainIndex()));
        Document& second = open(written);
        std::vector<Row> after;
        while (second.getGroup()) {
            ASSERT_TRUE(second.hasMainRow()) << out;
            after.push_back(second.row(second.mainIndex()));
        }
        ASSERT_EQ(after.size(), before.size()) << out;
        for (size_t i = 0; i < after.size(); ++i) {
            Row trimmed = before[i];
            while (!trimmed.empty() && trimmed.back() == ZERO_CELL)
                trimmed.pop_back();
            EXPECT_EQ(after[i], trimmed) << out;
        }
    }
}

TEST_F(Line, AnEscapeThatCannotBeDecodedIsReportedWithItsLine) {
    const char* const lines[] = {
        "a\\Nx b", "a\\=b", "a\\\fb", "a\\xb", "trailing \\", "a \\F", "a \\]", "\\+up \\q",
    };
    for (const char* line : lines) {
        std::string text = std::string("\\1qm\n") + line + "\r\nrest\n";
        EXPECT_REPORT(
            {
                Document& d = open(text);
                while (d.getGroup()) {
                }
            },
            std::string("\nTALLIX ERROR: Error reading file ") + line + ".\n")
            << line;
    }
}

TEST_F(Line, GroupsGatherUpperMainAndLowerRows) {
    Document& d = open("\\+u1\n\\+u2\nmain\n\\-l1\n\\-l2\n\\+next\nm2\nm3\n\\-\n\\=\n\\-stray\n");
    ASSERT_TRUE(d.getGroup());
    EXPECT_EQ(d.rowCount(), 5u);
    EXPECT_EQ(d.mainIndex(), 2u);
    EXPECT_EQ(cells(d.row(4)), "l2");
    ASSERT_TRUE(d.getGroup());
    EXPECT_EQ(d.rowCount(), 2u);
    EXPECT_EQ(cells(d.row(d.mainIndex())), "m2");
    ASSERT_TRUE(d.getGroup());
    EXPECT_EQ(d.rowCount(), 2u);
    EXPECT_EQ(d.mainIndex(), 0u);
    ASSERT_TRUE(d.getGroup()); // "\="
    EXPECT_FALSE(d.hasMainRow());
    ASSERT_TRUE(d.getGroup()); // a lower row after no main row is a control line
    EXPECT_FALSE(d.hasMainRow());
    EXPECT_EQ(d.rowCount(), 0u);
    EXPECT_FALSE(d.getGroup());
}

TEST_F(Line, UpperRowsWithoutAMainRowAreWrittenBackAsTheyWere) {
    const std::pair<const char*, const char*> cases[] = {
        // The file ends among them: the last line gains its line feed.
        {"\\+a\\ \\ \n\\+\\2b", "\\+a\\ \\ \n\\+\\2b\n"},
        // A control line or a lower row ends them; that line stays itself.
        {"\\+x\\ \n\\=\ny\n", "\\+x\\ \n\\=\ny\n"},
        {"\\+x\\ \n\\-y\\ \nz\n", "\\+x\\ \n\\-y\\ \nz\n"},
        // The font they switch to is the writer's afterwards.
        {"\\+\\2x\n\\Hh\n\\2y\n", "\\+\\2x\n\\Hh\ny\n"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(copy(in), out) << in;
    Document& d = open("\\+\\2E\n");
    ASSERT_TRUE(d.getGroup());
    EXPECT_FALSE(d.hasMainRow());
    EXPECT_FALSE(d.getGroup());
}

TEST_F(Line, ALastLineWithoutALineFeedIsReadAndWrittenWithOne) {
    EXPECT_EQ(copy("a\nlast"), "a\nlast\n");
    EXPECT_EQ(copy("main\n\\-below"), "main\n\\-below\n");
    EXPECT_EQ(copy("\\1qm"), "\\1qm\n");
    EXPECT_EQ(copy(""), "");
}

TEST_F(Line, TheCounterFontIsTheFontNamedExactly) {
    const std::pair<const char*, int> cases[] = {
        {"\\U2COUNTER", '2'}, {"\\U2counter", NOFONT}, {"\\U2COUNTER ", NOFONT},
        {"\\U*COUNTER", '*'}, {"\\UxCOUNTER", NOFONT}, {"\\U", NOFONT},
    };
    for (const auto& [line, font] : cases) {
        counterFont = NOFONT;
        Document& d = open(std::string(line) + "\n");
        ASSERT_TRUE(d.getGroup());
        EXPECT_EQ(counterFont, font) << line;
    }
}

// Pages and rows of the location text, and where the page ends.
struct Place {
    std::string row; // the main row's text
    std::string where;
    bool breaks;
};

std::vector<Place> places(Document& d) {
    std::vector<Place> out;
    while (d.getGroup()) {
        if (!d.hasMainRow()) continue;
        std::string text;
        for (Cell c : d.row(d.mainIndex()))
            text += char(c.ch);
        out.push_back({text, d.where(), d.pageBreak()});
    }
    return out;
}

TEST_F(Line, PagesRiseWhereThePageCounterStepsAndRowsCountOnTheirPage) {
    Document& d = open("\\1qm\n\\pPS7 rest\n\\H\nhead\f\n\\=\n"
                       "a\n\\+up\nb\f\n\\-low\nc\n"
                       "\\N\nnote\f\n\\=\nd\f\n\\=\ne\n\\pPS20\n\\=\nf\n");
    const std::vector<Place> got = places(d);
    const std::vector<Place> expected = {
        {"head", "in header, footer or footnote", false},
        {"a", "in DOC.QMK, page 7, row 1", false},
        {"b", "in DOC.QMK, page 7, row 3", true},
        {"c", "in DOC.QMK, page 8, row 1", false},
        // A footnote's page end is not the body's, and its end leaves the
        // page and the rows as they are.
        {"note", "in header, footer or footnote", false},
        {"d", "in DOC.QMK, page 8, row 3", false}, // a form feed before "\=" ends no page
        {"e", "in DOC.QMK, page 8, row 4", false},
        {"f", "in DOC.QMK, page 8, row 5", false},
    };
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].row, expected[i].row);
        EXPECT_EQ(got[i].where, expected[i].where) << got[i].row;
        EXPECT_EQ(got[i].breaks, expected[i].breaks) << got[i].row;
    }
}

// Reads a line of 96 MiB with 32 MiB of address space to spare (not under
// the address sanitizer, see below).
[[maybe_unused]] void readInLittleMemory(TextInput& in) {
    in.openBytes(std::string(size_t(96) << 20, 'x'));
    Document d(in, "DOC.QMK");
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) std::exit(2);
    rlimit cap;
    cap.rlim_cur = cap.rlim_max =
        rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(32) << 20);
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(2);
    d.getGroup();
    std::exit(3);
}

// Rows that cannot grow are reported as the rows' own shortage. (The
// address sanitizer's allocator does not meet an address-space limit the
// same way; the test runs without it.)
TEST_F(Line, RowsThatCannotGrowReportOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves the address space itself";
#else
    EXPECT_REPORT(readInLittleMemory(in), "\nTALLIX ERROR: Out of memory (Document::Document).\n");
#endif
}

TEST_F(Line, AGroupBeforeAnyEndOfBlockIsOnPageOne) {
    Document& d = open("\\1qm\n\\pPS5\nfirst\f\nsecond\n");
    const std::vector<Place> got = places(d);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].where, "in DOC.QMK, page 1, row 1");
    EXPECT_TRUE(got[0].breaks);
    EXPECT_EQ(got[1].where, "in DOC.QMK, page 2, row 1");
    EXPECT_EQ(d.page(), 2);
}

TEST_F(Line, PrologLinesAreTheFormatFontAndPageLines) {
    Document& d = open("\\1qm x\n\\U1STANDARD\n\\pPS3\n\\=\n\\H\nrow\n\\1qm\n");
    std::vector<bool> prolog;
    while (d.getGroup())
        prolog.push_back(d.isProlog());
    EXPECT_EQ(prolog, (std::vector<bool>{true, true, true, false, false, false, true}));
}

// A group read from `text` whose main row has its cells from `from` to
// `to` replaced by `inserted` (all in font 1), written again.
std::string edit(const std::string& text, long from, long to, const std::string& inserted) {
    TextInput in;
    in.openBytes(text);
    Document d(in, "DOC.QMK");
    EXPECT_TRUE(d.getGroup());
    GroupText group(d);
    if (from < to) group.remove(from, to);
    for (char c : inserted)
        group.insertChar(from, c, '1');
    group.finishEdit();
    EXPECT_EQ(group.resume(), to);
    group.commit();
    std::string out;
    unsigned char font = '1';
    d.encodeGroup(out, font);
    return out;
}

TEST_F(Line, AChangedNumberMovesTheOtherRowsAndKeepsTheirCharacters) {
    struct Case {
        const char* name;
        const char* text;
        long from, to;
        const char* inserted;
        const char* expected;
    } cases[] = {
        {"a number grows: a gap after its old last column", "\\+  xy  zw\nab E9 cd\n\\-  12 345\n",
         4, 5, "10", "\\+  xy \\  zw\nab E10 cd\n\\-  12 \\ 345\n"},
        {"rows that end before it are left alone", "\\+x\nab E9 cd\n\\-abcd\n", 4, 5, "10",
         "\\+x\nab E10 cd\n\\-abcd\n"},
        {"a number shrinks where the other rows are empty", "\\+ab    cd\nxx E10 yy\n\\-1\n", 4, 6,
         "9", "\\+ab   cd\nxx E9 yy\n\\-1\n"},
        {"a number shrinks where another row holds a character",
         "\\+ab    cd\nxx E10 yy\n\\-123456\n", 4, 6, "9", "\\+ab    cd\nxx E9\\  yy\n\\-123456\n"},
        {"a variable removed where the other rows hold nothing", "\\+a  b\nx ?y\n", 2, 3, "",
         "\\+a b\nx y\n"},
        {"a variable removed beside a character", "\\+a  b\nx ?y\n\\-  *\n", 2, 3, "",
         "\\+a  b\nx \\ y\n\\-  *\n"},
        {"an insertion after the variable", "\\+abcdef\nxx <a yy\n", 5, 5, "=3",
         "\\+abcde\\ \\ f\nxx <a=3 yy\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit(c.text, c.from, c.to, c.inserted), c.expected) << c.name;
}

TEST_F(Line, EditsAlongARowMoveEveryRowOnce) {
    TextInput input;
    input.openBytes("\\+ab cd ef gh\nE1 E2 E3 E4\n\\-12 34 56 78\n");
    Document d(input, "DOC.QMK");
    ASSERT_TRUE(d.getGroup());
    GroupText group(d);
    const char* numbers[] = {"10", "", "300", "4"};
    for (long i = 0; i < 4; ++i) {
        const long cell = 3 * i + 1;
        group.remove(cell, cell + 1);
        for (const char* n = numbers[i]; *n; ++n)
            group.insertChar(cell, *n, '1');
        group.finishEdit();
    }
    group.commit();
    std::string out;
    unsigned char font = '1';
    d.encodeGroup(out, font);
    EXPECT_EQ(out, "\\+ab\\  cd ef\\ \\  gh\nE10 E\\  E300 E4\n\\-12\\  34 56\\ \\  78\n");
}

TEST_F(Line, InsertedCharactersTakeTheFontOfTheLastReplacedCell) {
    counterFont = '2';
    Document& d = open("\\2E\\39 \\2E\\A \\2E\\Fx \\2E\\29 \\2E x\n");
    ASSERT_TRUE(d.getGroup());
    GroupText group(d);
    std::vector<int> fonts;
    for (long start : {0L, 3L, 6L, 9L, 12L}) {
        CounterVar var;
        ASSERT_EQ(recogniseVar(group, start, var), nullptr) << start;
        VarEdit replace;
        replace.from = EditFrom::AfterFirst;
        fonts.push_back(group.insertionFont(var, replace));
    }
    // A control cell, an escaped byte and the counter font give "1"; so
    // does a variable that has no number to replace.
    EXPECT_EQ(fonts, (std::vector<int>{'3', '1', '1', '1', '1'}));
}

TEST_F(Line, ThePageNumberGoesToTheColumnOrAfterTheText) {
    struct Case {
        const char* text;
        int column;
        const char* expected;
    } cases[] = {
        {"\\2H\\11 Intro\n", 10, "\\2H\\11 Intro\\ \\[1\n"},
        {"Intro\n", 8, "Intro\\ \\[1\n"},
        {"Introduction\n", 8, "Introduction\\ \\[1\n"},
        // Trailing hard blanks and the other rows count as the group's text.
        {"ab\\ \\ \\ \\ \\ \\ \n", 6, "ab\\ \\ \\[1\n"},
        {"\\+abcdefgh\nab\n", 6, "\\+abcdefgh\nab\\ \\ \\ \\ \\ \\ \\ \\[1\n"},
        {"x\n", 1, "x\\ \\[1\n"},
    };
    for (const Case& c : cases) {
        Document& d = open(c.text);
        ASSERT_TRUE(d.getGroup());
        d.putPage(c.column);
        std::string out;
        unsigned char font = '1';
        d.encodeGroup(out, font);
        EXPECT_EQ(out, c.expected) << c.text << " at " << c.column;
    }
}

} // namespace

} // namespace tallix
