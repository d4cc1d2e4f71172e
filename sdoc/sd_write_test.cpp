#include "sdoc/sd_write.h"

#include <gtest/gtest.h>

#include <string>

#include "sdoc/sd_test_roundtrip.h"
#include "sdoc/sd_test_trees.h"

using namespace std::string_literals;

namespace {

// Builders for hand-made trees.
using sd_test::makeBox;
using sd_test::text;

TextRun* newRun(BufRef& ref) {
    return sd_create<TextRun>(ref);
}

void chars(TextRun* run, std::string_view s, int font) {
    for (unsigned char c : s)
        run->appendChar(c, font);
}

BufRef& cellSlot(Box& box, size_t i) {
    return box.cells.as<CellArray>()->slot(i);
}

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
        {1, 2, 2, "(T a (F 2)b)"}, // the blank does not trigger the change
        {3, 3, 3, "(T (F 3)a b)"}, // first character already in another font
        {1, 1, 1, "(T a b)"},
        {2, 1, 1, "(T (F 2)a (F 1)b)"},
        {0, 0, 0, "(T (F 0)a b)"}, // font 0 compares like any other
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
    EXPECT_EQ(written(ref, 1), "(T (F 2)a)"); // a position inside an element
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
    EXPECT_EQ(
        out.text(),
        "(BOX (BINFO 1)(DIM 1 3)\n(CINFO 5 1 L 5 1 L 5 1 L)\n(T )(T )(T (F 3)z)(T extra)(T more))");

    Box headless;
    SdStringOutput none;
    EXPECT_TRUE(sd_writeBox(headless, none));
    EXPECT_EQ(none.text(), "");
}

TEST(SdWrite, HugeDeclaredBoxesWriteOnlyTheCellsRead) {
    // 200 x 200 declares more cells than the format holds: the cells after
    // the last one read are not padded out with placeholders...
    Box huge = makeBox("(DIM 200 200)", 200, 200);
    chars(newRun(cellSlot(huge, 2)), "x", 1);
    cellSlot(huge, 2).as<TextRun>()->appendEnd();
    SdStringOutput out;
    EXPECT_TRUE(sd_writeBox(huge, out));
    EXPECT_EQ(out.text(), "(BOX (DIM 200 200)\n(T )(T )(T x))");

    // ...not even when T groups were kept (met before the DIM): they follow
    // the cells read.
    huge.extra = text("(T y)");
    SdStringOutput kept;
    EXPECT_TRUE(sd_writeBox(huge, kept));
    EXPECT_EQ(kept.text(), "(BOX (DIM 200 200)\n(T )(T )(T x)(T y))");

    // At the format's limit every declared cell is still written.
    Box full = makeBox("(DIM 1 32767)", 1, 32767);
    SdStringOutput all;
    EXPECT_TRUE(sd_writeBox(full, all));
    EXPECT_EQ(all.text().size(), std::string("(BOX (DIM 1 32767)\n").size() + 32767 * 4 + 1);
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
    EXPECT_EQ(written(ref),
              "(T a(BOX (DIM 1 1)\n\n(T (N (BLOCK (NPARS 1)\n(PAR \n(T deep))\n)\n)))(E L))");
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

// A rest of characters alone is written in one loop, any other through
// the writer's steps; both must write what the steps write for the same
// elements after a beginning that leaves `font` in force: the run written
// whole behind a character in that font, less what that character gives.
TEST(SdWrite, RestsAreWrittenAsTheWholeRunWritesThem) {
    unsigned seed = 99;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const std::string alphabet = "ab ()\\.1-";
    for (int round = 0; round < 2000; ++round) {
        const int font = round % 7 == 0 ? int(next() % 256) : 1 + int(next() % 3);
        BufRef rest, whole;
        TextRun* r = newRun(rest);
        TextRun* w = newRun(whole);
        w->appendChar('x', font);
        const int n = round % 5 == 0 ? int(next() % 200) : int(next() % 12);
        for (int i = 0; i < n; ++i) {
            const unsigned kind = next() % 40;
            const int f = round % 3 == 0 ? font : 1 + int(next() % 3);
            if (kind == 0 && round % 2) { // another element: the general path
                r->appendE('S');
                w->appendE('S');
            } else if (kind == 1 && round % 2) {
                r->appendS(2);
                w->appendS(2);
            } else {
                const unsigned char c = static_cast<unsigned char>(
                    kind == 2 ? 0xE9 : alphabet[next() % alphabet.size()]);
                r->appendChar(c, f);
                w->appendChar(c, f);
            }
        }
        if (round % 11 != 10) { // a damaged run may lack its end
            r->appendEnd();
            w->appendEnd();
        }
        const std::string prefix = "(T " + (font == 1 ? "" : "(F " + std::to_string(font) + ")") + "x";
        const std::string general = written(whole);
        ASSERT_EQ(general.compare(0, prefix.size(), prefix), 0) << general;
        SdStringOutput out;
        EXPECT_TRUE(sd_writeRunRest(rest, out, font));
        ASSERT_EQ(out.text(), general.substr(prefix.size())) << "round " << round;
    }
}

} // namespace

