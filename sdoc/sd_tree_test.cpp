/*
 * Exercises the document tree from its byte buffers upwards: editing, growth and NUL handling in
 * Buffer, reference counts in BufRef, record slots in the fixed arrays, then whole runs read back
 * through the accessors. A shared Sample builds one run with an element of each kind, and both the
 * accessor walk and the ownership test start from it. The memory tests end their process on
 * purpose, so they run as death tests. The last test compares the cached reader SdRunBytes with
 * the plain accessors on generated runs, damaged ones included.
 */
#include "sdoc/sd_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pl_memory.h"
#include "tests/e2e_support.h"

namespace {

// Copies the whole content, so a comparison also sees bytes after an embedded NUL, which text()
// would hide.
std::string bytes(const Buffer& b) {
    return std::string(b.content());
}

TEST(Buffer, InsertAndRemoveClampTheirPositions) {
    struct Case {
        const char* start;
        int op; // 0 insert, 1 remove
        size_t pos;
        const char* text; // inserted text
        size_t n;         // removed count
        const char* want;
    } cases[] = {
        {"abc", 0, 1, "XY", 0, "aXYbc"}, {"abc", 0, 3, "X", 0, "abcX"},
        {"abc", 0, 99, "X", 0, "abcX"},  {"", 0, 5, "X", 0, "X"},
        {"abcdef", 1, 2, "", 2, "abef"}, {"abcdef", 1, 4, "", 99, "abcd"},
        {"abc", 1, 9, "", 1, "abc"},     {"abc", 1, 1, "", 0, "abc"},
    };
    // Each case starts from a fresh buffer. Removing 99 bytes at 4 from "abcdef" stops at the end
    // and leaves "abcd", while removing at 9 from "abc" finds nothing to take.
    for (const Case& c : cases) {
        BufRef ref;
        Buffer* b = sd_create<Buffer>(ref);
        b->append(std::string_view(c.start));
        if (c.op == 0)
            b->insert(c.pos, c.text, std::strlen(c.text));
        else
            b->remove(c.pos, c.n);
        EXPECT_EQ(bytes(*b), c.want) << c.start << " op " << c.op << " at " << c.pos;
        // Reads the byte just past the content: the terminator has to follow every edit, since
        // text() is used as a C string.
        EXPECT_EQ(b->text()[b->length()], '\0');
    }
}

// The source of the insert lies inside the buffer being changed, so the bytes must survive both
// the reallocation and the shift to the right.
TEST(Buffer, InsertsItsOwnBytesWhileGrowing) {
    BufRef ref;
    Buffer* b = sd_create<Buffer>(ref);
    b->append(std::string_view("abcd"));
    // Capacity now equals the length of 4, so inserting 3 bytes needs 7 and cannot be done in the
    // present storage.
    b->grow(4);
    b->insert(0, b->data() + 1, 3);
    EXPECT_EQ(bytes(*b), "bcdabcd");
}

TEST(Buffer, HoldsAMegabyteAndKeepsItsTextTerminated) {
    BufRef ref;
    Buffer* b = sd_create<Buffer>(ref);
    const size_t n = 1 << 20;
    // Counts changes of capacity, each of which stands for a reallocation.
    size_t reallocations = 0;
    size_t lastCapacity = 0;
    for (size_t i = 0; i < n; ++i) {
        b->append(int('a' + i % 26));
        if (b->capacity() != lastCapacity) {
            ++reallocations;
            lastCapacity = b->capacity();
        }
    }
    ASSERT_EQ(b->length(), n);
    EXPECT_LT(reallocations, 40u); // geometric, not in fixed steps
    // With n = 1048576 the last index leaves 21 when divided by 26, so the last byte is 'v'.
    EXPECT_EQ(b->at(n - 1), 'a' + (n - 1) % 26);
    EXPECT_EQ(b->at(n), 0);
    EXPECT_EQ(std::strlen(b->text()), n);
    // Growing to less than the length cuts the content: only the first 10 bytes stay.
    b->grow(10);
    EXPECT_EQ(bytes(*b), "abcdefghij");
}

TEST(Buffer, TextKeepsEmbeddedNulsInContent) {
    BufRef ref;
    Buffer* b = sd_create<Buffer>(ref);
    EXPECT_FALSE(b->hasStorage());
    EXPECT_STREQ(b->text(), "");
    // Storage and length are separate: after this the buffer counts as present but empty, which is
    // how retained text that was read but empty differs from none.
    b->terminate();
    EXPECT_TRUE(b->hasStorage());
    EXPECT_EQ(b->length(), 0u);
    // The explicit length of 3 is needed, as a view made from the literal alone would stop at the
    // NUL.
    b->append(std::string_view("a\0b", 3));
    EXPECT_EQ(sd_text(ref), std::string_view("a\0b", 3));
    EXPECT_STREQ(b->text(), "a");
}

TEST(Buffer, FixedArraysRefuseByteOperations) {
    BufRef cellsRef, parsRef;
    CellArray* cells = sd_create<CellArray>(cellsRef);
    ParArray* pars = sd_create<ParArray>(parsRef);
    EXPECT_FALSE(cells->hasStorage());
    cells->attach(4);
    pars->attach(2);
    // Byte operations leave the length at 0, and hasStorage() is true here because of attach, not
    // because any bytes were stored.
    for (Buffer* b : {static_cast<Buffer*>(cells), static_cast<Buffer*>(pars)}) {
        b->append('x');
        b->insert(0, "ab", 2);
        b->grow(100);
        EXPECT_EQ(b->length(), 0u);
        EXPECT_TRUE(b->hasStorage());
    }
    EXPECT_EQ(cells->slots(), 4u);
    EXPECT_EQ(cells->filled(), 0u);
    // Filling slot 1 resizes the records to two, so filled() gives 2 although slot 0 still holds
    // an empty reference.
    sd_create<TextRun>(cells->slot(1))->appendEnd();
    EXPECT_EQ(cells->filled(), 2u);
    // Merely asking for the writable record creates it, so reading code should use par() or
    // cell(), which never add records.
    pars->slot(0);
    EXPECT_EQ(pars->filled(), 1u);
    // Index 3 is declared but not filled and 400 is outside the array; both read as an empty
    // reference.
    EXPECT_FALSE(cells->cell(3));
    EXPECT_FALSE(cells->cell(400));
    EXPECT_FALSE(pars->par(1).head);
}

TEST(BufRef, CountsCopiesAndFreesOnLastRelease) {
    BufRef a;
    sd_create<Buffer>(a)->append('x');
    BufRef b = a;
    BufRef c;
    c.copy(b);
    EXPECT_EQ(a->refs(), 3);
    a.release();
    EXPECT_FALSE(a);
    EXPECT_EQ(b->refs(), 2);
    // The move drops c's own reference and takes over b's without counting, so two references
    // become one.
    c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(c->refs(), 1);
    // Copying onto itself must not release first: this is the only reference, and the buffer would
    // be destroyed before it was counted again.
    c.copy(c);
    EXPECT_EQ(c->refs(), 1);
    EXPECT_EQ(sd_text(c), "x");
}

// A run of every element kind: a(1) S5 b(3) E'S' MCELL('L',2) \H \h \c BOX N group S-3 END
struct Sample {
    BufRef run;
    // Extra references to what the run holds, so that tests can compare identities and watch the
    // counts once the run is gone.
    BufRef boxHead, cellRun, pars, group;
    Sample() {
        TextRun* r = sd_create<TextRun>(run);
        r->appendChar('a', 1);
        r->appendS(5);
        r->appendChar('b', 3);
        r->appendE('S');
        r->appendMcell('L', 2);
        r->appendMark(TX_UH);
        r->appendMark(TX_LH);
        r->appendMark(TX_C);
        // The box is a local: appendBox stores a record sharing its buffers, and after the
        // constructor only that record and the references kept above hold them.
        Box box;
        sd_create<Buffer>(box.head)->append(std::string_view("(DIM 1 1)\n"));
        sd_create<CellArray>(box.cells)->attach(1);
        box.ncells = box.ncols = 1;
        sd_create<TextRun>(box.cells.as<CellArray>()->slot(0))->appendEnd();
        boxHead = box.head;
        cellRun = sd_cell(box, 0);
        EXPECT_EQ(r->boxCount(), 0u);
        r->appendBox(box);
        EXPECT_EQ(r->boxCount(), 1u);
        Block block;
        sd_create<ParArray>(block.pars)->attach(1);
        block.npars = 1;
        pars = block.pars;
        r->appendBlock(block);
        sd_create<Buffer>(group)->append(std::string_view("(X 1)"));
        r->appendGroup(group);
        r->appendS(-3);
        r->appendEnd();
    }
};

TEST(RunAccessors, WalkEveryElementKind) {
    Sample s;
    // The expected readings, in run order. A character followed by a shift has the effective
    // character ' ', while a shift takes character and font from the character after it: 'b' and 3
    // for the first. With no character to find, the font is 1.
    struct Step {
        int type, ch, font, eff;
    } want[] = {
        {TX_CHAR, 'a', 1, ' '}, {TX_S, 5, 3, 'b'},    {TX_CHAR, 'b', 3, 'b'}, {TX_E, 'S', 1, 0},
        {TX_MCELL, 'L', 1, 0},  {TX_UH, -1, 1, 0},    {TX_LH, -1, 1, 0},      {TX_C, -1, 1, 0},
        {TX_BOX, -1, 1, 0},     {TX_BLOCK, -1, 1, 0}, {TX_GROUP, -1, 1, 0},   {TX_S, -3, 1, 0},
    };
    size_t pos = 0;
    for (const Step& w : want) {
        ASSERT_EQ(sd_type(s.run, pos), w.type) << "at " << pos;
        // A negative ch in the table skips this check.
        if (w.ch >= 0) {
            EXPECT_EQ(sd_char(s.run, pos), w.ch) << "at " << pos;
        }
        EXPECT_EQ(sd_font(s.run, pos), w.font) << "at " << pos;
        EXPECT_EQ(sd_effChar(s.run, pos), w.eff) << "at " << pos;
        switch (w.type) {
        case TX_E:
            EXPECT_EQ(sd_eAt(s.run, pos), 'S');
            break;
        case TX_MCELL:
            EXPECT_EQ(sd_mcellAt(s.run, pos).ch, 'L');
            EXPECT_EQ(sd_mcellAt(s.run, pos).count, 2);
            break;
        case TX_BOX:
            EXPECT_EQ(sd_boxAt(s.run, pos).head.get(), s.boxHead.get());
            EXPECT_EQ(sd_boxAt(s.run, pos).ncols, 1);
            break;
        case TX_BLOCK:
            EXPECT_EQ(sd_blockAt(s.run, pos).pars.get(), s.pars.get());
            break;
        case TX_GROUP:
            EXPECT_EQ(sd_text(sd_groupAt(s.run, pos)), "(X 1)");
            break;
        }
        // Asking for a box at an element of another kind must give the empty record, not some box
        // of the run.
        EXPECT_FALSE(sd_boxAt(s.run, pos).head && w.type != TX_BOX);
        size_t next = sd_next(s.run, pos);
        // Fatal on failure, because a step that does not advance would make the rest of the walk
        // meaningless.
        ASSERT_GT(next, pos);
        pos = next;
    }
    EXPECT_EQ(sd_type(s.run, pos), TX_END);
    // sd_next stays put on TX_END, so a walk has to stop on the element type; waiting for the
    // position to pass the end would loop forever.
    EXPECT_EQ(sd_next(s.run, pos), pos);
    EXPECT_EQ(pos + 1, s.run->length());
}

TEST(RunAccessors, EmptyAndDamagedRunsReadAsEnded) {
    BufRef none;
    EXPECT_EQ(sd_type(none, 0), TX_END);
    EXPECT_EQ(sd_next(none, 7), 7u);
    EXPECT_EQ(sd_font(none, 0), 1);
    EXPECT_EQ(sd_effChar(none, 0), 0);
    BufRef empty;
    sd_create<TextRun>(empty)->appendEnd();
    EXPECT_EQ(sd_type(empty, 0), TX_END);
    EXPECT_EQ(sd_next(empty, 0), 0u);

    // A box element cut short, and one whose index names no box.
    BufRef run;
    TextRun* r = sd_create<TextRun>(run);
    r->append(TX_BOX);
    // One payload byte where four belong: the next position would be 5 but is limited to the
    // length, 2.
    r->append(7);
    EXPECT_EQ(sd_type(run, 0), TX_BOX);
    EXPECT_FALSE(sd_boxAt(run, 0).head);
    EXPECT_EQ(sd_next(run, 0), 2u);
    EXPECT_EQ(sd_type(run, 2), TX_END);
    // Completes the four payload bytes as 7, 0, 0, 0. The index is nonzero in either byte order,
    // and the run has no boxes, so the lookup finds nothing.
    r->append("\0\0\0", 3);
    EXPECT_FALSE(sd_boxAt(run, 0).head);
    EXPECT_FALSE(sd_groupAt(run, 0));
    EXPECT_EQ(sd_char(run, 999), 0);
}

TEST(RunAccessors, ShiftRulesAtTheEndOfTheRun) {
    BufRef run;
    TextRun* r = sd_create<TextRun>(run);
    r->appendChar('x', 4);
    r->appendS(2);
    r->appendS(3);
    r->appendEnd();
    // The characters and shifts take two bytes each, so position 2 is the first shift and 4 the
    // second.
    EXPECT_EQ(sd_font(run, 2), 1); // shifts up to the end: no character follows
    EXPECT_EQ(sd_effChar(run, 0), ' ');
    EXPECT_EQ(sd_char(run, 0), 'x');
    EXPECT_EQ(sd_font(run, 0), 4);
    EXPECT_EQ(sd_effChar(run, 2), 0);
}

TEST(Ownership, ReleasingAParagraphReleasesEverythingItReaches) {
    Sample s;
    Paragraph par;
    par.run = s.run;
    sd_create<Buffer>(par.head)->terminate();
    // Leaves par.run as the only owner of the run.
    s.run.release();
    BufRef box = s.boxHead, cell = s.cellRun, pars = s.pars, group = s.group;
    // Three holders: the sample, the local copy and the box record inside the run.
    EXPECT_EQ(box->refs(), 3);
    // Dropping the run destroys its side tables and with them the box, its cell array and the
    // cell's run, the block and the group, so each count falls by exactly one.
    par = Paragraph();
    EXPECT_EQ(s.boxHead->refs(), 2);
    EXPECT_EQ(s.cellRun->refs(), 2);
    EXPECT_EQ(s.pars->refs(), 2);
    EXPECT_EQ(s.group->refs(), 2);
}

TEST(Ownership, SecondAttachKeepsTheCellsThatFit) {
    BufRef ref, cell;
    CellArray* cells = sd_create<CellArray>(ref);
    cells->attach(3);
    sd_create<TextRun>(cells->slot(2))->appendEnd();
    cell = cells->cell(2);
    cells->attach(5);
    EXPECT_EQ(cells->cell(2).get(), cell.get());
    // Shrinking to two slots releases record 2, which leaves the local `cell` as its only holder.
    cells->attach(2);
    EXPECT_FALSE(cells->cell(2));
    EXPECT_EQ(cell->refs(), 1);
}

// The report goes to the program's own fatal path, which prints it.
TEST(Memory, ExhaustionIsReportedThroughTheProgram) {
    e2e::ScratchDir dir; // of its own: suites of other checkouts may run at the same time
    std::string path = dir.file("out.txt");
    // The statement runs in a child process, so the redirected stdout and the handler do not touch
    // this one. The output travels through a file because the death test itself matches only
    // stderr.
    EXPECT_EXIT(
        {
            if (!std::freopen(path.c_str(), "w", stdout)) std::_Exit(3);
            pl_setOutOfMemoryHandler([](const char* report) {
                std::fputs("handled: ", stdout);
                std::fputs(report, stdout);
                // _Exit does not flush stdio buffers, so without this the file could stay empty.
                std::fflush(stdout);
                std::_Exit(7);
            });
            BufRef ref;
            sd_create<Buffer>(ref)->grow(size_t(1) << 40);
        },
        testing::ExitedWithCode(7), "");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "handled: Out of memory error!\a\n");
}

