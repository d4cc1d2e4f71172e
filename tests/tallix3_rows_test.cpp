// The line format through whole tallix3 runs: rows above and below a main
// row, form feeds and blocks, escapes, and lines the reader must not take
// for something else. Each case is a one-document book compared byte for
// byte with the text worked out by hand, then run again: the second run on
// its own output changes nothing.
#include "tests/tallix3_fixture.h"

#include <string>
#include <vector>

namespace {

using tallix3test::kHead;
using tallix3test::ldoc;
using tallix3test::LineBook;
using tallix3test::rows;

struct Case {
    const char* name;
    std::string input;
    std::string output;
};

class LineRows : public LineBook {
  protected:
    void SetUp() override {
        LineBook::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "E - 1 . 1\nF P 1 . 1\nH - 1 . 1\n");
    }
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            dir.write("DOC.QMK", c.input);
            runOk({"DOC"});
            EXPECT_EQ(dir.read("DOC.QMK"), c.output);
            runOk({"DOC"});
            EXPECT_EQ(dir.read("DOC.QMK"), c.output);
        }
    }
    // The location of a syntax error placed in a document.
    std::string errorAt(const std::string& document) {
        dir.write("DOC.QMK", document);
        e2e::RunResult r = tallix3({"DOC"});
        EXPECT_EQ(r.exitCode, 1);
        const std::string head = "\nTALLIX ERROR: Unexpected character ";
        const size_t at = r.out.find(head);
        if (at == std::string::npos) return r.out;
        return r.out.substr(at + head.size(), r.out.size() - at - head.size() - 2);
    }
};

TEST_F(LineRows, ChangedNumbersMoveTheRowsAboveAndBelow) {
    check({
        {"E9 becoming E10 opens a column in every other row",
         kHead + std::string("\\+      a b\n") + rows({"{E=9}, {E}9 z"}) + "\\-        c\n",
         kHead + std::string("\\+      a\\  b\n") + rows({"{E=9}, {E}10 z"}) + "\\-       \\  c\n"},
        {"a number that shrinks closes the column where the other rows hold nothing",
         kHead + std::string("\\+      a  b\n") + rows({"{E=0}, {E}10 z"}) + "\\-          c\n",
         kHead + std::string("\\+      a b\n") + rows({"{E=0}, {E}1 z"}) + "\\-         c\n"},
        {"and keeps it empty where they hold a character",
         kHead + std::string("\\+      ab b\n") + rows({"{E=0}, {E}10 z"}) + "\\-          c\n",
         kHead + std::string("\\+      ab b\n") + rows({"{E=0}, {E}1\\  z"}) + "\\-          c\n"},
        // Only the main row is scanned: the variables of the other rows
        // move with it and keep their text.
        {"variables above and below are not numbered but moved",
         kHead + std::string("\\+ \\2E \\1above\n") + rows({"{E} main"}) + "\\- \\2E \\1below\n",
         kHead + std::string("\\+ \\ \\2E \\1above\n") + rows({"{E}1 main"}) +
             "\\- \\ \\2E \\1below\n"},
    });
}

TEST_F(LineRows, EscapesAndFontsComeBackAsTheyWere) {
    check({
        {"escaped backslashes, hard blanks and other escapes",
         ldoc({"a \\\\ b\\ c {E} d\\\\e \\[x\\^y\\@z\\Bw \\Fq\\]r, and \\\\"}),
         ldoc({"a \\\\ b\\ c {E}1 d\\\\e \\[x\\^y\\@z\\Bw \\Fq\\]r, and \\\\"})},
        {"a row that begins with a variable is numbered",
         ldoc({"{H} Introduction", "{E}, then {E}"}),
         ldoc({"{H}1 Introduction", "{E}1, then {E}2"})},
        {"the font runs on across control lines other than the end of a block",
         kHead + std::string("x \\3y\n\\pPS1\n\\1w \\2E \\3\n\\H\nz\n\\=\nv\n"),
         kHead + std::string("x \\3y\n\\pPS1\n\\1w \\2E\\11 \n\\H\n\\3z\n\\=\nv\n")},
        {"marks and form feeds go to the end of their row and group",
         kHead + std::string("\\+up\f\na\\,\\2E\\1\\/ b\n\\-low\n"),
         kHead + std::string("\\+up\na\\2E\\11 b\\,\\/\n\\-lo\\ w\f\n")},
        {"numbers after a control cell or an escaped byte are in font 1",
         kHead + std::string("\\2E\\A \\1x\n\\2E=7\\1, \\2E\\Fy \\1x\n"),
         ldoc({"{E}1 x", "{E=7}, {E}8 x"})},
        {"a row left beginning with a control cell keeps reading as a row", ldoc({"{?}\\[x"}),
         kHead + std::string("\\1\\[x\n")},
        {"a row left beginning with the format line's letters keeps reading as a row",
         ldoc({"{P}", "{?}qm"}), kHead + std::string("\\2P\n\\1\\1qm\n")},
        {"trailing hard blanks are padding and go", ldoc({"{E}\\ \\ "}), ldoc({"{E}1"})},
    });
}

