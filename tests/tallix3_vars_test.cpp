// Counter variables through whole tallix3 runs, on line-format twins of the
// structured build's cases: each is a one-document book whose rewritten
// text is compared byte for byte with the text worked out by hand, then run
// again to show that the output is a fixed point. The numbers, labels,
// reference files and messages are those of the structured build, with
// rows in place of lines.
#include "tests/tallix3_fixture.h"

#include <string>
#include <vector>

namespace {

using tallix3test::kHead;
using tallix3test::ldoc;
using tallix3test::LineBook;

std::string report(const std::string& message, const std::string& detail) {
    return "\nTALLIX ERROR: " + message + " " + detail + ".\n";
}

const char* kStyles = "* counters of the cases\n"
                      "E - 1 . 1\n"
                      "D - 1 . 0\n"
                      "C - 1 . 1\n"
                      "K C 1 : 2\n"
                      "X P 1 . 1\n"
                      "H - I . 1\n"
                      "S H 1 . 2\n"
                      "Q S 1 . 1\n"
                      "A - A . 1\n"
                      "R - i . 1\n";

struct Case {
    const char* name;
    std::vector<std::string> input; // rows, "{..}" in the counter font
    std::vector<std::string> output;
    std::vector<std::string> options;
};

const std::vector<Case> kCases = {
    {"steps are numbered", {"{E}, {E}, {E}."}, {"{E}1, {E}2, {E}3."}, {}},
    {"numbers are kept", {"{E}1, {E}2, {E}3."}, {"{E}1, {E}2, {E}3."}, {}},
    {"a reference to no number gains a mark", {"{E}1 and {e}9."}, {"{E}1 and {e}9{?}."}, {}},
    {"a setting is kept and continues the count",
     {"see {e}1, {E}1, {E=4}, {E}."},
     {"see {e}1, {E}1, {E=4}, {E}5."},
     {}},
    {"a setting starts a generation of old numbers",
     {"{e}2 {E}1, {E}2, {E=10}, {e}2 {E}2."},
     {"{e}2 {E}1, {E}2, {E=10}, {e}11 {E}11."},
     {}},
    {"a mark alone vanishes", {"a {?}b"}, {"a b"}, {}},
    {"a letter takes the word after it as its number", {"{E}quation"}, {"{E}1"}, {}},
    {"the page counter loses its number", {"{P}12."}, {"{P}."}, {}},
    {"a label used before its definition gains its number",
     {"see {<lab}, then", "{E>lab=E}."},
     {"see {<lab=}1, then", "{E}1{>lab=E}."},
     {}},
    {"a label reference keeps its place on later runs",
     {"see {<lab=}7, {E}{>lab=E}."},
     {"see {<lab=}1, {E}1{>lab=E}."},
     {}},
    {"unknown labels keep their text and gain a mark",
     {"see {<nowhere}, {<gone=}3."},
     {"see {<nowhere?}, {<gone=}3{?}."},
     {}},
    {"a label whose number is empty in its context gains nothing",
     {"{D>d=D}, {<d}."},
     {"{D>d=D}, {<d}."},
     {}},
    {"other separators of the style file are read back",
     {"{C}1, {K}1:1, {K}1:2; see {k}1:2."},
     {"{C}1, {K}1:1, {K}1:2; see {k}1:2."},
     {}},
    // The page counter steps before the variables of the group whose row
    // ends the page.
    {"a counter under the page counter restarts on each page",
     {"{X}, on page one", "the last row\f", "{X}."},
     {"{X}1, on page one", "the last row\f", "{X}1."},
     {}},
    {"styles and elision",
     {"{H=1}, {H} {S=2}, {S} {Q}, {Q}, {Q}, {Q}, {Q}{>five=Q}; {<five}.", "{S} {<five}.",
      "{H} {<five}.", "{A=26}, {A}, {R=1989}, {R}, {R=1999}, {R}."},
     {"{H=1}, {H}II {S=2}, {S}II.3 {Q}1, {Q}2, {Q}3, {Q}4, {Q}5{>five=Q}; {<five=}5.",
      "{S}II.4 {<five=}3.5.", "{H}III {<five=}II.3.5.",
      "{A=26}, {A}BA, {R=1989}, {R}mcmxc, {R=1999}, {R}mm."},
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
        if (!IsSkipped()) dir.write("CONFIG.NUM", kStyles);
    }
};

TEST_F(LineVariables, EachCaseIsRewrittenAndThenStaysAsItIs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string input = ldoc(c.input), output = ldoc(c.output);
        dir.write("DOC.QMK", input);
        std::vector<std::string> args = {"DOC"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        runOk(args);
        EXPECT_EQ(dir.read("DOC.QMK"), output);
        EXPECT_EQ(dir.read("DOC.OLD"), input);
        runOk(args);
        EXPECT_EQ(dir.read("DOC.QMK"), output);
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

TEST_F(LineVariables, RemovalLeavesBareNumbersAndTheMarksOfUnresolvedReferences) {
    const std::string input =
        ldoc({"{E}12, {>lab=E}x {<lab}, {e}9{?}, {e}12, {<gone=}3, and {<none}."});
    dir.write("DOC.QMK", input);
    runOk({"DOC", "-R"});
    EXPECT_EQ(dir.read("DOC.QMK"), input);
    EXPECT_FALSE(dir.exists("DOC.OLD"));
    EXPECT_EQ(dir.read("DOC.NEW"), ldoc({"1, x 1, 9{?}, 1, 3{?}, and {?}."}));
}

TEST_F(LineVariables, LabelsResolveAcrossDocumentsAndRuns) {
    dir.write("A.QMK", ldoc({"see {<later} and {<other}.", "{E>later=E}."}));
    dir.write("B.QMK", ldoc({"{E>other=E}."}));
    runOk({"A", "B"});
    EXPECT_EQ(dir.read("A.QMK"), ldoc({"see {<later=}1 and {<other=}2.", "{E}1{>later=E}."}));
    EXPECT_EQ(dir.read("B.QMK"), ldoc({"{E}2{>other=E}."}));
    EXPECT_EQ(dir.read("A.NUM"), "later E 1\nother E 2\n");

    dir.write("C.QMK", ldoc({"as in {<other}."}));
    runOk({"C", "-NA"});
    EXPECT_EQ(dir.read("C.QMK"), ldoc({"as in {<other=}2."}));
    EXPECT_EQ(dir.read("A.NUM"), "later E 1\nother E 2\n");
    EXPECT_FALSE(dir.exists("C.NUM"));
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

TEST_F(LineVariables, SyntaxErrorsStopThePassBeforeAnyDocumentIsTouched) {
    const std::vector<ErrorCase> cases = {
        {"a definition without =", ldoc({"x {>lab} y"}), "= expected", "in DOC.QMK, page 1, row 1"},
        {"a reference without its label", ldoc({"{<1}"}), "Letter expected",
         "in DOC.QMK, page 1, row 1"},
        {"a definition without its letter", ldoc({"{>lab=1}"}), "Letter expected",
         "in DOC.QMK, page 1, row 1"},
        {"a definition without any label", ldoc({"{>}"}), "Letter expected",
         "in DOC.QMK, page 1, row 1"},
        {"a digit in the counter font", ldoc({"{1}"}), "Unexpected character",
         "in DOC.QMK, page 1, row 1"},
        {"a setting without its number", ldoc({"{E=}."}), "Number expected",
         "in DOC.QMK, page 1, row 1"},
        {"a reference with = and no number", ldoc({"{<lab=}."}), "Number expected",
         "in DOC.QMK, page 1, row 1"},
        {"two steps with one old number", ldoc({"{E}1, {E}1."}), "Redefinition of counter",
         "in DOC.QMK, page 1, row 1"},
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

TEST_F(LineVariables, AnErrorInALaterDocumentNamesItAndTouchesNoDocument) {
    const std::string first = ldoc({"{E}."});
    dir.write("A.QMK", first);
    dir.write("B.QMK", ldoc({"{E}1, {E}1."}));
    e2e::RunResult r = tallix3({"A", "B"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find(report("Redefinition of counter", "in B.QMK, page 1, row 1")),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("A.QMK"), first);
    EXPECT_FALSE(dir.exists("A.OLD"));
}

} // namespace
