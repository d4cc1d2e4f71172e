// The table of contents through whole tallix runs: the prolog of the first
// document, one entry box per paragraph that steps a chosen counter, cut
// before the page column, with the page the paragraph began on.
#include "tests/tallix_fixture.h"

#include <sys/stat.h>

#include <string>

namespace {

using tallixtest::Book;
using tallixtest::cf;
using tallixtest::doc;

// Compares the contents file byte for byte with a text put together from parts: a prolog,
// kOpening, one entry() per expected paragraph and a closing "))))". The tests write documents
// whose headings step H or S, run with -T and mostly -C, and read the .TBL file named after the
// first document. Since kOpening leaves four groups open, an expected text is complete only with
// that closing, even when it has no entries.
const std::string kProlog =
    "(QUILLMARK 4)\n(FONT 1 STANDARD 2 COUNTER 3 ITALIC)\n(DOC (DPI 300)(PGSTART 1))\n";
// MAIN, BLOCK, PAR and T stay open here; the entry boxes go inside that T.
const std::string kOpening =
    "(MAIN (BLOCK (NPARS 1)\n"
    "(PAR (CSIZE NORMAL)(LFT 0 in)(RGT 0 in)(INDENT 0 in)(ALIGN T)(SPACE 3)\n(T ";

// The cell comes with its own "(T ...)" around it, and the page gets a second cell. The row is
// four units higher than the space above and below together: entry(2, 2, 39, ...) gives "RINFO 8 0
// 0 2" and "CINFO -39".
std::string entry(int above, int below, int width, const std::string& cell, int page) {
    return "(BOX (DIM 1 2)\n(BINFO (NAME tab)(BPOINT X0)(BASE 0)\n(RINFO " +
           std::to_string(above + below + 4) + " 0 0 " + std::to_string(above) + ")\n(CINFO -" +
           std::to_string(width) + " 1 L -5 1 L))\n" + cell + "(T " + std::to_string(page) + "))";
}

class Contents : public Book {
  protected:
    void SetUp() override {
        Book::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "H - 1 . 1\nS H 1 . 2\n");
    }
};

TEST_F(Contents, EntriesAreCutBeforeThePageColumnAndCarryTheirPages) {
    // The note holds a page end of its own that must not count: with the one in the text after it,
    // "Last" stands on page 2, not 3.
    const std::string note = "(N (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T in(E H)\nnote))\n)\n)";
    dir.write("BOOK.QMK",
              doc({cf("H") + " A heading that is much longer than the column allows",
                   cf("H") + " Table (BOX (DIM 1 1)\n(CINFO -40 1 L)\n(T wide)) after",
                   cf("H") + " x(S 3)y",
                   cf("S") + " with a box (BOX (DIM 2 1)\n(BLINE 2)(CINFO 3 1 L)(RINFO 3 0 0 2 "
                             "5 0 0 2)\n(T one)(T two)) inside",
                   "end " + cf("P") + "5, of page" + note + "(E H)\nnext", cf("H") + " Last",
                   "(BOX (DIM 1 1)\n(CINFO -50 1 L)\n(T (F 2)H))"}));
    runOk({"BOOK", "-Ths", "-C40"});
    // Column 40 leaves a width of 39, and "H1 A heading that is much longer than t" is exactly 39
    // characters. A box too wide for the rest ends the entry, dropping the text after it. In the
    // last paragraph that box comes first, so the cell is empty, yet the counter inside it still
    // earns an entry.
    EXPECT_EQ(
        dir.read("BOOK.TBL"),
        kProlog + kOpening +
            entry(0, 0, 39, "(T (F 2)H(F 1)1 A heading that is much longer than t)", 1) +
            entry(0, 0, 39, "(T (F 2)H(F 1)2 Table )", 1) +
            entry(3, 0, 39, "(T (F 2)H(F 1)3 x(S 3)y)", 1) +
            entry(2, 2, 39,
                  "(T (F 2)S(F 1)3.1 with a box (BOX (DIM 2 1)\n(BLINE 2)(CINFO 3 1 L)(RINFO 3 0 "
                  "0 2 5 0 0 2)\n(T one)(T two)) inside)",
                  1) +
            entry(0, 0, 39, "(T (F 2)H(F 1)4 Last)", 2) + entry(0, 0, 39, "(T )", 2) + "))))");
}

