/*
 * Checks how column widths in a box's CINFO group are read, measured, fitted and aligned, by
 * comparing the head text before and after. The first tests build boxes in memory: a head and its
 * cells are filled by hand, the box is put into a paragraph, the paragraph is fitted, and the
 * caller's own box is inspected, which works because the edit reaches the head that both share.
 * The later tests read paragraphs from text, fit them and write them back, so that changes outside
 * the width numbers would show. Cells must be ended before a box is fitted.
 */
#include "sdoc/sd_width.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "sdoc/sd_test_trees.h"

namespace {

using sd_test::makeBox;
using sd_test::text;

// Cell i of the box, a fresh run ended later by `end`.
TextRun* cell(Box& box, size_t i) {
    // Slots run row by row: in a box of 2 rows and 3 columns, slot 3 is the first cell of the
    // second row.
    return sd_create<TextRun>(box.cells.as<CellArray>()->slot(i));
}

// Gives the cell a content width equal to the number of bytes in `chars`. An empty string still
// creates a run holding just its end, which is not the same as a slot that was never filled: in a
// 'T' column the former counts as wide as declared.
void fill(Box& box, size_t i, std::string_view chars) {
    TextRun* run = cell(box, i);
    // Taking the bytes as unsigned keeps those above 127 from arriving as negative characters.
    for (unsigned char c : chars)
        run->appendChar(c, 1);
    run->appendEnd();
}

// Returns a copy, so a result taken before an edit would keep the old text.
std::string head(const Box& box) {
    return std::string(sd_text(box.head));
}

// A paragraph whose run holds the boxes.
Paragraph paragraphOf(std::string_view attrs, std::initializer_list<const Box*> boxes) {
    Paragraph par;
    par.head = text(attrs);
    TextRun* run = sd_create<TextRun>(par.run);
    for (const Box* b : boxes) {
        // The run's box and the caller's box refer to the same head, which is why tests can read
        // the fitted widths from their own variable.
        run->appendBox(*b);
        run->appendChar('x', 1);
    }
    run->appendEnd();
    return par;
}

// Fits one box with an ALIGN group that lacks 'T', so the result comes from the column fitting
// alone and not from alignment.
void fitBoxAlone(const Box& box) {
    Paragraph par = paragraphOf("(ALIGN L)", {&box});
    sd_fitParagraph(par);
}

// In "(CINFO 5 1 L)" the word CINFO fills positions 1 to 5 and the blank is 6, so one token from 1
// leads to 7, the first width. Two more tokens lead to the letter at 11, a third to the
// parenthesis at 12, and further steps stay there. A start beyond the end comes back unchanged.
TEST(SdWidth, SkipTokens) {
    struct Case {
        const char* text;
        size_t pos;
        int n;
        size_t expected;
    } cases[] = {
        {"(CINFO 5 1 L)", 1, 1, 7},
        {"(CINFO 5 1 L)", 0, 1, 0}, // a parenthesis or a backslash is no token
        {"5(1 L)", 0, 1, 1},
        {"5\\) 1", 0, 2, 1},
        {"(CINFO 5 1 L)", 7, 2, 11},
        {"(CINFO 5 1 L)", 7, 3, 12}, // stops at the closing parenthesis
        {"(CINFO 5 1 L)", 7, 9, 12},
        {"a \t\n b", 0, 1, 5}, // blank, tab and line feed are white space
        {"a\rb c", 0, 1, 4},   // a carriage return is not
        {"abc", 0, 2, 3},
        {"abc", 5, 1, 5},
        {"x y", 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sd_skipTokens(c.text, c.pos, c.n), c.expected) << c.text << " " << c.pos;
    // The length is passed because construction from a plain literal would end at the NUL. The
    // skip stops at 2: a NUL ends the token but is not white space to be stepped over.
    std::string withNul("ab\0cd e", 7);
    EXPECT_EQ(sd_skipTokens(withNul, 0, 1), 2u);
}

// The white space after the token goes with it and one blank is written instead, so "-5" and its
// three blanks become "-7" and one blank. A token right before the parenthesis therefore gains a
// blank, and a position past the end appends without padding the gap.
TEST(SdWidth, SetNumberReplacesOneToken) {
    struct Case {
        const char* before;
        size_t pos;
        long value;
        const char* after;
    } cases[] = {
        {"(CINFO -5   1 L)", 7, -7, "(CINFO -7 1 L)"},
        {"(CINFO 1 L 5)", 11, 12, "(CINFO 1 L 12 )"}, // token right before ')'
        {"(CINFO 1 L 5\n)", 11, 3, "(CINFO 1 L 3 )"},
        {"abc", 9, 4, "abc4 "}, // beyond the end: appended
    };
    for (const Case& c : cases) {
        BufRef ref = text(c.before);
        sd_setNumber(ref, c.pos, c.value);
        EXPECT_EQ(sd_text(ref), c.after) << c.before;
    }
}

// A CINFO column takes three tokens and a RINFO row four, hence the strides. Index 1 with extra 1
// skips 3 + 1 tokens after the key and lands on the second column's minimum, turning 2 into 9. The
// leading X group shows that the key is searched for, and the BLINE case that an absent key
// changes nothing.
TEST(SdWidth, SetInfoFieldAddressesByStride) {
    struct Case {
        const char* key;
        int stride, index, extra;
        const char* after;
    } cases[] = {
        {"(CINFO", 3, 0, 0, "(X 1)(CINFO 9 1 L 20 2 R)(RINFO 4 0 0 0 6 0 0 0)"},
        {"(CINFO", 3, 1, 0, "(X 1)(CINFO 10 1 L 9 2 R)(RINFO 4 0 0 0 6 0 0 0)"},
        {"(CINFO", 3, 1, 1, "(X 1)(CINFO 10 1 L 20 9 R)(RINFO 4 0 0 0 6 0 0 0)"},
        {"(RINFO", 4, 1, 0, "(X 1)(CINFO 10 1 L 20 2 R)(RINFO 4 0 0 0 9 0 0 0)"},
        {"(BLINE", 1, 0, 0, "(X 1)(CINFO 10 1 L 20 2 R)(RINFO 4 0 0 0 6 0 0 0)"},
    };
    for (const Case& c : cases) {
        // The edit is made in place, so every case needs its own text.
        BufRef ref = text("(X 1)(CINFO 10 1 L 20 2 R)(RINFO 4 0 0 0 6 0 0 0)");
        sd_setInfoField(ref, c.key, c.stride, c.index, c.extra, 9);
        EXPECT_EQ(sd_text(ref), c.after) << c.key << c.index;
    }
}

// Widths add up without their sign, 30 + 5 = 35, while row numbers keep theirs, 3 - 1 = 2. The
// unreadable minimum in the fourth case ends the parsed columns at once, yet the box width is
// still 4 + 6 = 10, because the sum does not depend on the minima. With no rows and no columns,
// numbers present in the head are not counted.
TEST(SdWidth, LayoutNumbersOfABox) {
    struct Case {
        const char* head;
        int rows, cols;
        long width, rowSum, bline;
        size_t parsed;
    } cases[] = {
        {"(DIM 2 2)\n(CINFO -30 1 L 5 2 R)(RINFO 3 0 0 0 -1 0 0 0)(BLINE 2)", 2, 2, 35, 2, 2, 2},
        {"(BINFO (BLINE 7))(CINFO\t4 1 L\n6 1 T)", 1, 2, 10, 0, 7, 2}, // found wherever nested
        {"(DIM 1 3)\n(CINFO 4 1 L)", 1, 3, 4, 0, 0, 1},                // CINFO shorter than the box
        {"(DIM 1 2)\n(CINFO 4 x L 6 1 L)", 1, 2, 10, 0, 0, 0},         // unreadable minimum
        {"(DIM 1 2)\n(RINFO 5 0 0 0)", 1, 2, 0, 5, 0, 0},              // no CINFO
        {"(DIM 0 0)\n(CINFO 4 1 L)(RINFO 5 0 0 0)", 0, 0, 0, 0, 0, 0}, // no columns
        {"(BLINE)", 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Box box = makeBox(c.head, c.rows, c.cols);
        EXPECT_EQ(sd_boxWidth(box), c.width) << c.head;
        EXPECT_EQ(sd_rowSum(box), c.rowSum) << c.head;
        EXPECT_EQ(sd_blineValue(box), c.bline) << c.head;
        EXPECT_EQ(sd_parseCinfo(box).size(), c.parsed) << c.head;
    }
    // The letter is a byte above 127. It is expected as a negative number, -23, so code comparing
    // `align` with such a byte has to use the signed value too.
    std::vector<CellInfo> info = sd_parseCinfo(makeBox("(CINFO -30 1 L 5 2 \xe9)", 1, 2));
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].width, -30);
    EXPECT_EQ(info[0].minWidth, 1);
    EXPECT_EQ(info[0].align, 'L');
    EXPECT_EQ(info[1].width, 5);
    EXPECT_EQ(info[1].minWidth, 2);
    EXPECT_EQ(info[1].align, static_cast<signed char>('\xe9')); // from a signed byte
}

TEST(SdWidth, CellWidthCountsElements) {
    Box nested = makeBox("(DIM 1 2)\n(CINFO 3 1 L -4 1 L)", 1, 2);
    Block note;
    std::vector<CellInfo> info = {{5, 1, 'L'}, {-6, 1, 'L'}, {2, 1, 'L'}};

    BufRef ref;
    TextRun* run = sd_create<TextRun>(ref);
    // The elements below add up to 11. The 2 passed with 'b' does not make it count twice, and the
    // X group adds nothing.
    run->appendChar('a', 1);
    run->appendChar('b', 2);
    run->appendMark(TX_UH); // counts 1
    run->appendMark(TX_C);  // counts 1
    run->appendMark(TX_LH); // counts 0
    run->appendS(3);        // counts -1
    run->appendE('L');      // counts 0
    run->appendBlock(note); // counts 1
    run->appendGroup(text("(X y)"));
    run->appendBox(nested); // counts its width, 7
    run->appendEnd();
    // Starts at a value the function must overwrite, so the check for 0 proves that `span` is set
    // even without an MCELL.
    int span = -1;
    EXPECT_EQ(sd_cellWidth(ref, info, span), 2 + 1 + 1 - 1 + 1 + 7);
    EXPECT_EQ(span, 0);

    // In a 'D' column the 7 of the nested box drops out of the total, 11 - 7 = 4.
    std::vector<CellInfo> deep = {{5, 1, 'D'}};
    EXPECT_EQ(sd_cellWidth(ref, deep, span), 4); // nested boxes left out
    // In a 'T' column the elements are ignored and the declared width counts without its sign, so
    // -9 gives 9.
    std::vector<CellInfo> fixed = {{-9, 1, 'T'}};
    EXPECT_EQ(sd_cellWidth(ref, fixed, span), 9);
    // A reference without a buffer stands for a cell that was never filled, and measures 0.
    EXPECT_EQ(sd_cellWidth(BufRef(), info, span), 0);
}

// A spanning cell needs from its own column just what the columns to its right do not already
// provide. Ten characters over two columns leave 10 - 6 = 4, the neighbour's -6 counting as 6.
// With the letter 'T' the result is the declared 6, and the next column's 2 is not subtracted.
// Counts of 1 or less subtract nothing.
TEST(SdWidth, CellWidthOfSpanningCells) {
    std::vector<CellInfo> info = {{5, 1, 'L'}, {-6, 1, 'L'}, {2, 1, 'L'}};
    struct Case {
        int ch, count;
        size_t from; // column of the cell
        long width;
    } cases[] = {
        {'0', 2, 0, 10 - 6}, // minus the next column
        {'0', 3, 0, 10 - 6 - 2},
        {'0', 9, 1, 10 - 2}, // a span past the last column counts what there is
        {'T', 2, 1, 6},      // the mark's letter replaces the column's
        {'0', 1, 0, 10},
        {'0', -2, 0, 10},
    };
    for (const Case& c : cases) {
        BufRef ref;
        TextRun* run = sd_create<TextRun>(ref);
        run->appendMcell(c.ch, c.count);
        for (int k = 0; k < 10; ++k)
            run->appendChar('w', 1);
        run->appendEnd();
        int span = 0;
        // The view begins at the cell's own column, so entry 0 is that column and the entries
        // after it are what a span can subtract.
        std::span<const CellInfo> columns(info.begin() + long(c.from), info.end());
        EXPECT_EQ(sd_cellWidth(ref, columns, span), c.width) << c.ch << c.count;
        // The count is reported as the mark gives it, not cut to the columns that exist: 9 and -2
        // both come back unchanged.
        EXPECT_EQ(span, c.count);
    }
}

// A width grows whenever the content is wider, and -5 becomes -7 with its sign kept. It shrinks
// just when it is positive and the content reaches the minimum: 12 characters narrow 20 to 12 with
// minimum 1, but not with minimum 15. In the last case the X group follows the closed CINFO and
// must stay untouched.
TEST(SdWidth, ColumnsFitTheirContent) {
    struct Case {
        const char* cinfo;
        const char* content; // one row, cells separated by '|'
        const char* expected;
    } cases[] = {
        {"-30 1 L -5 1 L", "|1234567", "-30 1 L -7 1 L"},
        {"20 1 L", "123456789012", "12 1 L"},   // narrowed
        {"20 15 L", "123456789012", "20 15 L"}, // not below its minimum
        {"-20 1 L", "123456789012", "-20 1 L"}, // negative: never narrowed
        {"3 1 L", "12345", "5 1 L"},            // widened
        {"4 1 T", "123456789", "4 1 T"},        // 'T': the declared width is the content
        {"3 1 L 4 1 L", "12345|1", "5 1 L 1 1 L"},
        {"3 1 L 4", "12345|123456", "5 1 L 4"}, // a column CINFO lacks is left alone
        {"3 1 L 4 1 L)(X 1", "12|123456", "2 1 L 6 1 L)(X 1"},
    };
    for (const Case& c : cases) {
        std::string content = c.content;
        int cols = int(std::count(content.begin(), content.end(), '|')) + 1;
        Box box = makeBox("(DIM 1 " + std::to_string(cols) + ")\n(CINFO " + c.cinfo + ")", 1, cols);
        size_t start = 0;
        for (int i = 0; i < cols; ++i) {
            // For the last cell no bar is found and the substring takes the rest of the text.
            // `start` then wraps to 0, which does no harm because the loop ends there.
            size_t bar = content.find('|', start);
            fill(box, size_t(i), content.substr(start, bar - start));
            start = bar + 1;
        }
        fitBoxAlone(box);
        EXPECT_EQ(head(box), "(DIM 1 " + std::to_string(cols) + ")\n(CINFO " + c.expected + ")")
            << c.cinfo << " / " << c.content;
    }
}

// Cells that are missing count 0 wide, whether the box declares no rows or
// rows that were never filled: a column allowed to shrink to 0 does.
TEST(SdWidth, BoxesWithoutContentNarrowToTheirMinima) {
    // In the first three cases the content width is 0: the first column may shrink to its minimum
    // 0, the second stays at 5 because 0 is below its minimum 1, and the third stays because it is
    // negative.
    struct Case {
        int rows;
        const char* cinfo;
        const char* expected;
    } cases[] = {
        {0, "5 0 L 5 1 L -5 0 L", "0 0 L 5 1 L -5 0 L"},
        {1, "5 0 L 5 1 L -5 0 L", "0 0 L 5 1 L -5 0 L"},
        {2, "5 0 L 5 1 L -5 0 L", "0 0 L 5 1 L -5 0 L"},
        {0, "5 0 T 5 0 L", "0 0 T 0 0 L"}, // no cell to take the declared width from
        {1, "5 0 T 5 0 L", "5 0 T 0 0 L"}, // an empty cell of a 'T' column is as wide as declared
        {3, "5 0 T 5 0 L", "5 0 T 0 0 L"},
    };
    for (const Case& c : cases) {
        // Tokens are one more than the blanks and each column has three, so 8 blanks give 9 / 3 =
        // 3 columns.
        int cols = int(std::count(c.cinfo, c.cinfo + std::strlen(c.cinfo), ' ') + 1) / 3;
        std::string dim = "(DIM " + std::to_string(c.rows) + " " + std::to_string(cols) + ")\n";
        Box box = makeBox(dim + "(CINFO " + c.cinfo + ")", c.rows, cols);
        fitBoxAlone(box);
        EXPECT_EQ(head(box), dim + "(CINFO " + c.expected + ")") << c.rows;
    }
}

TEST(SdWidth, WidthBeforeTheClosingParenthesis) {
    Box box = makeBox("(CINFO 1 1 L 2 1 L -4)", 1, 3); // the third column lacks its minimum
    fill(box, 0, "a");
    fill(box, 1, "ab");
    fill(box, 2, "abcdefg");
    fitBoxAlone(box);
    EXPECT_EQ(head(box), "(CINFO 1 1 L 2 1 L -4)");
    // Skipping 2 × 3 tokens after the key reaches -4 directly, with no check for a minimum. The
    // fitting left the same number alone although the cell holds seven characters.
    sd_setInfoField(box.head, "(CINFO", 3, 2, 0, -7);
    EXPECT_EQ(head(box), "(CINFO 1 1 L 2 1 L -7 )");
}

TEST(SdWidth, WidestRowDecidesAndSpansProtect) {
    // Two rows, three columns; row 0 starts with a cell spanning columns 0-1.
    Box box = makeBox("(DIM 2 3)\n(CINFO 10 1 L 9 1 L 8 1 L)", 2, 3);
    TextRun* spanning = cell(box, 0);
    spanning->appendMcell('0', 2);
    for (int k = 0; k < 12; ++k)
        spanning->appendChar('s', 1);
    spanning->appendEnd();
    // A column covered by a span still has its own slot in the row, so it is filled with an empty
    // cell to keep the later slot numbers right.
    fill(box, 1, "");
    fill(box, 2, "ab");
    fill(box, 3, "abc");
    fill(box, 4, "a");
    fill(box, 5, "abcd");
    fitBoxAlone(box);
    // Column 0: max(12 - 9, 3) = 3, but the span covers it; column 1: 1, covered;
    // column 2: 4, not covered, narrowed.
    EXPECT_EQ(head(box), "(DIM 2 3)\n(CINFO 10 1 L 9 1 L 4 1 L)");

    // A span past the last column subtracts the columns there are, and
    // protects every column from its own on.
    Box past = makeBox("(DIM 1 3)\n(CINFO 1 1 L 1 1 L 5 1 L)", 1, 3);
    fill(past, 0, "");
    TextRun* wide = cell(past, 1);
    // The cell's width is 10 - 5 = 5, so column 1 grows from 1 to 5: a span prevents narrowing,
    // not widening. Column 2 holds three characters but keeps its 5 because the span covers it.
    wide->appendMcell('0', 9);
    for (int k = 0; k < 10; ++k)
        wide->appendChar('w', 1);
    wide->appendEnd();
    fill(past, 2, "abc");
    fitBoxAlone(past);
    EXPECT_EQ(head(past), "(DIM 1 3)\n(CINFO 1 1 L 5 1 L 5 1 L)");
}

// The order matters for the outer width. The inner box first grows from 2 to 6, so the outer
// column becomes 1 + 6 = 7; measured before that it would be 1 + 2 = 3. The same inner box stands
// in both cells, and fitting it a second time finds 6 again.
TEST(SdWidth, NestedBoxesAreFittedFirst) {
    Box inner = makeBox("(DIM 1 1)\n(CINFO 2 1 L)", 1, 1);
    fill(inner, 0, "abcdef");
    Box outer = makeBox("(DIM 1 2)\n(CINFO 3 1 L 3 0 D)", 1, 2);
    TextRun* c0 = cell(outer, 0);
    c0->appendChar('x', 1);
    c0->appendBox(inner);
    c0->appendEnd();
    TextRun* c1 = cell(outer, 1);
    c1->appendBox(inner); // 'D': the nested box counts nothing
    c1->appendEnd();
    fitBoxAlone(outer);
    EXPECT_EQ(head(inner), "(DIM 1 1)\n(CINFO 6 1 L)");
    EXPECT_EQ(head(outer), "(DIM 1 2)\n(CINFO 7 1 L 0 0 D)");
}

// Three different reasons to do nothing: no CINFO at all, a first width that is not a number, and
// a box without columns. Each cell holds six characters, so a column that was fitted by mistake
// would show up as 6.
TEST(SdWidth, BoxesWithNothingToFitAreLeftAlone) {
    const char* heads[] = {"(DIM 1 1)\n", "(DIM 1 1)\n(CINFO x 1 L)", "(CINFO 2 1 L)"};
    for (const char* h : heads) {
        Box box = makeBox(h, 1, 1);
        fill(box, 0, "abcdef");
        // This CINFO is readable, so the column count has to be cleared to leave nothing to fit;
        // with one column the 2 would become 6.
        if (std::string(h) == "(CINFO 2 1 L)") box.ncols = box.ncells = 0; // no DIM read
        fitBoxAlone(box);
        EXPECT_EQ(head(box), h);
    }
}

// Widths are compared without their sign but written with it: -14 is wider than 12 and 10, so all
// three boxes receive -14. The widest box may stand anywhere in the run, and ALIGN is found among
// other groups.
TEST(SdWidth, AlignedParagraphSharesColumnWidths) {
    struct Case {
        const char* attrs;
        long first, second, third;
        const char* expected[3];
    } cases[] = {
        {"(CSIZE NORMAL)(ALIGN T)(SPACE 3)", 10, -14, 12, {"-14", "-14", "-14"}},
        {"(ALIGN T)", 12, 10, 11, {"12", "12", "12"}},
        {"(ALIGN L)", 10, -14, 12, {"10", "-14", "12"}},
        {"(SPACE 3)", 10, -14, 12, {"10", "-14", "12"}}, // no ALIGN: nothing aligned
    };
    for (const Case& c : cases) {
        // Column contents are narrow and the minima high, so fitting alone changes nothing.
        auto box = [](long w) {
            Box b = makeBox("(DIM 1 1)\n(CINFO " + std::to_string(w) + " 99 L)", 1, 1);
            fill(b, 0, "a");
            return b;
        };
        Box a = box(c.first), b = box(c.second), d = box(c.third);
        Paragraph par = paragraphOf(c.attrs, {&a, &b, &d});
        sd_fitParagraph(par);
        const Box* boxes[] = {&a, &b, &d};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(head(*boxes[i]), std::string("(DIM 1 1)\n(CINFO ") + c.expected[i] + " 99 L)")
                << c.attrs << " box " << i;
    }
}

// The box without CINFO comes first to show that it does not seed the shared widths. The next one
// does, with a single column of 8, so the last box's first column rises from 3 to 8 while its
// second lies beyond the shared columns and keeps 2.
TEST(SdWidth, AlignmentLeavesExtraColumnsAndEmptyBoxes) {
    Box first = makeBox("(DIM 1 1)\n(CINFO 8 99 L)", 1, 1);
    Box none = makeBox("(DIM 1 1)\n(BINFO 1)", 1, 1);
    Box wider = makeBox("(DIM 1 2)\n(CINFO 3 99 L 2 99 L)", 1, 2);
    Box nested = makeBox("(DIM 1 1)\n(CINFO 1 99 L)", 1, 1);
    fill(first, 0, "a");
    fill(none, 0, "a");
    TextRun* cellRun = cell(wider, 0);
    cellRun->appendBox(nested); // boxes in cells take no part
    cellRun->appendEnd();
    fill(wider, 1, "a");
    Paragraph par = paragraphOf("(ALIGN T)", {&none, &first, &wider});
    sd_fitParagraph(par);
    EXPECT_EQ(head(none), "(DIM 1 1)\n(BINFO 1)");
    EXPECT_EQ(head(first), "(DIM 1 1)\n(CINFO 8 99 L)");
    EXPECT_EQ(head(wider), "(DIM 1 2)\n(CINFO 8 99 L 2 99 L)");
    EXPECT_EQ(head(nested), "(DIM 1 1)\n(CINFO 1 99 L)");
}

} // namespace

