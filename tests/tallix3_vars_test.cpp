// Counter variables through whole tallix3 runs, where the line build goes
// its own way (tallix_twins_test.cpp has what both builds do alike): each
// case is a one-document book whose rewritten text is compared byte for
// byte with the text worked out by hand, then run again to show that the
// output is a fixed point.
#include "tests/tallix3_fixture.h"

#include <string>
#include <vector>

namespace {

using tallix3test::ldoc;
using tallix3test::LineBook;
using tallixtest::report;

struct Case {
    const char* name;
    std::vector<std::string> input; // rows, "{..}" in the counter font
    std::vector<std::string> output;
    std::vector<std::string> options;
};

// The cases of this build alone (tallix_twins_test.cpp has those of both).
const std::vector<Case> kCases = {
    {"a setting starts a generation of old numbers",
     {"{e}2 {E}1, {E}2, {E=10}, {e}2 {E}2."},
     {"{e}2 {E}1, {E}2, {E=10}, {e}11 {E}11."},
     {}},
    // The page counter steps before the variables of the group whose row
    // ends the page.
    {"a counter under the page counter restarts on each page",
     {"{X}, on page one", "the last row\f", "{X}."},
     {"{X}1, on page one", "the last row\f", "{X}1."},
     {}},
    {"a step in a footnote is numbered",
     {"x", "\\N", "{E}.", "\\=", "y {E}."},
     {"x", "\\N", "{E}1.", "\\=", "y {E}2."},
     {}},
};

class LineVariables : public LineBook {
  protected:
    void SetUp() override {
        LineBook::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", tallixtest::kCaseStyles);
    }
};

TEST_F(LineVariables, EachCaseIsRewrittenAndThenStaysAsItIs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectRewrite(ldoc(c.input), ldoc(c.output), c.options);
    }
}

// The old number of a variable without one steps too in this build, so a
// variable inserted between two numbered ones takes the next one's old
// number.
TEST_F(LineVariables, AStepInsertedBetweenNumberedOnesIsARedefinition) {
    const std::string input = ldoc({"{E}1, {E}, {E}2; see {e}2."});
    dir.write("DOC.QMK", input);
    e2e::RunResult r = tallix3({"DOC"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find(report("Redefinition of counter", "in DOC.QMK, page 1, row 1")),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("DOC.QMK"), input);
}

TEST_F(LineVariables, TheCounterFontIsFoundPerPassByItsExactName) {
    // Neither the first document nor the second (whose font name differs
    // in case) declares the counter font: their font-2 text stays as it is.
    const std::string first = ldoc({"{E}."}, "\\1qm\n\\U2ITALIC\n\\=\n");
    const std::string second = ldoc({"{E}."}, "\\1qm\n\\U2counter\n\\=\n");
    dir.write("A.QMK", first);
    dir.write("B.QMK", second);
    dir.write("C.QMK", ldoc({"{E}."}));
    // The fourth declares no fonts and uses the font found last.
    dir.write("D.QMK", ldoc({"{E}."}, "\\1qm\n\\=\n"));
    runOk({"A", "B", "C", "D"});
    EXPECT_EQ(dir.read("A.QMK"), first);
    EXPECT_EQ(dir.read("B.QMK"), second);
    EXPECT_EQ(dir.read("C.QMK"), ldoc({"{E}1."}));
    EXPECT_EQ(dir.read("D.QMK"), ldoc({"{E}2."}, "\\1qm\n\\=\n"));
}

TEST_F(LineVariables, TheFontOptionNamesTheCounterFont) {
    const std::string head = "\\1qm\n\\U1STANDARD\n\\U2COUNTER\n\\U3ITALICXY\n\\=\n";
    dir.write("DOC.QMK", head + "\\3E\\1, \\2E\\1.\n");
    runOk({"DOC", "-F", "ITALICXYZ"}); // cut to its first 8 characters
    EXPECT_EQ(dir.read("DOC.QMK"), head + "\\3E\\11, \\2E\\1.\n");
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST_F(LineVariables, DocumentsKeepTheirLineEndsAndTheContentsTakeTheFirstOnes) {
    dir.write("A.QMK", crlf(ldoc({"{E},", "and {E}."})));
    dir.write("B.QMK", ldoc({"{E}."}));
    runOk({"A", "B", "-TE"});
    EXPECT_EQ(dir.read("A.QMK"), crlf(ldoc({"{E}1,", "and {E}2."})));
    EXPECT_EQ(dir.read("B.QMK"), ldoc({"{E}3."}));
    const std::string toc = dir.read("A.TBL");
    EXPECT_EQ(toc.substr(0, 6), "\\1qm\r\n");
    EXPECT_EQ(toc.find("\r\r"), std::string::npos);
    runOk({"A", "B", "-TE"});
    EXPECT_EQ(dir.read("A.QMK"), crlf(ldoc({"{E}1,", "and {E}2."})));
}

struct ErrorCase {
    const char* name;
    std::string document;
    const char* message;
    const char* location;
};

// Where the locations of this build lead (tallix_twins_test.cpp has the
// errors of both).
TEST_F(LineVariables, SyntaxErrorsCarryTheirLocation) {
    const std::vector<ErrorCase> cases = {
        {"after rows above and below", ldoc({"a", "\\+b", "c", "\\-d", "\\+e", "{1}."}),
         "Unexpected character", "in DOC.QMK, page 1, row 6"},
        {"after page ends", ldoc({"a", "b\f", "c", "d\f", "{1}."}), "Unexpected character",
         "in DOC.QMK, page 3, row 1"},
        {"on the page the document starts with",
         ldoc({"{1}."}, "\\1qm\n\\pPS5\n\\U2COUNTER\n\\=\n"), "Unexpected character",
         "in DOC.QMK, page 5, row 1"},
        {"in a footnote", ldoc({"x", "\\N", "{1}.", "\\="}), "Unexpected character",
         "in header, footer or footnote"},
        {"after a page end in a footnote", ldoc({"x", "\\N", "a\f", "\\=", "{1}."}),
         "Unexpected character", "in DOC.QMK, page 1, row 3"},
        {"in a header", ldoc({"\\H", "{1}.", "\\="}), "Unexpected character",
         "in header, footer or footnote"},
        {"before any end of block", "\\1qm\n\\pPS5\n\\U2COUNTER\nx \\2?\\1 \\21\n",
         "Unexpected character", "in DOC.QMK, page 1, row 1"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("DOC.QMK", c.document);
        e2e::RunResult r = tallix3({"DOC"});
        EXPECT_EQ(r.exitCode, 1);
        const std::string tail = report(c.message, c.location);
        ASSERT_GE(r.out.size(), tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        EXPECT_EQ(dir.read("DOC.QMK"), c.document);
        EXPECT_FALSE(dir.exists("DOC.OLD"));
    }
}

} // namespace