TEST_F(Contents, ACounterThatNoDocumentUsesGivesOnlyThePrologAndTheClosing) {
    dir.write("BOOK.QMK", doc({cf("H") + " One"}));
    runOk({"BOOK", "-TZ"});
    EXPECT_EQ(dir.read("BOOK.TBL"), kProlog + kOpening + "))))");
}

TEST_F(Contents, AColumnBelowTwoAfterItsCutTo16BitsKeepsAWidthOfOne) {
    dir.write("BOOK.QMK", doc({cf("H") + " One"}));
    // 65537 cut to 16 bits is 1, so all three columns are below two. A width of one leaves room
    // for the letter H but not for its number.
    for (const char* column : {"-C65537", "-C0", "-C-7"}) {
        SCOPED_TRACE(column);
        runOk({"BOOK", "-TH", column});
        EXPECT_EQ(dir.read("BOOK.TBL"),
                  kProlog + kOpening + entry(0, 0, 1, "(T (F 2)H)", 1) + "))))");
    }
}

TEST_F(Contents, TheFirstDocumentGivesThePrologAndPagesRunOnAcrossDocuments) {
    dir.write("A.QMK", doc({cf("H") + " One", "a(E H)\nb"}, 3));
    // The start page 9 and the shorter font table are there to show that neither reaches A.TBL.
    dir.write("B.QMK", doc({cf("H") + " Two"}, 9, "(FONT 1 STANDARD 2 COUNTER)"));
    runOk({"A", "B", "-TH"});
    // A's pages are 3 and 4; B begins on a new page, whatever its own start.
    EXPECT_EQ(dir.read("A.TBL"),
              "(QUILLMARK 4)\n(FONT 1 STANDARD 2 COUNTER 3 ITALIC)\n(DOC (DPI 300)(PGSTART 3))\n" +
                  kOpening + entry(0, 0, 59, "(T (F 2)H(F 1)1 One)", 3) +
                  entry(0, 0, 59, "(T (F 2)H(F 1)2 Two)", 5) + "))))");
}

TEST_F(Contents, ABookWithoutBlocksStillGetsACompleteContentsDocument) {
    // With no DOC group in the document, the prolog is just these two lines.
    const std::string text = "(QUILLMARK 4)\n(FONT 1 STANDARD 2 COUNTER 3 ITALIC)\n";
    dir.write("BOOK.QMK", text);
    runOk({"BOOK", "-TH"});
    EXPECT_EQ(dir.read("BOOK.TBL"), text + kOpening + "))))");
}

TEST_F(Contents, AnArgumentFileNamesTheBookAndTheFirstDocumentPlacesItsFiles) {
    mkdir(dir.file("sub").c_str(), 0755);
    dir.write("sub/A.QMK", doc({cf("H>one=H") + " One"}));
    dir.write("B.QMK", doc({cf("H") + " Two, after " + cf("<one") + "."}));
    // The arguments are separated by a line break and by runs of blanks.
    dir.write("BOOK", "sub/A\n  B -TH\n");
    runOk({"@BOOK"});
    EXPECT_EQ(dir.read("B.QMK"), doc({cf("H") + "2 Two, after " + cf("<one=") + "1."}));
    EXPECT_EQ(dir.read("sub/A.NUM"), "one H 1\n");
    // In the first entry the number stands before the label definition, as in the rewritten
    // document. Without -C the width is 59.
    EXPECT_EQ(dir.read("sub/A.TBL"),
              kProlog + kOpening + entry(0, 0, 59, "(T (F 2)H(F 1)1(F 2)>one=H (F 1)One)", 1) +
                  entry(0, 0, 59, "(T (F 2)H(F 1)2 Two, after (F 2)<one=(F 1)1.)", 2) + "))))");
    EXPECT_TRUE(dir.exists("sub/A.OLD"));
    // The files follow the path sub/A of the first document, not the directory the run starts in.
    EXPECT_FALSE(dir.exists("A.TBL"));
}

} // namespace