// ---- Round trips through the reader

#include "platform/tx_text.h"
#include "sdoc/sd_read.h"
#include "tests/e2e_support.h"

namespace {

// Reads the group that opens `text` ("(" and `tag` first) with `read`, and
// writes it back with `write`.
// `complete` tells whether the group was read to its closing parenthesis.
template <class Record, class Read, class Write>
std::string again(std::string_view text, const char* tag, Read read, Write write,
                  bool* complete = nullptr) {
    SdStringInput in(text);
    EXPECT_EQ(in.get(), '(');
    char got[SD_TAGLEN];
    sd_readTag(in, got, SD_TAGLEN);
    EXPECT_STREQ(got, tag);
    Record record;
    int done = read(record, in);
    if (complete) *complete = done == 1;
    SdStringOutput out;
    EXPECT_TRUE(write(record, out));
    return out.text();
}

std::string parAgain(std::string_view text, bool* complete) {
    return again<Paragraph>(
        text, "PAR", [](Paragraph& p, SdInput& in) { return sd_readPar(p, in); },
        [](const Paragraph& p, SdOutput& out) { return sd_writePar(p, out); }, complete);
}

std::string parAgain(std::string_view text) {
    bool complete = false;
    std::string written = parAgain(text, &complete);
    EXPECT_TRUE(complete) << text.substr(0, 80);
    return written;
}

std::string blockAgain(std::string_view text, bool* complete) {
    return again<Block>(
        text, "BLOCK", [](Block& b, SdInput& in) { return sd_readBlock(b, in); },
        [](const Block& b, SdOutput& out) { return sd_writeBlock(b, out); }, complete);
}

std::string blockAgain(std::string_view text) {
    bool complete = false;
    std::string written = blockAgain(text, &complete);
    EXPECT_TRUE(complete) << text.substr(0, 80);
    return written;
}

struct RoundTrip {
    std::string input;
    std::string written = {}; // empty: the input comes back unchanged
};

// Equality with the first difference shown briefly, escaped.
testing::AssertionResult sameText(const std::string& got, const std::string& want) {
    if (got == want) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    auto show = [at](const std::string& s) {
        std::string out;
        for (size_t i = at > 20 ? at - 20 : 0; i < s.size() && i < at + 40; ++i) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 32 && c < 127)
                out += char(c);
            else
                out += "\\x" + std::to_string(c);
        }
        return out;
    };
    return testing::AssertionFailure()
           << "differ at byte " << at << " of " << got.size() << "/" << want.size() << ": got ["
           << show(got) << "] want [" << show(want) << "]";
}

void expectRoundTrips(const std::vector<RoundTrip>& cases, std::string (*trip)(std::string_view)) {
    for (const RoundTrip& c : cases) {
        const std::string& expected = c.written.empty() ? c.input : c.written;
        std::string first = trip(c.input);
        EXPECT_TRUE(sameText(first, expected)) << "input: " << c.input.substr(0, 80);
        EXPECT_TRUE(sameText(trip(first), first))
            << "second round, input: " << c.input.substr(0, 80);
    }
}

