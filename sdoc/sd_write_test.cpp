#include "sdoc/sd_write.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// Builders for hand-made trees.
BufRef text(std::string_view s) {
    BufRef ref;
    sd_create<Buffer>(ref)->append(s);
    ref->terminate();
    return ref;
}

TextRun* newRun(BufRef& ref) { return sd_create<TextRun>(ref); }

void chars(TextRun* run, std::string_view s, int font) {
    for (unsigned char c : s) run->appendChar(c, font);
}

Box makeBox(std::string_view head, int rows, int cols) {
    Box box;
    box.head = text(head);
    sd_create<CellArray>(box.cells)->attach(size_t(rows * cols));
    box.ncells = rows * cols;
    box.ncols = cols;
    return box;
}

BufRef& cellSlot(Box& box, size_t i) { return box.cells.as<CellArray>()->slot(i); }

Paragraph makePar(std::string_view head) {
    Paragraph par;
    par.head = text(head);
    return par;
}

std::string written(const BufRef& run, size_t limit = 0) {
    SdStringOutput out;
    EXPECT_TRUE(sd_writeRun(run, out, limit));
    return out.text();
}

TEST(SdWrite, FontChangesOnlyBeforeNonBlankCharacters) {
    struct Case {
        int fontA, fontBlank, fontB;
        const char* expected;
    } cases[] = {
        {1, 2, 2, "(T a (F 2)b)"},  // the blank does not trigger the change
        {3, 3, 3, "(T (F 3)a b)"},  // first character already in another font
        {1, 1, 1, "(T a b)"},
        {2, 1, 1, "(T (F 2)a (F 1)b)"},
        {0, 0, 0, "(T (F 0)a b)"},  // font 0 compares like any other
        {255, 1, 255, "(T (F 255)a b)"},
    };
    for (const Case& c : cases) {
        BufRef ref;
        TextRun* run = newRun(ref);
        run->appendChar('a', c.fontA);
        run->appendChar(' ', c.fontBlank);
        run->appendChar('b', c.fontB);
        run->appendEnd();
        EXPECT_EQ(written(ref), c.expected);
    }
}

TEST(SdWrite, ElementsOfARun) {
    BufRef ref;
    TextRun* run = newRun(ref);
    chars(run, "(a\\b)", 1);
    run->appendS(-3);
    run->appendS(127);
    run->appendMark(TX_UH);
    run->appendMark(TX_LH);
    run->appendMark(TX_C);
    run->appendMcell('L', 2);
    run->appendGroup(text("(XY \\) z)"));
    run->appendGroup(text(std::string_view("\x03\0", 2))); // a literal control byte and a NUL
    run->appendE('L');
    chars(run, "x", 1);
    run->appendE('S');
    run->appendEnd();
    EXPECT_EQ(written(ref), "(T \\(a\\\\b\\)(S -3)(S 127)\\H\\h\\c(MCELL L 2)(XY \\) z)"
                            "\x03\0(E L)\nx(E S))"s);
}

TEST(SdWrite, LimitWritesTheElementsBeforeIt) {
    BufRef ref;
    TextRun* run = newRun(ref);
    chars(run, "a", 2);
    run->appendS(4);
    size_t third = run->length();
    chars(run, "bc", 1);
    run->appendEnd();
    EXPECT_EQ(written(ref, third), "(T (F 2)a(S 4))");
    EXPECT_EQ(written(ref, 1), "(T (F 2)a)");   // a position inside an element
    EXPECT_EQ(written(ref, 0), "(T (F 2)a(S 4)(F 1)bc)");
    EXPECT_EQ(written(ref, 1000), "(T (F 2)a(S 4)(F 1)bc)");
    EXPECT_EQ(written(BufRef()), "(T )");
}

TEST(SdWrite, BoxesWriteEveryCellInOrder) {
    Box box = makeBox("(BINFO 1)(DIM 1 3)\n(CINFO 5 1 L 5 1 L 5 1 L)", 1, 3);
    chars(newRun(cellSlot(box, 0)), "x", 1);
    newRun(cellSlot(box, 0))->appendEnd(); // replaced: an empty first cell
    chars(newRun(cellSlot(box, 2)), "z", 3);
    cellSlot(box, 2).as<TextRun>()->appendEnd();
    // cell 1 was never read
    box.extra = text("(T extra)(T more)");
    SdStringOutput out;
    EXPECT_TRUE(sd_writeBox(box, out));
    EXPECT_EQ(out.text(),
              "(BOX (BINFO 1)(DIM 1 3)\n(CINFO 5 1 L 5 1 L 5 1 L)\n(T )(T )(T (F 3)z)(T extra)(T more))");

    Box headless;
    SdStringOutput none;
    EXPECT_TRUE(sd_writeBox(headless, none));
    EXPECT_EQ(none.text(), "");
}