TEST_F(LineRows, RowsWithoutAMainRowAreWrittenBackAsTheyWere) {
    check({
        {"a file that ends among upper rows", kHead + std::string("x \\2E\n\\+E\\ \n\\+\\1y"),
         kHead + std::string("x \\2E\\11\n\\+E\\ \n\\+\\1y\n")},
        {"upper rows that an end of block follows", ldoc({"\\+{E}\\ ", "\\=", "x {E}"}),
         ldoc({"\\+{E}\\ ", "\\=", "x {E}1"})},
        {"upper rows that a lower row follows, which keeps its mark",
         ldoc({"\\+{E}\\ ", "\\-{E}\\ ", "x {E}"}), ldoc({"\\+{E}\\ ", "\\-{E}\\ ", "x {E}1"})},
        {"a last line without a line feed is written with one",
         kHead + std::string("a \\2E\\1.\n\\+b\nc \\2E\\1."),
         kHead + std::string("a \\2E\\11.\n\\+b\nc \\2E\\12.\n")},
    });
}

TEST_F(LineRows, PagesStepWhereTheBodysPagesEnd) {
    check({
        // The page counter steps before the variables of the group whose
        // row ends the page: F (under P) starts again there.
        {"a form feed in the last row of a group",
         ldoc({"{F} one", "\\+u", "{F} two", "\\-l\f", "{F} three"}),
         ldoc({"{F}1 one", "\\+u", "{F}1 two", "\\-l\f", "{F}2 three"})},
        {"a form feed before the end of a block ends no page",
         ldoc({"{F} one", "end\f", "\\=", "{F} two"}),
         ldoc({"{F}1 one", "end\f", "\\=", "{F}2 two"})},
        {"a form feed in a footnote ends no page",
         ldoc({"{F} one", "\\N", "note\f", "\\=", "{F} two"}),
         ldoc({"{F}1 one", "\\N", "note\f", "\\=", "{F}2 two"})},
    });
    // The page shown rises with the group after the page end.
    EXPECT_EQ(errorAt(ldoc({"a", "{1}\f", "b"})), "in DOC.QMK, page 1, row 2");
    EXPECT_EQ(errorAt(ldoc({"a", "b\f", "{1}"})), "in DOC.QMK, page 2, row 1");
    EXPECT_EQ(errorAt(ldoc({"a", "b\f", "\\=", "{1}"})), "in DOC.QMK, page 1, row 3");
    // A footnote's end on page 6 leaves the page and the rows as they are.
    const std::string head = "\\1qm\n\\pPS5\n\\U2COUNTER\n\\H\nhead\f\n\\=\n";
    EXPECT_EQ(errorAt(head + rows({"a\f", "\\N", "n1", "n2", "\\=", "b", "{1}"})),
              "in DOC.QMK, page 6, row 4");
    EXPECT_EQ(errorAt("\\1qm\n\\U2COUNTER\n\\pPS5\n" + rows({"a", "{1}"})),
              "in DOC.QMK, page 1, row 2");
}

TEST_F(LineRows, LongLinesManyRowsAndManyCellsAreReadAndWrittenWhole) {
    std::vector<std::string> in, out;
    std::string row, numbered;
    for (int i = 1; i <= 3000; ++i) {
        row += "{E} ";
        numbered += "{E}" + std::to_string(i) + " ";
    }
    std::string uppers;
    for (int i = 0; i < 300; ++i)
        uppers += "\\+u\n";
    const std::string upper = "\\+" + std::string(5000, 'x') + "\n";
    dir.write("DOC.QMK", kHead + uppers + rows({row + "end"}));
    runOk({"DOC"});
    EXPECT_EQ(dir.read("DOC.QMK"), kHead + uppers + rows({numbered + "end"}));
    // A row above as long as the main row gains a column after every
    // number that grew.
    dir.write("DOC.QMK", kHead + upper + rows({"{E=99} {E}1 {E}2 tail"}));
    runOk({"DOC"});
    EXPECT_EQ(dir.read("DOC.QMK"), std::string(kHead) + "\\+" + std::string(7, 'x') + "\\ \\ " +
                                       std::string(3, 'x') + "\\ \\ " + std::string(4990, 'x') +
                                       "\n" + rows({"{E=99} {E}100 {E}101 tail"}));
}

TEST_F(LineRows, AnEscapeWithoutItsByteIsAnErrorReadingTheFile) {
    const char* const lines[] = {"a \\F", "b \\]", "c \\N x", "d \\= x", "e \\q", "f \\"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::string text = kHead + std::string("first \\2E\n") + line + "\nlast\n";
        dir.write("DOC.QMK", text);
        e2e::RunResult r = tallix3({"DOC"});
        EXPECT_EQ(r.exitCode, 1);
        const std::string tail = std::string("\nTALLIX ERROR: Error reading file ") + line + ".\n";
        ASSERT_GE(r.out.size(), tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        EXPECT_EQ(dir.read("DOC.QMK"), text);
        EXPECT_FALSE(dir.exists("DOC.OLD"));
    }
}

} // namespace