// ---- Fitting read paragraphs: only the width numbers change

#include "sdoc/sd_read.h"
#include "sdoc/sd_write.h"

namespace {

// Takes a whole PAR group. The parenthesis and the tag are consumed here because sd_readPar starts
// after them.
std::string fitted(std::string_view text) {
    SdStringInput in(text);
    EXPECT_EQ(in.get(), '(');
    char tag[SD_TAGLEN];
    sd_readTag(in, tag, SD_TAGLEN);
    Paragraph par;
    sd_readPar(par, in);
    sd_fitParagraph(par);
    SdStringOutput out;
    EXPECT_TRUE(sd_writePar(par, out));
    return out.text();
}

// The line feed inside the first CINFO must survive the edit. In the second case the nested box is
// fitted to its own content, 1 to 3, but does not receive the shared -14. A null `expected` means
// the output must equal the input.
TEST(SdWidthRead, FittedParagraphsChangeOnlyTheirWidths) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"(PAR (ALIGN L)\n(T (BOX (DIM 1 2)\n(CINFO -30 1 L\n-5 1 L)(BINFO 2)\n(T ab)(T "
         "1234567))))\n",
         "(PAR (ALIGN L)\n(T (BOX (DIM 1 2)\n(CINFO -30 1 L\n-7 1 L)(BINFO 2)\n(T ab)(T "
         "1234567))))\n"},
        {"(PAR (ALIGN T)\n(T (BOX (DIM 1 1)\n(CINFO 10 99 L)\n(T a))x(BOX (DIM 1 1)\n(CINFO -14 99 "
         "L)\n(T a))"
         "(BOX (DIM 1 1)\n(CINFO 12 99 L)\n(T (BOX (DIM 1 1)\n(CINFO 1 1 L)\n(T abc))))))\n",
         "(PAR (ALIGN T)\n(T (BOX (DIM 1 1)\n(CINFO -14 99 L)\n(T a))x(BOX (DIM 1 1)\n(CINFO -14 "
         "99 L)\n(T a))"
         "(BOX (DIM 1 1)\n(CINFO -14 99 L)\n(T (BOX (DIM 1 1)\n(CINFO 3 1 L)\n(T abc))))))\n"},
        {"(PAR (ALIGN T)\n(T (N (BLOCK (NPARS 1)\n(PAR (ALIGN T)\n(T (BOX (DIM 1 1)\n(CINFO 1 1 "
         "L)\n(T abc))))\n)\n)))\n",
         nullptr}, // boxes in notes are neither fitted nor aligned
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitted(c.input), c.expected ? c.expected : c.input) << c.input;
}