TEST(SdWrite, ParagraphsAndBlocks) {
    Paragraph full = makePar("(CSIZE NORMAL)(ALIGN T)");
    chars(newRun(full.run), "hi", 1);
    full.run.as<TextRun>()->appendEnd();
    full.tail = text(" (X 1)");

    Paragraph emptyRun = makePar("(LFT 0 in)");
    newRun(emptyRun.run)->appendEnd();

    struct Case {
        const Paragraph* par;
        const char* expected;
    } cases[] = {
        {&full, "(PAR (CSIZE NORMAL)(ALIGN T)\n(T hi)\n (X 1))\n"},
        {&emptyRun, "(PAR (LFT 0 in))\n"}, // an empty run loses its T group
    };
    for (const Case& c : cases) {
        SdStringOutput out;
        EXPECT_TRUE(sd_writePar(*c.par, out));
        EXPECT_EQ(out.text(), c.expected);
    }

    Block block;
    ParArray* pars = sd_create<ParArray>(block.pars);
    pars->attach(3);
    block.npars = 3;
    pars->slot(0) = full;
    pars->slot(2) = emptyRun; // record 1 never filled
    SdStringOutput out;
    EXPECT_TRUE(sd_writeBlock(block, out));
    EXPECT_EQ(out.text(), "(BLOCK (NPARS 3)\n(PAR (CSIZE NORMAL)(ALIGN T)\n(T hi)\n (X 1))\n"
                          "(PAR (LFT 0 in))\n)\n");
}

TEST(SdWrite, BlocksWithoutCountedParagraphs) {
    Block empty;
    sd_create<ParArray>(empty.pars)->attach(0);
    SdStringOutput none;
    EXPECT_TRUE(sd_writeBlock(empty, none));
    EXPECT_EQ(none.text(), ""); // not even an empty group

    Block extraOnly = empty;
    extraOnly.extra = text("(PAR (T kept))\n");
    SdStringOutput out;
    EXPECT_TRUE(sd_writeBlock(extraOnly, out));
    EXPECT_EQ(out.text(), "(BLOCK (NPARS 0)\n(PAR (T kept))\n)\n");
}

// A note in a cell of a box in a note in a run: every level closes in order.
TEST(SdWrite, NestedBoxesAndNotes) {
    Paragraph inner = makePar("");
    chars(newRun(inner.run), "deep", 1);
    inner.run.as<TextRun>()->appendEnd();
    Block note;
    ParArray* pars = sd_create<ParArray>(note.pars);
    pars->attach(1);
    note.npars = 1;
    pars->slot(0) = inner;

    Box box = makeBox("(DIM 1 1)\n", 1, 1);
    TextRun* cell = newRun(cellSlot(box, 0));
    cell->appendBlock(note);
    cell->appendEnd();

    BufRef ref;
    TextRun* run = newRun(ref);
    chars(run, "a", 1);
    run->appendBox(box);
    run->appendE('L');
    run->appendEnd();
    EXPECT_EQ(written(ref), "(T a(BOX (DIM 1 1)\n\n(T (N (BLOCK (NPARS 1)\n(PAR \n(T deep))\n)\n)))(E L))");
}

// Whichever byte the output refuses, the writer reports the failure and
// writes nothing after it.
TEST(SdWrite, EveryFailedWriteIsReported) {
    Box box = makeBox("(DIM 1 2)\n", 1, 2);
    chars(newRun(cellSlot(box, 1)), "c", 2);
    cellSlot(box, 1).as<TextRun>()->appendEnd();
    Paragraph par = makePar("(ALIGN L)");
    TextRun* run = newRun(par.run);
    chars(run, "ab", 2);
    run->appendBox(box);
    run->appendE('L');
    run->appendEnd();
    par.tail = text("t");

    SdStringOutput whole;
    ASSERT_TRUE(sd_writePar(par, whole));
    size_t n = whole.text().size();
    for (size_t limit = 0; limit <= n; ++limit) {
        SdStringOutput out(limit);
        EXPECT_EQ(sd_writePar(par, out), limit == n) << limit;
        EXPECT_EQ(out.text(), whole.text().substr(0, limit));
    }
}

} // namespace
