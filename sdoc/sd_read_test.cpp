/*
 * Checks the readers of sd_read.h by feeding them short documents from strings and comparing what
 * they build with expected text. The dump helpers turn a tree into one line: dumpRun calls dumpBox
 * and dumpBlock for nested elements, and both lead back to dumpRun for cells and paragraphs. Tests
 * of single readers come first, then input that is cut off, deeply nested or damaged, then random
 * documents. The last test reads each random document twice, through a whole-string input and
 * through one that hands over single bytes, and requires equal results. Reader input starts after
 * the opening parenthesis and tag, so the contents here end in a parenthesis that looks unmatched.
 */
#include "sdoc/sd_read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "sdoc/sd_test_roundtrip.h"

namespace {

// Declared ahead because the dumps are mutually recursive: a run can hold a box or a note, whose
// cells and paragraphs hold runs again.
std::string dumpRun(const BufRef& run);

// The tree in a compact text form: characters as themselves (with "@font"
// when the font is not 1), other elements in brackets.
std::string dumpBox(const Box& box) {
    // The markers show which buffer a kept group went to: early text stands in angle brackets
    // before the head, cells follow single bars, and extra text follows "|+". A group filed in the
    // wrong buffer therefore changes the dump even when its bytes are right.
    std::string s = "[BOX ";
    if (box.early) (s += "<").append(sd_text(box.early)) += ">";
    (s += sd_text(box.head)) += "|";
    for (int i = 0; i < box.ncells; ++i)
        (s += i ? "|" : "") += dumpRun(sd_cell(box, size_t(i)));
    if (box.extra) (s += "|+").append(sd_text(box.extra));
    return s + "]";
}

// "{}" stands for a slot that was counted but never read: readPar creates a head even for an empty
// paragraph, so a missing head means that no PAR group reached the slot.
std::string dumpPar(const Paragraph& p) {
    if (!p.head) return "{}";
    std::string s = "{" + std::string(sd_text(p.head)) + "|" + dumpRun(p.run);
    // Tests for storage rather than length, so a tail that was given storage without need would
    // show up as an extra bar.
    if (p.tail.hasStorage()) s += "|" + std::string(sd_text(p.tail));
    return s + "}";
}

std::string dumpBlock(const Block& block) {
    // After the paragraphs, "+" marks PAR groups that found no slot, "&" other content of the
    // block, and "~" what stood around the block in its note.
    std::string s = "[N" + std::to_string(block.npars);
    for (int i = 0; i < block.npars; ++i)
        s += dumpPar(sd_par(block, size_t(i)));
    if (block.extra) s += "+" + std::string(sd_text(block.extra));
    if (block.other) s += "&" + std::string(sd_text(block.other));
    if (block.around) s += "~" + std::string(sd_text(block.around));
    return s + "]";
}

std::string dumpRun(const BufRef& run) {
    // A run never read gives "-", while one read and empty gives an empty string; the cell and
    // paragraph cases rely on the difference.
    if (!run) return "-";
    std::string s;
    // The walk has no length check and relies on the end element that readRun appends on every way
    // out, including the end of input.
    for (size_t pos = 0; sd_type(run, pos) != TX_END; pos = sd_next(run, pos)) {
        switch (sd_type(run, pos)) {
        case TX_CHAR:
            s += char(sd_char(run, pos));
            // The font belongs to each character, not to a span, so "(F 3)ab" dumps as "a@3b@3".
            if (sd_font(run, pos) != 1) s += "@" + std::to_string(sd_font(run, pos));
            break;
        case TX_S:
            s += "[S" + std::to_string(sd_char(run, pos)) + "]";
            break;
        case TX_UH:
            s += "[\\H]";
            break;
        case TX_LH:
            s += "[\\h]";
            break;
        case TX_C:
            s += "[\\c]";
            break;
        case TX_E:
            s += "[E" + std::string(1, char(sd_eAt(run, pos))) + "]";
            break;
        case TX_MCELL:
            s += "[M" + std::string(1, char(sd_mcellAt(run, pos).ch)) + " " +
                 std::to_string(sd_mcellAt(run, pos).count) + "]";
            break;
        case TX_GROUP:
            s += "[G" + std::string(sd_text(sd_groupAt(run, pos))) + "]";
            break;
        case TX_BOX:
            s += dumpBox(sd_boxAt(run, pos));
            break;
        case TX_BLOCK:
            s += dumpBlock(sd_blockAt(run, pos));
            break;
        }
    }
    return s;
}

// Drains the input, so it can only be the last check made on it. It shows exactly where a reader
// stopped.
std::string rest(SdStringInput& in) {
    std::string s;
    for (int c; (c = in.get()) != SD_EOF;)
        s += char(c);
    return s;
}

// With 31 bytes stored, one more byte is looked at: white space is consumed as the end of the tag,
// anything else is put back. So 40 x's leave 9 of them as content, while 31 x's and a blank leave
// only what follows the blank. An escape pair counts as one stored byte: 30 y's and an escaped
// parenthesis fill the buffer. The NUL case gives its length explicitly, as a plain literal would
// end at the NUL.
TEST(SdReadTag, CutsAtWhiteSpaceParenthesisOrThirtyOneBytes) {
    const std::string forty(40, 'x');
    struct Case {
        std::string input, tag, left;
    } cases[] = {
        {"PAR (T a)", "PAR", "(T a)"},
        {"CSIZE\tNORMAL)", "CSIZE", "NORMAL)"},
        {"T\nx", "T", "x"},
        {"T)", "T", ")"},
        {"", "", ""},
        {"a\\ b\\)c d", "a b)c", "d"},
        {"a\\)", "a)", ""},
        {"((X 1)", "((X", "1)"},
        {"ab\\", "ab", ""},
        {forty + " z", std::string(31, 'x'), std::string(9, 'x') + " z"},
        {std::string(31, 'x') + " z", std::string(31, 'x'), "z"},
        {std::string(31, 'x') + ")", std::string(31, 'x'), ")"},
        {std::string(31, 'x'), std::string(31, 'x'), ""},
        {std::string(30, 'y') + "\\)" + "q", std::string(30, 'y') + ")", "q"},
        {std::string("a\0b c", 5), "a", std::string("\0b c", 4)},
    };
    for (const Case& c : cases) {
        SdStringInput in(c.input);
        char tag[SD_TAGLEN];
        sd_readTag(in, tag, SD_TAGLEN);
        EXPECT_EQ(tag, c.tag) << c.input;
        EXPECT_EQ(rest(in), c.left) << c.input;
    }
}

// Values wrap to 16 bits: 32768 becomes -32768, and 65537 leaves 1. When no digit follows, the
// preset 99 must survive. A sign without a digit is still consumed, so "-)" leaves only the
// parenthesis.
TEST(SdReadNumber, ReadsLikePercentD) {
    struct Case {
        const char* input;
        int ok, value;
        const char* left;
    } cases[] = {
        {" \n 42)", 1, 42, ")"},  {"-7 x", 1, -7, " x"}, {"+3", 1, 3, ""},
        {"x)", 0, 99, "x)"},      {"-)", 0, 99, ")"},    {"32767", 1, 32767, ""},
        {"32768", 1, -32768, ""}, {"65537", 1, 1, ""},   {"\r12", 1, 12, ""},
        {"", 0, 99, ""},
    };
    for (const Case& c : cases) {
        SdStringInput in(c.input);
        int value = 99;
        EXPECT_EQ(sd_readNumber(in, value), c.ok) << c.input;
        EXPECT_EQ(value, c.value) << c.input;
        EXPECT_EQ(rest(in), c.left) << c.input;
    }
}

TEST(SdCopyGroup, EchoesAndKeepsTheGroupExactly) {
    // Only bare parentheses count: the depth goes from 1 to 2 at "(b", back to 1 after "c" and to
    // 0 after "d". The two escaped ones pass without changing it.
    SdStringInput in("a (b \\) c) \\( d) after");
    BufRef kept;
    sd_create<Buffer>(kept);
    SdStringOutput one, two;
    EXPECT_EQ(sd_copyGroup(in, kept, "X", &one, &two), 1);
    EXPECT_EQ(sd_text(kept), "(X a (b \\) c) \\( d)");
    // The echoes get only bytes taken from the input; the opening with the tag goes to the kept
    // buffer alone. A caller that wants it echoed calls sd_echoTag first.
    EXPECT_EQ(one.text(), "a (b \\) c) \\( d)");
    EXPECT_EQ(two.text(), one.text());
    EXPECT_EQ(rest(in), " after");

    // Cut off by the end of the input, the copy is closed: every group open
    // in it gets its parenthesis, and a backslash without its byte goes.
    SdStringInput cut("a (b) \\");
    SdStringOutput echo;
    EXPECT_EQ(sd_skipGroup(cut, &echo), 0);
    EXPECT_EQ(echo.text(), "a (b) )");
    SdStringInput deep("a (b (c \\) d");
    BufRef closed;
    sd_create<Buffer>(closed);
    // Three groups are open at the end: the one being copied, "(b" and "(c". Hence three closing
    // parentheses are added.
    EXPECT_EQ(sd_copyGroup(deep, closed, "X", nullptr, nullptr), 0);
    EXPECT_EQ(sd_text(closed), "(X a (b (c \\) d)))");
    // A tag holding escaped bytes is kept so that it reads back the same.
    SdStringInput plain("1)");
    BufRef again;
    EXPECT_EQ(sd_readGroup(again, plain, "a b)"), 1);
    EXPECT_EQ(sd_text(again), "(a\\ b\\) 1)");
}

TEST(SdEchoTag, AnEchoedTagReadsBackAsTheSameTag) {
    for (const char* tag : {"PAR", "a b)c\\", "(X", ""}) {
        SdStringOutput one, two;
        sd_echoTag(tag, &one, &two);
        EXPECT_EQ(two.text(), one.text());
        ASSERT_EQ(one.text()[0], '(');
        // The leading parenthesis is cut off because sd_readTag expects it to be consumed already.
        // The added "1)" shows that exactly one blank was taken as the end of the tag, also for
        // the empty tag.
        SdStringInput in(one.text().substr(1) + "1)");
        char back[SD_TAGLEN];
        sd_readTag(in, back, SD_TAGLEN);
        EXPECT_STREQ(back, tag);
        EXPECT_EQ(rest(in), "1)");
    }
    // Both outputs are null here, so nothing may be written or dereferenced.
    sd_echoTag("T", nullptr);
}

// Reads the content of a T group (its tag already consumed).
std::string readRunText(const std::string& content, int* done = nullptr) {
    SdStringInput in(content);
    BufRef run;
    int result = sd_readRun(run, in);
    if (done) *done = result;
    // Holds for a run cut off by the end of input as well, since the end element is appended after
    // the loop whatever stopped it.
    EXPECT_EQ(run->at(run->length() - 1), TX_END) << content;
    return dumpRun(run);
}

// The less obvious cases: "(F x)" has no digit and leaves font 3 in force; font 300 is stored as
// its low byte, 300 - 256 = 44; an S group without a number gives 0. One line feed after an E
// group belongs to the group, so of two the second becomes a blank. A T group inside a run is just
// a kept group. Low control bytes and their escape pairs become raw groups, so that they can be
// written back unchanged. The second BLOCK of a note is kept as text.
TEST(SdReadRun, ElementsOfEveryKind) {
    struct Case {
        std::string content, want;
    } cases[] = {
        {")", ""},
        {"abc) rest", "abc"},
        {" a\tb\nc)", " a b c"},
        {"(F 3)ab (F 1)c(F x)d)", "a@3b@3 @3cd"},
        {"(F 300)a)", "a@44"},
        {"\\(\\)\\\\x)", "()\\x"},
        {"\\c\\h\\H\\q)", "[\\c][\\h][\\H]q"},
        {"(S 5)(S -3)(S)(S x)(S 1 2))", "[S5][S-3][S0][S0][S1]"},
        {"(E L)\nx)", "[EL]x"},
        {"(E L)y(E S)\n\n)", "[EL]y[ES] "},
        {"(MCELL L 2)(MCELL 0))", "[ML 2][M0 0]"},
        {"(X (Y \\) z))(T q))", "[G(X (Y \\) z))][G(T q)]"},
        {std::string("a\x03"
                     "b\\\x05\\\t\\\n\x0b)"),
         std::string("a[G\x03]b[G\\\x05][G\\\t][G\\\n]\x0b")},
        {std::string("\0)", 2), std::string("[G\0]", 4)},
        {"(BOX (DIM 1 1)(T x))y)", "[BOX (DIM 1 1)\n|x]y"},
        {"(N (BLOCK (NPARS 1)(PAR (T z))))", "[N1{|z}]"},
        {"(N (X 1))", "[N0~(X 1)]"},
        {"(N (BLOCK (NPARS 1)(PAR (T y)))(BLOCK (NPARS 1)(PAR (T z)))))",
         "[N1{|y}~(BLOCK (NPARS 1)(PAR (T z)))]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readRunText(c.content), c.want) << c.content;
}

// Each cell is read by its own call of readRun, which starts at font 1 and changes only its own
// copy. So "b" has no mark, the cell's font 4 ends with the cell, and "d" is back in font 2.
TEST(SdReadRun, FontsStartAtOneInEveryRunAndCellsDoNotInherit) {
    EXPECT_EQ(readRunText("(F 2)a(BOX (DIM 1 2)(T b)(T (F 4)c))d)"),
              "a@2[BOX (DIM 1 2)\n|b|c@4]d@2");
}

TEST(SdReadRun, AMegabyteParagraphIsReadWhole) {
    std::string text(1 << 20, 'w');
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = ' ';
    SdStringInput in(text + ")");
    BufRef run;
    ASSERT_EQ(sd_readRun(run, in), 1);
    // A character takes two bytes and the end element one, so 1048576 characters give 2097153
    // bytes. The last character thus starts at twice its index.
    ASSERT_EQ(run->length(), 2 * text.size() + 1);
    size_t last = 2 * (text.size() - 1);
    EXPECT_EQ(sd_char(run, last), text.back());
    EXPECT_EQ(sd_type(run, sd_next(run, last)), TX_END);
}

// Text goes to the head until a T group has been read, then to the tail. Line feeds between groups
// are dropped. An opening is written anew with one blank, which turns the tab after CSIZE into a
// blank and puts a blank into the tag of 40 k's: 31 go into the tag, and the other 9 follow as
// content. A paragraph without a T group has no run ("-"), unlike one with an empty T group.
TEST(SdReadPar, HeadRunAndTail) {
    struct Case {
        std::string content, want;
    } cases[] = {
        {"(CSIZE\tNORMAL)(LFT 0 in)\n(T abc)\n(X y))", "{(CSIZE NORMAL)(LFT 0 in)|abc|(X y)}"},
        {"(ALIGN T)(T ))", "{(ALIGN T)|}"},
        {"(ALIGN T))", "{(ALIGN T)|-}"},
        {"(A \\( b) \\) (T x)\n z)", "{(A \\( b) \\) |x| z}"},
        {"(T a)(T b))", "{|a|(T b)}"},
        {"(T a) )", "{|a| }"},
        {"(" + std::string(40, 'k') + " 1)(T a))",
         "{(" + std::string(31, 'k') + " " + std::string(9, 'k') + " 1)|a}"},
    };
    for (const Case& c : cases) {
        SdStringInput in(c.content);
        Paragraph par;
        EXPECT_EQ(sd_readPar(par, in), 1) << c.content;
        EXPECT_TRUE(par.head.hasStorage());
        EXPECT_EQ(dumpPar(par), c.want) << c.content;
    }
}

TEST(SdReadPar, AParagraphReadIntoTheOneBeforeIsReadAsIfFresh) {
    // A reader going from paragraph to paragraph reuses their storage: no
    // trace of the one before may stay, neither text, elements nor a tail.
    const std::string contents[] = {
        "(CSIZE NORMAL)(T a longer run of plain text, longer than the next)(X y))",
        "(ALIGN T)(T ab))",
        "(ALIGN T))",
        "(T a(BOX (DIM 1 1)(T cell))b(G kept) c)(T second) tail)",
        "(T x(E S)y))",
        "(T note(N (BLOCK (NPARS 1)(PAR (T inner)))) after))",
        "(A b)(T plain again))",
        "(T ))",
    };
    const size_t n = sizeof contents / sizeof contents[0];
    // The reference dumps, each read into a new paragraph with no storage to take over.
    std::vector<std::string> fresh;
    for (const std::string& c : contents) {
        SdStringInput in(c);
        Paragraph par;
        sd_readPar(par, in);
        fresh.push_back(dumpPar(par));
    }
    // Every order of two, so each kind follows each other kind.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            // Declared inside the inner loop, so it carries over nothing but the first of the
            // pair. The pairs cover runs that can be reused as well as those holding boxes, notes
            // or kept groups, which readPar must replace.
            Paragraph par;
            SdStringInput first(contents[i]);
            sd_readPar(par, first);
            SdStringInput second(contents[j]);
            EXPECT_EQ(sd_readPar(par, second), 1);
            EXPECT_EQ(dumpPar(par), fresh[j]) << contents[i] << " then " << contents[j];
        }
    }
}

// The head keeps the numbers as read, even where they size nothing: a negative or missing
// dimension gives no cells, and the T groups that follow go to extra. A T group before the DIM
// goes to early, because there are no slots yet.
TEST(SdReadBox, DimensionsCellsAndExtraGroups) {
    struct Case {
        std::string content, want;
        int ncells, ncols;
    } cases[] = {
        {"(DIM  2   2 )(CINFO -30 1 L -5 1 L)\n(T a)(T b)(T c)(T d))",
         "[BOX (DIM 2 2)\n(CINFO -30 1 L -5 1 L)|a|b|c|d]", 4, 2},
        {"(DIM 1 2)(T a))", "[BOX (DIM 1 2)\n|a|-]", 2, 2},
        // A cell before the DIM has no room; kept, it goes before the head.
        {"(T a)(DIM 1 1)(T b)(T c))", "[BOX <(T a)>(DIM 1 1)\n|b|+(T c)]", 1, 1},
        // Only the first DIM sizes the box; a later one is kept as written.
        {"(DIM 1 1)(T a)(DIM 1 2)(T b))", "[BOX (DIM 1 1)\n(DIM 1 2)|a|+(T b)]", 1, 1},
        {"(DIM -1 3)(T a))", "[BOX (DIM -1 3)\n||+(T a)]", 0, 0},
        {"(DIM 0 0)(T a))", "[BOX (DIM 0 0)\n||+(T a)]", 0, 0},
        {"(DIM 2)(T a))", "[BOX (DIM 2 0)\n||+(T a)]", 0, 0},
        {"(BINFO (NAME tab))\n\\)(DIM 1 1)(T a))", "[BOX (BINFO (NAME tab))\\)(DIM 1 1)\n|a]", 1,
         1},
    };
    for (const Case& c : cases) {
        SdStringInput in(c.content);
        Box box;
        EXPECT_EQ(sd_readBox(box, in), 1) << c.content;
        EXPECT_EQ(dumpBox(box), c.want) << c.content;
        EXPECT_EQ(box.ncells, c.ncells) << c.content;
        EXPECT_EQ(box.ncols, c.ncols) << c.content;
        EXPECT_TRUE(box.cells.hasStorage());
        EXPECT_LE(sd_filledCells(box), size_t(box.ncells));
    }
    // 30000 times 30000 is 900000000, which still fits an int. The counts are checked directly,
    // since dumpBox would walk every one of those cells.
    SdStringInput huge("(DIM 30000 30000)(T a))");
    Box box;
    EXPECT_EQ(sd_readBox(box, huge), 1);
    EXPECT_EQ(box.ncells, 900000000);
    // Only the cell that was read counts as filled, however many the DIM announces.
    EXPECT_EQ(sd_filledCells(box), 1u);
}

// Each NPARS adds to the paragraphs already read: after one paragraph, a second "(NPARS 1)" makes
// the total 2 and keeps the first. A negative count adds nothing, and one without digits changes
// nothing. A PAR group with no slot left goes to extra with a line feed after it, and other
// content goes to the second buffer.
TEST(SdReadBlock, ParagraphCountsAndExtraParagraphs) {
    struct Case {
        std::string content, want;
    } cases[] = {
        {"(NPARS 2)\n(PAR (T a))\n(PAR (T b)))", "[N2{|a}{|b}]"},
        {"(NPARS 2)(PAR (T a)))", "[N2{|a}{}]"},
        {"(NPARS 0)(PAR (T a))(X 1))", "[N0+(PAR (T a))\n&(X 1)]"},
        {"(PAR (T a))(NPARS 1)(PAR (T b))(PAR (T c)))", "[N1{|b}+(PAR (T a))\n(PAR (T c))\n]"},
        {"(NPARS 1)(PAR (T a))(NPARS 1)(PAR (T b)))", "[N2{|a}{|b}]"},
        {"(NPARS -4)(PAR (T a)))", "[N0+(PAR (T a))\n]"},
        {"(NPARS x)(Q \\) ()) \\) (NPARS 1)(PAR (T a)))", "[N1{|a}&(Q \\) ()) \\) ]"},
        {"\n(X\ty) z\n(NPARS 1)(PAR (T a)) \n)", "[N1{|a}&(X y) z ]"},
    };
    for (const Case& c : cases) {
        SdStringInput in(c.content);
        Block block;
        EXPECT_EQ(sd_readBlock(block, in), 1) << c.content;
        EXPECT_EQ(dumpBlock(block), c.want) << c.content;
        EXPECT_LE(sd_filledPars(block), size_t(block.npars));
    }
}

TEST(SdReadNested, ReadsTheFirstBlockAndKeepsTheRest) {
    // Of the content around the first BLOCK, only the line feeds between groups are dropped; the
    // blank, the escape pairs, the later BLOCK group and the "z" stay in their order.
    SdStringInput in("\n(X 1) (BLOCK (NPARS 1)(PAR (T a)))\n\\(\\)(BLOCK (NPARS 0))z) after");
    Block block;
    EXPECT_EQ(sd_readNested(in, block), 1);
    EXPECT_EQ(dumpBlock(block), "[N1{|a}~(X 1) \\(\\)(BLOCK (NPARS 0))z]");
    EXPECT_EQ(rest(in), " after");
}

// A paragraph with every element kind, boxes in cells and a note.
const std::string fullParagraph =
    "(CSIZE NORMAL)(LFT 0 in)(ALIGN T)\n(T a\\(b(F 3)c(S 2)d(E L)\ne\\c\\h\\H(MCELL L 2)"
    "(BOX (DIM 1 2)(CINFO 5 1 L 5 1 L)(T x(BOX (DIM 1 1)(T y)))(T z))"
    "(N (BLOCK (NPARS 1)(PAR (T n))))(Q (R \\)))\x01)\n(TAIL 1))";

TEST(SdReadMalformed, EndOfInputInsideAnyGroupEndsEveryReader) {
    // The last byte closes the paragraph, so no shorter prefix is complete and each must return 0.
    for (size_t cut = 0; cut < fullParagraph.size(); ++cut) {
        SdStringInput in(fullParagraph.substr(0, cut));
        Paragraph par;
        EXPECT_EQ(sd_readPar(par, in), 0) << "cut at " << cut;
        EXPECT_TRUE(par.head.hasStorage());
        // The text is not compared; the walk itself is the check, as it depends on every partly
        // read run having its end element.
        dumpPar(par);
    }
    // The start of another group follows, to show that the reader stops at its own closing
    // parenthesis.
    SdStringInput whole(fullParagraph + "(PAR ");
    Paragraph par;
    EXPECT_EQ(sd_readPar(par, whole), 1);
    EXPECT_EQ(dumpPar(par),
              "{(CSIZE NORMAL)(LFT 0 in)(ALIGN T)|a(bc@3[S2]d@3[EL]e@3[\\c][\\h][\\H][ML 2]"
              "[BOX (DIM 1 2)\n(CINFO 5 1 L 5 1 L)|x[BOX (DIM 1 1)\n|y]|z]"
              "[N1{|n}][G(Q (R \\)))][G\x01]|(TAIL 1)}");
    EXPECT_EQ(rest(whole), "(PAR ");
}

TEST(SdReadMalformed, DeepNestingIsBoundedNotRecursedWithoutLimit) {
    const int depth = 100000;
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "(BOX (DIM 1 1)(T (N (BLOCK (NPARS 1)(PAR (T ";
    // Each repetition leaves six groups open (BOX, T, N, BLOCK, PAR, T), as DIM and NPARS close
    // themselves. Six closes for each, one for the outer T group and the last for the paragraph
    // use up the input exactly.
    std::string content = "(T " + deep + "x" + std::string(size_t(depth) * 6 + 1, ')') + ")";
    SdStringInput in(content);
    Paragraph par;
    EXPECT_EQ(sd_readPar(par, in), 1);
    EXPECT_EQ(in.remaining(), 0u);
    // Levels past the limit are kept as one verbatim group.
    size_t levels = 0;
    BufRef run = par.run;
    // One pass goes down two levels, from a box through its only cell to the note there, and on to
    // the run of the note's paragraph.
    while (sd_type(run, 0) == TX_BOX) {
        ++levels;
        const Block& note = sd_blockAt(sd_cell(sd_boxAt(run, 0), 0), 0);
        run = sd_par(note, 0).run;
    }
    // Boxes are entered at depths 0, 2 and so on to 98, notes at 1 to 99. The box met at depth 100
    // is no longer read as one, which leaves 100 / 2 = 50 pairs.
    EXPECT_EQ(levels, size_t(SD_MAXNEST / 2));
    ASSERT_EQ(sd_type(run, 0), TX_GROUP);
    EXPECT_EQ(sd_text(sd_groupAt(run, 0)).substr(0, 5), "(BOX ");

    // The first of these opens a group, the next 31 fill its tag, and the rest only raise the
    // counter in sd_copyGroup, so the nesting costs no stack.
    std::string parens(200000, '(');
    SdStringInput open("(T a" + parens);
    EXPECT_EQ(sd_readPar(par, open), 0);
}

// There are no expected values: a case passes when both readers return and the trees they leave
// can be walked to their ends.
TEST(SdReadMalformed, UnbalancedAndBinaryInputTerminates) {
    const std::string inputs[] = {
        ")))",
        "(T ))))",
        "\\",
        "(T \\",
        "(BOX (DIM 99999 99999)(T a))",
        std::string("(T \xff\xfe\0\x1a\r\n)", 10),
        "(NPARS (PAR",
        "(E",
        "(MCELL",
        "(S",
        "(F",
    };
    for (const std::string& s : inputs) {
        SdStringInput in(s);
        Paragraph par;
        sd_readPar(par, in);
        SdStringInput again(s);
        Block block;
        sd_readBlock(block, again);
        dumpPar(par);
        dumpBlock(block);
    }
}

// Checks the invariants every run read must keep.
void checkRun(const BufRef& run, int depth = 0) {
    ASSERT_TRUE(run.hasStorage());
    // The depth grows by one for each box in a cell and is bounded by the nesting limit of the
    // reader. Notes are not entered here.
    ASSERT_LT(depth, SD_MAXNEST + 2);
    ASSERT_EQ(run->at(run->length() - 1), TX_END);
    size_t pos = 0;
    for (; sd_type(run, pos) != TX_END; pos = sd_next(run, pos)) {
        // Without this an element of no length would keep the loop from ending.
        ASSERT_GT(sd_next(run, pos), pos);
        if (sd_type(run, pos) == TX_BOX) {
            const Box& box = sd_boxAt(run, pos);
            ASSERT_TRUE(box.head.hasStorage());
            for (int i = 0; i < box.ncells; ++i)
                if (sd_cell(box, size_t(i))) checkRun(sd_cell(box, size_t(i)), depth + 1);
        }
    }
    // The first end element met by walking must be the last byte, so no element was skipped into
    // or left behind the end.
    EXPECT_EQ(pos + 1, run->length());
}

TEST(SdReadFuzz, RandomAndTruncatedDocumentsAreReadSafely) {
    const std::string pieces[] = {
        "(",
        ")",
        "\\",
        " ",
        "\n",
        "\t",
        "T ",
        "PAR ",
        "BOX ",
        "DIM 2 2)",
        "NPARS 2)",
        "BLOCK ",
        "N ",
        "E L",
        "S 3",
        "F 2",
        "MCELL L 2",
        "T)",
        "(T ",
        "(PAR ",
        "(BOX (DIM 1 2)",
        "a",
        "bc",
        "\x01",
        "\xff",
        std::string(1, '\0'),
        "(CINFO 5 1 L)",
        "(NPARS 1)",
    };
    // The fixed seed gives the same documents in each run, so a failure can be repeated.
    std::mt19937 rng(4242);
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 3000; ++round) {
        std::string doc;
        int n = int(rng() % 60);
        for (int i = 0; i < n; ++i) {
            if (rng() % 4 == 0)
                doc += char(rng() % 256);
            else
                doc += pieces[rng() % std::size(pieces)];
        }
        SdStringInput in(doc);
        // One document is read as a series of records, each starting where the one before stopped,
        // so readers also start in the middle of groups.
        for (int guard = 0; in.remaining() > 0; ++guard) {
            ASSERT_LT(guard, 10000) << "no progress";
            size_t before = in.remaining();
            if (round % 3 == 0) {
                Paragraph par;
                sd_readPar(par, in);
                if (par.run) checkRun(par.run);
            } else if (round % 3 == 1) {
                Box box;
                sd_readBox(box, in);
                for (int i = 0; i < box.ncells; ++i)
                    if (sd_cell(box, size_t(i))) checkRun(sd_cell(box, size_t(i)));
            } else {
                Block block;
                sd_readBlock(block, in);
                for (int i = 0; i < block.npars; ++i)
                    if (sd_par(block, size_t(i)).run) checkRun(sd_par(block, size_t(i)).run);
            }
            // Drops a byte if the reader took none, so that the loop still moves on.
            if (in.remaining() == before) in.get();
        }
        // Measured from the start of the test and looked at after each document: it catches slow
        // reading, but cannot interrupt a reader that never returns.
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

// Hands over one byte at a time: the readers' paths that take bytes from
// the input's window in bulk never apply, so every byte goes the general way.
class ByteInput : public SdInput {
  public:
    explicit ByteInput(std::string bytes) : bytes_(std::move(bytes)) {}

  protected:
    // Each call offers the next byte as a window of its own, pointing into bytes_, which must stay
    // unchanged while the input is in use. A tag with its blank needs two bytes in the window, as
    // does an escape pair, and a font number needs its close there too, so none of these can be
    // taken in bulk.
    bool fill(const unsigned char*& begin, const unsigned char*& end) override {
        if (at_ >= bytes_.size()) return false;
        begin = reinterpret_cast<const unsigned char*>(bytes_.data()) + at_++;
        end = begin + 1;
        return true;
    }

  private:
    std::string bytes_;
    size_t at_ = 0;
};

// The bulk paths (plain text, font numbers, tags of one byte) read what the
// general one reads, in well-formed and damaged documents alike.
TEST(SdReadFuzz, BulkPathsReadAsByteByByte) {
    // Several pieces sit at the edges of the bulk font path, which takes at most five digits.
    // "00002" and "65795" just fit, the latter wrapping to 259 and so to font 3 in a character;
    // "123456" has six and must go through sd_readNumber. Others put a blank, a tab, a NUL or an
    // escape where a tag of one byte would stand.
    const std::string pieces[] = {
        "(",   ")",   "\\", " ",      "\n",   "\t",    "F ",    "F 2)", "F 02)", "F 300)",
        "F",   "F  2)", "F 2 x)", "E S)", "E ", "S 3)", "T ",   "(T ",  "PAR ", "(PAR ",
        "BOX ", "(BOX (DIM 1 2)", "N ", "(N ", "MCELL L 2)", "\\(", "\\c", "\\h",
        "a",   "text of a run ", std::string(40, 'x'), "\x01", "\xff", std::string(1, '\0'),
        "(F 2)E(F 1)", "(E S)\n", "\\ ", "( ", "() ", "(\\ ", "(\t ", "(x ", "(F",
        std::string("(\0 ", 3), "(F 123456)x", "(F 65795)x", "(F 00002)x",
    };
    std::mt19937 rng(1616);
    for (int round = 0; round < 6000; ++round) {
        std::string doc;
        const int n = int(rng() % 50);
        for (int i = 0; i < n; ++i) {
            if (rng() % 6 == 0)
                doc += char(rng() % 256);
            else
                doc += pieces[rng() % std::size(pieces)];
        }
        // Alternates between the two levels, so that text is read both directly as a run and as
        // paragraph content.
        const sd_test::Level level = round % 2 ? sd_test::Level::RUN : sd_test::Level::PAR;
        SdStringInput whole(doc);
        ByteInput bytes(doc);
        const std::string bulk = sd_test::readAndWrite(level, whole);
        const std::string general = sd_test::readAndWrite(level, bytes);
        ASSERT_EQ(bulk, general) << "document: " << doc;
        // Both leave the same bytes unread.
        for (int c; (c = whole.get()) != SD_EOF;)
            ASSERT_EQ(bytes.get(), c) << "document: " << doc;
        // The loop above stops with the first input, so this is what catches the second having
        // bytes left over.
        ASSERT_EQ(bytes.get(), SD_EOF) << "document: " << doc;
    }
}

} // namespace
