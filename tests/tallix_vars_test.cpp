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

// Runs tallix on small books and checks the rewritten documents, the contents file and the error
// reports. A case passes through expand and doc to become an input document and an expected one,
// which expectRewrite compares. The other tests write their documents into dir themselves, because
// they need several documents, other fonts or other line ends. SetUp puts CONFIG.NUM in place
// before a test body runs, so the bodies write only the documents.
struct Case {
    const char* name;
    std::vector<std::string> input; // paragraph runs, "{..}" in the counter font
    // Worked out from the input: in the first case the bare second {E} becomes 2, so the old {E}2
    // becomes 3 and the reference {e}2 follows it to 3. In the second case a reference to the old
    // 2 goes to 3 before {E=10}, but to 11 after it.
    std::vector<std::string> output;
    std::vector<std::string> options;
};

// The cases of this build alone (tallix_twins_test.cpp has those of both).
const std::vector<Case> kCases = {
    {"an inserted step moves the reference",
     {"{E}1, {E}, {E}2; see {e}2."},
     {"{E}1, {E}2, {E}3; see {e}3."},
     {}},
    {"a setting starts a generation of old numbers",
     {"{e}2 {E}1, {E}, {E}2, {E=10}, {e}2 {E}2."},
     {"{e}3 {E}1, {E}2, {E}3, {E=10}, {e}11 {E}11."},
     {}},
    {"a counter under the page counter restarts on each page",
     {"{X}, (E H)\n{X}."},
     {"{X}1, (E H)\n{X}1."},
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
        // A skip in the base SetUp returns from that function only, so this one has to ask before
        // it touches dir.
        if (!IsSkipped()) dir.write("CONFIG.NUM", tallixtest::kCaseStyles);
    }
};

TEST_F(Variables, EachCaseIsRewrittenAndThenStaysAsItIs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectRewrite(doc(expand(c.input)), doc(expand(c.output)), c.options);
    }
}

TEST_F(Variables, TheCounterFontIsFoundPerPassByNameWithCaseIgnored) {
    // The first document has no counter font: its font-2 text is italic
    // and stays as it is in both passes.
    const std::string first = doc({"(F 2)E(F 1)."}, 1, "(FONT 1 STANDARD 2 ITALIC )");
    // The name is in lower case and sits at position 2, where A has its italic. A position carried
    // over from the end of one pass into the next would number the E of A, and B would no longer
    // start at 1.
    const std::string second = "(FONT 1 STANDARD 2 counter 3 ITALIC)";
    dir.write("A.QMK", first);
    dir.write("B.QMK", doc({t("{E}.")}, 1, second));
    // The third names no fonts and uses the font found last.
    dir.write("C.QMK", doc({t("{E}.")}, 1, "(FONT )"));
    runOk({"A", "B", "C"});
    EXPECT_EQ(dir.read("A.QMK"), first);
    EXPECT_EQ(dir.read("B.QMK"), doc({t("{E}1.")}, 1, second));
    // The count runs on through the documents: 1 in B, 2 in C.
    EXPECT_EQ(dir.read("C.QMK"), doc({t("{E}2.")}, 1, "(FONT )"));
}

TEST_F(Variables, TheFontOptionNamesTheCounterFont) {
    const std::string fonts = "(FONT 1 STANDARD 2 COUNTER 3 ITALICXY )";
    // The option replaces the usual name: the E in font 3 gets its number, while the one in font
    // 2, though named COUNTER, stays bare.
    dir.write("DOC.QMK", doc({"(F 3)E(F 1), " + t("{E}.")}, 1, fonts));
    runOk({"DOC", "-F", "ITALICXYZ"}); // cut to its first 8 characters
    EXPECT_EQ(dir.read("DOC.QMK"), doc({"(F 3)E(F 1)1, " + t("{E}.")}, 1, fonts));
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Expects bare line feeds; a text that had its carriage returns already would get them
        // twice.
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
    // The format line has 13 characters, and the carriage return and line feed make 15. They come
    // from A, although B has bare line feeds.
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

// Where the locations of this build lead (tallix_twins_test.cpp has the
// errors of both).
TEST_F(Variables, SyntaxErrorsCarryTheirLocation) {
    // The two halves belong together: this one leaves four parentheses open and noteClose closes
    // them.
    const std::string noteOpen = "(N (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T ";
    const std::string noteClose = "))\n)\n)";
    const std::vector<ErrorCase> cases = {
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
        // Without this check a shorter output would make the unsigned difference below wrap, and
        // substr would throw.
        ASSERT_GE(r.out.size(), tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        // A failed run has to leave the document as it was and make no backup.
        EXPECT_EQ(dir.read("DOC.QMK"), c.document);
        EXPECT_FALSE(dir.exists("DOC.OLD"));
    }
}

} // namespace