// A huge declared box costs what its filled cells cost.
TEST(SdWidthRead, HugeDeclaredBoxesFitByTheirFilledCells) {
    // The box declares 900 million cells and fills two, so a walk over all declared cells would
    // make this test very slow.
    std::string cinfo;
    for (int i = 0; i < 30000; ++i)
        cinfo += " 1 1 L";
    SdStringInput in("(T (BOX (DIM 30000 30000)\n(CINFO" + cinfo + ")\n(T abc)(T de)))");
    EXPECT_EQ(in.get(), '(');
    char tag[SD_TAGLEN];
    sd_readTag(in, tag, SD_TAGLEN);
    BufRef run;
    ASSERT_EQ(sd_readRun(run, in), 1);
    sd_fitColumns(run);
    std::string_view head = sd_text(sd_boxAt(run, 0).head);
    // The first 40 characters reach into the third column: the two filled columns became 3 and 2,
    // and the third, without content, stays at its minimum 1.
    EXPECT_EQ(head.substr(0, 40), "(DIM 30000 30000)\n(CINFO 3 1 L 2 1 L 1 1");
}

} // namespace

namespace {

// The text with the content of every CINFO group reduced to its shape:
// tokens kept, numbers as "#", white space as one blank.
std::string shape(const std::string& text) {
    std::string out;
    size_t at = 0;
    for (size_t open; (open = text.find("(CINFO", at)) != std::string::npos;) {
        // Without a closing parenthesis the group is taken to run to the end of the text.
        size_t close = text.find(')', open);
        if (close == std::string::npos) close = text.size();
        out += text.substr(at, open - at) + "(CINFO";
        std::string token;
        // Empty tokens are dropped, so runs of white space collapse and a blank before the
        // parenthesis disappears. Replacing a number can change exactly that spacing: "(CINFO 5 1
        // L)" and "(CINFO 12  1 L )" both become "(CINFO # # L)".
        auto flush = [&] {
            if (token.empty()) return;
            bool number = token.find_first_not_of("-0123456789") == std::string::npos;
            out += " " + (number ? std::string("#") : token);
            token.clear();
        };
        for (size_t i = open + 6; i < close; ++i) {
            if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')
                flush();
            else
                token += text[i];
        }
        flush();
        // Continuing at the parenthesis itself, not after it, leaves it to be copied with the
        // following text.
        at = close;
    }
    return out + text.substr(at);
}

// Fitting random boxes changes nothing but the numbers of their CINFO
// groups, and never reads or writes outside a buffer.
TEST(SdWidthRead, FittingRandomBoxesEditsOnlyWidthNumbers) {
    const char* pieces[] = {"a",
                            "bc",
                            " ",
                            "(S 1)",
                            "(E L)",
                            "\\c",
                            "\\h",
                            "(MCELL 0 2)",
                            "(MCELL T 3)",
                            "(MCELL 0 -1)",
                            "(F 2)",
                            "(X 1)",
                            "(N (BLOCK (NPARS 1)\n(PAR \n(T n))))"};
    // Complete columns are mixed with the fragments "x" and "3", which shift the tokens after
    // them, so letters turn up where numbers are expected and some groups end in the middle of a
    // column.
    const char* infos[] = {"5 1 L", "-7 2 T", "0 0 D", "12 99 L", "x", "3", "-2 1 R", "40 1 L\n"};
    // The fixed start value makes a failing round repeatable. The arithmetic is unsigned, so its
    // overflow wraps by definition, and the shift keeps the upper 16 bits.
    uint32_t seed = 777;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // The generator calls itself for nested boxes, which needs a named std::function; a lambda
    // declared with auto could not refer to itself. Nesting stops at depth 3.
    std::function<std::string(int)> box = [&](int depth) {
        // The column count can come out as -1, so negative dimensions are covered as well as empty
        // ones.
        int rows = int(next() % 3), cols = int(next() % 4) - (next() % 5 == 0 ? 1 : 0);
        std::string b = "(BOX (DIM " + std::to_string(rows) + " " + std::to_string(cols) + ")";
        if (next() % 6 != 0) {
            b += "(CINFO";
            for (int k = int(next() % 5); k > 0; --k)
                b += std::string(" ") + infos[next() % std::size(infos)];
            b += ")";
        }
        // The number of cells is drawn independently of rows and columns, so boxes occur with
        // fewer and with more cells than they declare.
        for (int cell = int(next() % 7); cell > 0; --cell) {
            b += "(T ";
            for (int k = int(next() % 6); k > 0; --k)
                b += depth < 3 && next() % 5 == 0 ? box(depth + 1)
                                                  : pieces[next() % std::size(pieces)];
            b += ")";
        }
        return b + ")";
    };
    int changed = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text = round % 2 ? "(PAR (ALIGN T)\n(T " : "(PAR (ALIGN L)\n(T ";
        for (int k = int(next() % 4); k >= 0; --k)
            text += box(0) + "x";
        text += "))\n";
        // Drops the five characters "(PAR ", since sd_readPar expects to start after the tag.
        SdStringInput in(text.substr(5));
        Paragraph par;
        ASSERT_EQ(sd_readPar(par, in), 1) << text;
        // The comparison uses the paragraph as written before fitting, not the input text, so
        // differences made by reading and writing do not count as changes.
        SdStringOutput before;
        sd_writePar(par, before);
        sd_fitParagraph(par);
        SdStringOutput after;
        sd_writePar(par, after);
        ASSERT_EQ(shape(after.text()), shape(before.text())) << text;
        changed += after.text() != before.text();
    }
    // Guards against an empty success: if fitting did nothing, every shape comparison above would
    // still pass.
    EXPECT_GT(changed, 200); // the widths did change
}