// Paragraphs as the writer writes them come back byte for byte.
TEST(SdRoundTrip, WrittenParagraphsComeBackUnchanged) {
    std::vector<RoundTrip> cases = {
        {"(PAR (CSIZE NORMAL)(LFT 0 in)(RGT 0 in)(INDENT 0 in)(ALIGN T)(SPACE 3)\n(T Plain "
         "text.))\n"},
        {"(PAR (ALIGN L)\n(T a(F 3)bold (F 1)\\(x\\) b\\\\s(F 0)z(F 255)y))\n"},
        {"(PAR \n(T (S -5)(S 127)(S 0)\\H\\h\\c(E L)\nx(E S)\n(MCELL 0 2)(MCELL L -1)(E H)))\n"},
        {"(PAR \n(T see (XREF a \\) b (deep (er)))(Q )x)\n (TAIL 1) t)\n"},
        {"(PAR (X \\( y)(Y \"q\" \n z)\n(T a))\n"}, // escapes and line feeds inside retained groups
        {"(PAR \n(T a(N (BLOCK (NPARS 2)\n(PAR (ALIGN L)\n(T note))\n(PAR \n(T two(E "
         "L)))\n)\n)b))\n"},
        {"(PAR \n(T (BOX (BINFO 1)(DIM 2 2)\n(CINFO 5 1 L -5 1 T)(RINFO 1 0 0 0 1 0 0 0)(BLINE 1)\n"
         "(T a)(T (MCELL 0 2)b)(T c(BOX (DIM 1 1)\n(CINFO 2 1 L)\n(T in(N (BLOCK (NPARS 1)\n"
         "(PAR \n(T n))\n)\n)))d)(T ))))\n"},
        {"(PAR (ALIGN L))\n"}, // no run at all
        {"(PAR )\n"},
    };
    expectRoundTrips(cases, parAgain);
}

// What reading and writing normalise, once; the second round is the identity.
TEST(SdRoundTrip, NormalisationsHappenOnce) {
    std::vector<RoundTrip> cases = {
        {"(PAR \n(T a\tb\nc))", "(PAR \n(T a b c))\n"}, // white space becomes blanks
        {"(PAR \n(T \\q\\ \\'))", "(PAR \n(T q '))\n"}, // escape pairs lose the backslash
        {"(PAR \n(T (F 1)a(F 2) (F 2)b(F 7)(F 2)c))", "(PAR \n(T a (F 2)bc))\n"},
        {"(PAR \n(T (F 2) a))", "(PAR \n(T  (F 2)a))\n"}, // the blank keeps the font in force
        {"(PAR (CSIZE NORMAL)\n(LFT 0 in)\n\n(T x)\n(Z 1)\n)",
         "(PAR (CSIZE NORMAL)(LFT 0 in)\n(T x)\n(Z 1))\n"},
        {"(PAR (CSIZE\tNORMAL)(T x))", "(PAR (CSIZE NORMAL)\n(T x))\n"}, // tab after a tag
        {"(PAR (ALIGN L)(T ))", "(PAR (ALIGN L))\n"}, // an empty run loses its T group
        {"(PAR (ALIGN L)(T )(X 1))", "(PAR (ALIGN L)\n(T )\n(X 1))\n"}, // unless a tail follows it
        {"(PAR (T )(T a))", "(PAR \n(T )\n(T a))\n"},
        {"(PAR (ALIGN L)(T x)(T y))",
         "(PAR (ALIGN L)\n(T x)\n(T y))\n"}, // a second run is kept after the first
        {"(PAR \n(T (E L)x(E L)\n\ny(E L)))", "(PAR \n(T (E L)\nx(E L)\n y(E L)))\n"},
        {"(PAR \n(T (S)(S x)(S 300)))", "(PAR \n(T (S 0)(S 0)(S 44)))\n"},
        {"(PAR \n(T (BOX (DIM  1   1 )\n\n(CINFO 3 1 L)\n(T x)\n)))",
         "(PAR \n(T (BOX (DIM 1 1)\n(CINFO 3 1 L)\n(T x))))\n"},
        {"(PAR \n(T (BOX (DIM 1 2)\n(T a))))", "(PAR \n(T (BOX (DIM 1 2)\n\n(T a)(T ))))\n"},
        // A cell met before a huge DIM: a few bytes stay a few bytes.
        // It stays before the DIM: after it, it would read back as a cell.
        {"(PAR \n(T (BOX (T a)(DIM 30000 30000)(T b))))",
         "(PAR \n(T (BOX (T a)(DIM 30000 30000)\n\n(T b))))\n"},
    };
    expectRoundTrips(cases, parAgain);
}