// The child points stdout at stderr first, so the report is seen by the pattern whichever of the
// two it is printed to.
TEST(Memory, WithoutAHandlerTheReportIsPrintedAndTheProcessAborts) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            pl_setOutOfMemoryHandler(nullptr);
            BufRef ref;
            sd_create<Buffer>(ref)->grow(size_t(1) << 40);
        },
        testing::KilledBySignal(SIGABRT), "Out of memory error!");
}

} // namespace

namespace {

// Every position of a run (and a few past its end) read through SdRunBytes
// and through the accessors it stands for.
void expectSameReading(const BufRef& run, const std::string& what) {
    SdRunBytes bytes(run);
    // An empty reference has no buffer to ask for its length, so it counts as 0 and only positions
    // past the end are read.
    const size_t n = run.get() ? run->length() : 0;
    for (size_t pos = 0; pos < n + 4; ++pos) {
        ASSERT_EQ(bytes.effChar(pos), sd_effChar(run, pos)) << what << " at " << pos;
        ASSERT_EQ(bytes.font(pos), sd_font(run, pos)) << what << " at " << pos;
    }
}

} // namespace

TEST(RunAccessors, RunBytesReadAsTheAccessors) {
    Sample s;
    expectSameReading(s.run, "sample");
    BufRef none;
    expectSameReading(none, "no run");
    // Runs of characters, shifts and other codes, whole and cut anywhere
    // (a damaged run may end in the middle of an element).
    unsigned seed = 7;
    // The comma makes this advance the seed and then return 15 of its upper bits, 0 to 32767. The
    // fixed start repeats the same runs each time, so a failing round can be reproduced.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 400; ++round) {
        BufRef run;
        TextRun* r = sd_create<TextRun>(run);
        const int elements = int(next() % 40);
        for (int i = 0; i < elements; ++i) {
            switch (next() % 6) {
            case 0:
                r->appendS(int(next() % 9) - 4);
                break;
            case 1:
                r->appendE('S');
                break;
            case 2:
                r->appendMark(TX_C);
                break;
            case 3:
                r->append(int(next() % 256)); // any byte, a code or not
                break;
            default:
                // Gives 11 to 255, so the byte is never an element code. Two of the six choices
                // land here, which keeps characters the most frequent element.
                r->appendChar(int(SD_MAXCODE + 1 + next() % (255 - SD_MAXCODE)), int(next() % 4));
            }
        }
        // About half the runs have no TX_END, so their end must be recognised by length alone.
        if (next() % 2) r->appendEnd();
        expectSameReading(run, "round " + std::to_string(round));
    }
}
