// Counter variables through whole tallix runs: each case is a one-document
// book whose rewritten text is compared byte for byte with the text worked
// out by hand, then run again to show that the output is a fixed point.
#include "tests/tallix_fixture.h"

#include <string>
#include <vector>

namespace {

using tallixtest::Book;
using tallixtest::doc;
using tallixtest::report;
using tallixtest::t;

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
    std::vector<std::string> input; // paragraph runs, "{..}" in the counter font
    std::vector<std::string> output;
    std::vector<std::string> options;
};

const std::vector<Case> kCases = {
    {"steps are numbered", {"{E}, {E}, {E}."}, {"{E}1, {E}2, {E}3."}, {}},
    {"numbers are kept", {"{E}1, {E}2, {E}3."}, {"{E}1, {E}2, {E}3."}, {}},
    {"an inserted step moves the reference",
     {"{E}1, {E}, {E}2; see {e}2."},
     {"{E}1, {E}2, {E}3; see {e}3."},
     {}},
    {"a reference to no number gains a mark", {"{E}1 and {e}9."}, {"{E}1 and {e}9{?}."}, {}},
    {"a setting is kept and continues the count",
     {"see {e}1, {E}1, {E=4}, {E}."},
     {"see {e}1, {E}1, {E=4}, {E}5."},
     {}},
    {"a setting starts a generation of old numbers",
     {"{e}2 {E}1, {E}, {E}2, {E=10}, {e}2 {E}2."},
     {"{e}3 {E}1, {E}2, {E}3, {E=10}, {e}11 {E}11."},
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
    {"a counter under the page counter restarts on each page",
     {"{X}, (E H)\n{X}."},
     {"{X}1, (E H)\n{X}1."},
     {}},
    {"styles and elision",
     {"{H=1}, {H} {S=2}, {S} {Q}, {Q}, {Q}, {Q}, {Q}{>five=Q}; {<five}.", "{S} {<five}.",
      "{H} {<five}.", "{A=26}, {A}, {R=1989}, {R}, {R=1999}, {R}."},
     {"{H=1}, {H}II {S=2}, {S}II.3 {Q}1, {Q}2, {Q}3, {Q}4, {Q}5{>five=Q}; {<five=}5.",
      "{S}II.4 {<five=}3.5.", "{H}III {<five=}II.3.5.",
      "{A=26}, {A}BA, {R=1989}, {R}mcmxc, {R=1999}, {R}mm."},
     {}},
    {"a step in a box cell after a shift is numbered and the column refitted",
     {"a(S 2)(BOX (DIM 1 1)\n(CINFO 20 1 L)\n(T (F 2)E))."},
     {"a(S 2)(BOX (DIM 1 1)\n(CINFO 2 1 L)\n(T (F 2)E(F 1)1))."},
     {}},
    {"a step in a note is numbered",
     {"x(N (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T {E}.))\n)\n)."},
     {"x(N (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T {E}1.))\n)\n)."},
     {}},
};

std::vector<std::string> expand(const std::vector<std::string>& runs) {
    std::vector<std::string> out;
    for (const std::string& r : runs)
        out.push_back(t(r));
    return out;
}

class Variables : public Book {
  protected:
    void SetUp() override {
        Book::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", kStyles);
    }
};

TEST_F(Variables, EachCaseIsRewrittenAndThenStaysAsItIs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string input = doc(expand(c.input)), output = doc(expand(c.output));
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

TEST_F(Variables, RemovalLeavesBareNumbersAndTheMarksOfUnresolvedReferences) {
    const std::string input =
        doc({t("{E}12, {>lab=E}x {<lab}, {e}9{?}, {e}12, {<gone=}3, and {<none}.")});
    dir.write("DOC.QMK", input);
    runOk({"DOC", "-R"});
    EXPECT_EQ(dir.read("DOC.QMK"), input);
    EXPECT_FALSE(dir.exists("DOC.OLD"));
    EXPECT_EQ(dir.read("DOC.NEW"), doc({t("1, x 1, 9{?}, 1, 3{?}, and {?}.")}));
}

TEST_F(Variables, LabelsResolveAcrossDocumentsAndRuns) {
    dir.write("A.QMK", doc({t("see {<later} and {<other}."), t("{E>later=E}.")}));
    dir.write("B.QMK", doc({t("{E>other=E}.")}));
    runOk({"A", "B"});
    EXPECT_EQ(dir.read("A.QMK"), doc({t("see {<later=}1 and {<other=}2."), t("{E}1{>later=E}.")}));
    EXPECT_EQ(dir.read("B.QMK"), doc({t("{E}2{>other=E}.")}));
    EXPECT_EQ(dir.read("A.NUM"), "later E 1\nother E 2\n");

    // Another book refers to the labels through the same reference file.
    dir.write("C.QMK", doc({t("as in {<other}.")}));
    runOk({"C", "-NA"});
    EXPECT_EQ(dir.read("C.QMK"), doc({t("as in {<other=}2.")}));
    EXPECT_EQ(dir.read("A.NUM"), "later E 1\nother E 2\n");
    EXPECT_FALSE(dir.exists("C.NUM"));
}

TEST_F(Variables, TheCounterFontIsFoundPerPassByNameWithCaseIgnored) {
    // The first document has no counter font: its font-2 text is italic
    // and stays as it is in both passes.
    const std::string first = doc({"(F 2)E(F 1)."}, 1, "(FONT 1 STANDARD 2 ITALIC )");
    const std::string second = "(FONT 1 STANDARD 2 counter 3 ITALIC)";
    dir.write("A.QMK", first);
    dir.write("B.QMK", doc({t("{E}.")}, 1, second));
    // The third names no fonts and uses the font found last.
    dir.write("C.QMK", doc({t("{E}.")}, 1, "(FONT )"));
    runOk({"A", "B", "C"});
    EXPECT_EQ(dir.read("A.QMK"), first);
    EXPECT_EQ(dir.read("B.QMK"), doc({t("{E}1.")}, 1, second));
    EXPECT_EQ(dir.read("C.QMK"), doc({t("{E}2.")}, 1, "(FONT )"));
}

TEST_F(Variables, TheFontOptionNamesTheCounterFont) {
    const std::string fonts = "(FONT 1 STANDARD 2 COUNTER 3 ITALICXY )";
    dir.write("DOC.QMK", doc({"(F 3)E(F 1), " + t("{E}.")}, 1, fonts));
    runOk({"DOC", "-F", "ITALICXYZ"}); // cut to its first 8 characters
    EXPECT_EQ(dir.read("DOC.QMK"), doc({"(F 3)E(F 1)1, " + t("{E}.")}, 1, fonts));
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST_F(Variables, DocumentsKeepTheirLineEndsAndTheContentsTakeTheFirstOnes) {
    dir.write("A.QMK", crlf(doc({t("{E}, (E L)\nand {E}.")})));
    dir.write("B.QMK", doc({t("{E}.")}));
    runOk({"A", "B", "-TE"});
    EXPECT_EQ(dir.read("A.QMK"), crlf(doc({t("{E}1, (E L)\nand {E}2.")})));
    EXPECT_EQ(dir.read("B.QMK"), doc({t("{E}3.")}));
    const std::string toc = dir.read("A.TBL");
    EXPECT_EQ(toc.substr(0, 15), "(QUILLMARK 4)\r\n");
    EXPECT_EQ(toc.find("\r\r"), std::string::npos);
    runOk({"A", "B", "-TE"});
    EXPECT_EQ(dir.read("A.QMK"), crlf(doc({t("{E}1, (E L)\nand {E}2.")})));
}

struct ErrorCase {
    const char* name;
    std::string document;
    const char* message;
    const char* location;
};

TEST_F(Variables, SyntaxErrorsStopThePassBeforeAnyDocumentIsTouched) {
    const std::string noteOpen = "(N (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T ";
    const std::string noteClose = "))\n)\n)";
    const std::vector<ErrorCase> cases = {
        {"a definition without =", doc({t("x {>lab} y")}), "= expected",
         "in DOC.QMK, page 1, line 1"},
        {"a reference without its label", doc({t("{<1}")}), "Letter expected",
         "in DOC.QMK, page 1, line 1"},
        {"a definition without its letter", doc({t("{>lab=1}")}), "Letter expected",
         "in DOC.QMK, page 1, line 1"},
        {"a definition without any label", doc({t("{>}")}), "Letter expected",
         "in DOC.QMK, page 1, line 1"},
        {"a digit in the counter font", doc({t("{1}")}), "Unexpected character",
         "in DOC.QMK, page 1, line 1"},
        {"a setting without its number", doc({t("{E=}.")}), "Number expected",
         "in DOC.QMK, page 1, line 1"},
        {"a reference with = and no number", doc({t("{<lab=}.")}), "Number expected",
         "in DOC.QMK, page 1, line 1"},
        {"two steps with one old number", doc({t("{E}1, {E}1.")}), "Redefinition of counter",
         "in DOC.QMK, page 1, line 1"},
        {"after a line end", doc({"a(E L)\nb " + t("{1}.")}), "Unexpected character",
         "in DOC.QMK, page 1, line 2"},
        {"after page ends of both kinds", doc({"a(E L)\nb(E H)\nc", "d(E S)\n" + t("{1}.")}),
         "Unexpected character", "in DOC.QMK, page 3, line 1"},
        {"on the page the document starts with", doc({t("{1}.")}, 5), "Unexpected character",
         "in DOC.QMK, page 5, line 1"},
        {"after a page end that follows a shift", doc({"a(S 1)(E H)\nb " + t("{1}.")}),
         "Unexpected character", "in DOC.QMK, page 2, line 1"},
        {"in a box cell", doc({"(BOX (DIM 1 1)\n(CINFO 1 1 L)\n(T (F 2)1))"}),
         "Unexpected character", "in DOC.QMK, page 1, line 1"},
        {"in a note", doc({"x" + noteOpen + t("{1}.") + noteClose}), "Unexpected character",
         "in header, footer or footnote"},
        {"after a page end in a note", doc({noteOpen + "a(E H)\nb" + noteClose + t(" {1}.")}),
         "Unexpected character", "in DOC.QMK, page 1, line 1"},
        {"after a page end in a header",
         "(QUILLMARK 4)\n" + std::string(tallixtest::kFonts) +
             "\n(HEADER (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T a(E H)\nb))\n))\n(MAIN (BLOCK (NPARS "
             "1)\n"
             "(PAR (ALIGN L)\n(T " +
             t("{1}.") + "))\n))\n",
         "Unexpected character", "in DOC.QMK, page 1, line 1"},
        {"in a header",
         "(QUILLMARK 4)\n" + std::string(tallixtest::kFonts) +
             "\n(HEADER (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T " + t("{1}.") + "))\n))\n",
         "Unexpected character", "in header, footer or footnote"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("DOC.QMK", c.document);
        e2e::RunResult r = tallix({"DOC"});
        EXPECT_EQ(r.exitCode, 1);
        const std::string tail = report(c.message, c.location);
        ASSERT_GE(r.out.size(), tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        EXPECT_EQ(dir.read("DOC.QMK"), c.document);
        EXPECT_FALSE(dir.exists("DOC.OLD"));
    }
}

TEST_F(Variables, AnErrorInALaterDocumentNamesItAndTouchesNoDocument) {
    const std::string first = doc({t("{E}.")});
    dir.write("A.QMK", first);
    dir.write("B.QMK", doc({t("{E}1, {E}1.")}));
    e2e::RunResult r = tallix({"A", "B"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find(report("Redefinition of counter", "in B.QMK, page 1, line 1")),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("A.QMK"), first);
    EXPECT_FALSE(dir.exists("A.OLD"));
}

} // namespace