// Bytes that could be taken for elements, and groups beyond the counts, are
// kept as they were.
TEST(SdRoundTrip, NothingIsLost) {
    using namespace std::string_literals;
    std::string tag40(40, 'A');
    std::string tag31(31, 'B');
    std::vector<RoundTrip> cases = {
        {"(PAR \n(T a\x01\x02\x03\x04\x05\x06\x07\x08z))\n"s},
        {"(PAR \n(T a\0b))\n"s},
        {"(PAR \n(T \\\x01\\\x09\\\x0a\\\0))\n"s},
        {"(PAR (X \x01\0)\n(T \x0b\x0c\x7f\xff)\n \x02)\n"s},
        {"(PAR \n(T (BOX (DIM 1 1)\n\n(T a)(T extra)(T (F 2)more))))\n"},
        {"(PAR \n(T \\(\\)\\\\))\n"},
        {"(PAR \n(T (" + tag31 + " x)))\n"},
        {"(PAR \n(T (" + tag40 + " x)))",
         "(PAR \n(T (" + std::string(31, 'A') + " AAAAAAAAA x)))\n"},
    };
    expectRoundTrips(cases, parAgain);
}

TEST(SdRoundTrip, Blocks) {
    std::vector<RoundTrip> cases = {
        {"(BLOCK (NPARS 2)\n(PAR (ALIGN L)\n(T one))\n(PAR \n(T two))\n)\n"},
        {"(BLOCK (NPARS 2)\n(PAR \n(T one))\n)\n"}, // the second record stays empty
        {"(BLOCK (NPARS 1)\n(PAR \n(T one))\n(PAR \n(T two))\n)\n"}, // beyond the count: kept
        {"(BLOCK (NPARS 0)\n(PAR \n(T one))\n)\n"},
        // Other groups and text between groups are kept after the paragraphs;
        // line feeds there are the writer's own.
        {"(BLOCK (X 1)(NPARS 1)junk\n(PAR \n(T a)))",
         "(BLOCK (NPARS 1)\n(PAR \n(T a))\n(X 1)junk)\n"},
        {"(BLOCK (NPARS 2)\n(PAR \n(T one))\n(X \\) (Y 1)) \\(z)\n"},
        {"(BLOCK (NPARS 1)(PAR (T a))(X 1)(PAR (T b))(Y 2))",
         "(BLOCK (NPARS 1)\n(PAR \n(T a))\n(PAR (T b))\n(X 1)(Y 2))\n"},
        {"(BLOCK (X 1))", "(BLOCK (NPARS 0)\n(X 1))\n"},
        // A paragraph before the count is kept after the counted ones; the
        // count then names only the records filled, so it stays kept.
        {"(BLOCK (PAR \n(T early))(NPARS 2)(PAR \n(T one)))",
         "(BLOCK (NPARS 1)\n(PAR \n(T one))\n(PAR \n(T early))\n)\n"},
    };
    expectRoundTrips(cases, blockAgain);
    EXPECT_EQ(blockAgain("(BLOCK (NPARS 0))"), ""); // an empty block is not written at all
}