// A run that never held a box is not fitted at all: what the general steps
// (columns fitted, boxes aligned) would make of it is the paragraph as it
// was, notes with boxes in them included.
TEST(SdWidthRead, ParagraphsWithoutBoxesAreLeftAsTheGeneralStepsLeaveThem) {
    // The one box among the pieces sits inside a note. Its width 1 is too small for "abc", so
    // entering the note would change the text.
    const char* pieces[] = {"a", "bc", " ", "(S 1)", "(E L)", "\\c", "(MCELL 0 2)", "(F 2)", "(X 1)",
                            "(N (BLOCK (NPARS 1)\n(PAR (ALIGN T)\n(T (BOX (DIM 1 1)\n(CINFO 1 1 "
                            "L)\n(T abc))))\n))"};
    uint32_t seed = 4711;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 500; ++round) {
        std::string text = round % 2 ? "(ALIGN T)\n(T " : "(ALIGN L)\n(T ";
        for (int k = int(next() % 8); k > 0; --k)
            text += pieces[next() % std::size(pieces)];
        text += "))\n";
        Paragraph shortcut, general;
        // The paragraph is read twice because fitting edits it in place; two separate copies keep
        // one path from affecting the other.
        SdStringInput in1(text), in2(text);
        ASSERT_EQ(sd_readPar(shortcut, in1), 1) << text;
        ASSERT_EQ(sd_readPar(general, in2), 1) << text;
        sd_fitParagraph(shortcut);
        sd_fitColumns(general.run);
        // Both passes must use the same vector. The first collects the widest widths without
        // writing, and the second applies them; writing during the first would miss a wider box
        // later in the run. Here the run itself holds no box, so the vector stays empty.
        std::vector<CellInfo> shared;
        sd_alignBoxes(general, shared, false);
        sd_alignBoxes(general, shared, true);
        SdStringOutput a, b;
        sd_writePar(shortcut, a);
        sd_writePar(general, b);
        ASSERT_EQ(a.text(), b.text()) << text;
    }
}

} // namespace