// Whatever a note holds besides its first BLOCK group (a second block, other
// groups, text) is kept verbatim and written after that block, inside the
// note; line feeds there are the writer's own and are not kept.
TEST(SdRoundTrip, NotesKeepEverythingTheyHold) {
    const std::string one = "(BLOCK (NPARS 1)\n(PAR \n(T one))\n)\n";
    const std::string two = "(BLOCK (NPARS 1)\n(PAR \n(T two))\n)";
    std::vector<RoundTrip> cases = {
        {"(PAR \n(T a(N " + one + two + ")b))\n"},
        {"(PAR \n(T (N " + one + "\n" + two + "\n)))", "(PAR \n(T (N " + one + two + ")))\n"},
        {"(PAR \n(T (N junk (X 1)(BLOCK (NPARS 1)\n(PAR \n(T n))\n)(Z \\) 3) \\( z)))",
         "(PAR \n(T (N (BLOCK (NPARS 1)\n(PAR \n(T n))\n)\njunk (X 1)(Z \\) 3) \\( z)))\n"},
        {"(PAR \n(T (N (X 1))))\n"},                     // no block at all
        {"(PAR \n(T (N (BLOCK (NPARS 0))" + two + ")))", // an empty first block holds its place
         "(PAR \n(T (N (BLOCK (NPARS 0)\n)\n" + two + ")))\n"},
        {"(PAR \n(T (N (BLOCK (NPARS 0)))))", "(PAR \n(T (N )))\n"}, // alone it is not written
        {"(PAR \n(T (N (BLOCK (NPARS 1)(Y 2)(PAR (T n))z))))",
         "(PAR \n(T (N (BLOCK (NPARS 1)\n(PAR \n(T n))\n(Y 2)z)\n)))\n"},
        {"(PAR \n(T (BOX (DIM 1 1)\n\n(T (N " + one + "(N " + one + two + "))))))\n"},
    };
    expectRoundTrips(cases, parAgain);
}

// Boxes nested in cells far deeper than the reader nests them, and a
// paragraph of a megabyte, come back whole.
TEST(SdRoundTrip, DeepAndLarge) {
    std::string deep = "(PAR \n(T ";
    for (int i = 0; i < 3 * SD_MAXNEST; ++i)
        deep += "x(BOX (DIM 1 1)\n\n(T ";
    deep += "core";
    for (int i = 0; i < 3 * SD_MAXNEST; ++i)
        deep += "))";
    deep += "))\n";
    std::string large = "(PAR \n(T ";
    for (int i = 0; i < 100000; ++i)
        large += "ab\\(c(F 2)d(F 1)";
    large += "e))\n";
    expectRoundTrips({{deep}, {large}}, parAgain);
}

// Written to a file, every line end takes the file's form, the line feeds
// inside retained groups included, and reads back as the same paragraph.
TEST(SdRoundTrip, LineEndsAreTheFilesOwn) {
    std::string text = "(PAR (X 1\n2)\n(T a(E L)\nb)\n(Y ))\n";
    ASSERT_EQ(parAgain(text), text);
    SdStringInput in(text.substr(5)); // after "(PAR "
    Paragraph par;
    sd_readPar(par, in);
    e2e::ScratchDir dir;
    for (LineEnd ends : {LineEnd::LF, LineEnd::CRLF}) {
        TextOutput file;
        ASSERT_TRUE(file.create(dir.file("out.qmk"), ends));
        SdTextOutput out(file);
        EXPECT_TRUE(sd_writePar(par, out));
        // The output holds what it was given until it hands it on.
        EXPECT_TRUE(out.flush());
        EXPECT_TRUE(file.close());
        std::string expected = text;
        if (ends == LineEnd::CRLF)
            for (size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2)
                expected.insert(at, "\r");
        EXPECT_EQ(dir.read("out.qmk"), expected);
    }
}

// Whatever the bytes of a paragraph that ends, what the writer wrote once
// reads back and writes the same: the second round trip is the identity. (A
// paragraph cut off by the end of input has unclosed groups in its retained
// text; written back, they cannot nest as they did.)
TEST(SdRoundTrip, SecondRoundIsTheIdentityOnAnyInput) {
    using namespace std::string_literals;
    const std::string pieces[] = {
        "(T ",
        "(F 2)",
        "(F x)",
        "(S -3)",
        "(S)",
        "(E L)",
        "(E ",
        "(BOX ",
        "(DIM 1 2)",
        "(DIM 2",
        "(N ",
        "(BLOCK ",
        "(NPARS 1)",
        "(NPARS 0)",
        "(PAR ",
        "(MCELL 0 2)",
        "(CINFO 3 1 L)",
        "(XY ",
        "\\",
        "\\(",
        "\\)",
        "\\c",
        "\\h",
        "\\H",
        "\\",
        "(",
        ")",
        ")",
        ")",
        " ",
        "\n",
        "\t",
        "\r",
        "a",
        "B",
        "\x01",
        "\0"s,
        "\x08",
        "\xff",
        "\x0b",
        "\\\x01",
        "\\\0"s,
        "(BOX (DIM 1 1)\n",
        "(N (BLOCK (NPARS 1)\n(PAR ",
        "(E L)\n",
        "(T )",
        "(BOX (DIM 2 1)(T a)",
        "(" + std::string(31, 'L'),
        "(" + std::string(40, 'M'),
        "(" + std::string(30, 'P') + "\\",
        "(BLOCK (NPARS 0))",
        "(N (X 1)",
        "(BLOCK (NPARS 2)\n",
    };
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int completed = 0;
    for (int round = 0; round < 20000; ++round) {
        bool asBlock = round % 2 == 1;
        std::string input = asBlock ? "(BLOCK " : "(PAR ";
        int n = int(next() >> 16) % 80;
        for (int k = 0; k < n; ++k)
            input += pieces[(next() >> 16) % std::size(pieces)];
        input += std::string(size_t(next() >> 16) % 12, ')');
        bool complete = false;
        std::string first = asBlock ? blockAgain(input, &complete) : parAgain(input, &complete);
        if (!complete) continue;
        ++completed;
        if (asBlock && first.empty()) continue; // nothing to read again
        std::string second = asBlock ? blockAgain(first) : parAgain(first);
        ASSERT_TRUE(sameText(second, first))
            << "round " << round << "\ninput [" << input << "]\nfirst [" << first << "]\nsecond ["
            << second << "]";
    }
}

} // namespace

// Whatever the readers accept, cut off or damaged, is written so that it
// reads back as the same tree: the written text, read and written again,
// gives the same bytes, and the reader takes all of it.
TEST(SdFixedPoint, DamagedGroupsAreWrittenSoThatTheyReadBackTheSame) {
    using sd_test::Level;
    using namespace std::string_literals;
    const struct {
        Level level;
        std::string content; // what follows the group's tag
        std::string written; // the first writing
    } cases[] = {
        // Cut off by the end of the input: every open group is closed, and
        // a backslash without its byte is dropped rather than escape the
        // closing parenthesis.
        {Level::PAR, "\n(T (", "(PAR \n(T ( )))\n"},
        {Level::PAR, "(A (b \\", "(PAR (A (b )))\n"},
        {Level::PAR, "\\", "(PAR )\n"},
        {Level::RUN, "x (G (h (i", "(T x (G (h (i))))"},
        {Level::BOX, "(DIM 1 1)(CINFO 3 (", "(BOX (DIM 1 1)\n(CINFO 3 ())\n(T ))"},
        {Level::BLOCK, "(NPARS 1)(PAR (T a", "(BLOCK (NPARS 1)\n(PAR \n(T a))\n)\n"},
        // Only the first DIM sizes a box; one after a cell stays in the head.
        {Level::RUN, "A table (BOX (DIM 1 2)(T (()( ()(())))(DIM)) ) follows.",
         "(T A table (BOX (DIM 1 2)\n(DIM )\n(T (( )( ()(())))(T )) )"},
        // A cell before the DIM goes before the head, where it has no room
        // either; after the head it would read back as a cell.
        {Level::BOX, "(T\t\n)(DIM\t11111 4", "(BOX (T \n)(DIM 11111 4)\n\n)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        std::string once = sd_test::writtenFrom(c.level, c.content);
        EXPECT_TRUE(sameText(once, c.written));
        std::string rest;
        EXPECT_TRUE(sameText(sd_test::rewritten(c.level, once, &rest), once));
        bool lineEnd = c.level == Level::PAR || c.level == Level::BLOCK;
        EXPECT_EQ(rest, lineEnd ? "\n" : "");
    }
}
