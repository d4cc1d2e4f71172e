// What both builds of the numberer do alike, run on each with documents of
// its own format written from the same texts ("{..}" in the counter font):
// the same numbers, labels, reference files and messages (rows in place of
// lines), backups, books that number again and again, and no document lost
// when writing fails.
#include "tests/tallix3_fixture.h"
#include "tests/tallix_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using tallixtest::report;

// Runs one set of tests on both builds, with a Twin supplying what differs: the program, the
// function that turns texts into a document, and the word used in locations. Twins passes the
// program to Book, which skips the test if that build is absent, and document() and at() hide the
// other two from the tests. The case tables hold texts in the "{..}" notation, which go through
// document() before they reach the checks in Book. TwinsWriting adds a document large enough to
// break a run under a file-size limit.
struct Twin {
    const char* program;
    // A document of the build's format holding the texts (paragraph runs
    // or rows) in the "{..}" notation.
    std::string (*document)(const std::vector<std::string>& texts);
    const char* unit; // what its locations count
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Twin;
// otherwise failures would show the raw bytes of the parameter.
void PrintTo(const Twin& twin, std::ostream* os) {
    *os << twin.program;
}

std::string structuredDocument(const std::vector<std::string>& texts) {
    std::vector<std::string> runs;
    // The notation is turned into font switches here, while lineDocument hands the texts to ldoc
    // as they are.
    for (const std::string& text : texts)
        runs.push_back(tallixtest::t(text));
    return tallixtest::doc(runs);
}

std::string lineDocument(const std::vector<std::string>& texts) {
    return tallix3test::ldoc(texts);
}

class Twins : public tallixtest::Book, public testing::WithParamInterface<Twin> {
  protected:
    // GetParam() is static and gtest sets the parameter before it constructs the test, so it can
    // be used here although Book is initialised before WithParamInterface.
    Twins() : Book(GetParam().program) {}
    std::string document(const std::vector<std::string>& texts) {
        return GetParam().document(texts);
    }
    // A location in DOC.QMK.
    std::string at(int page, int n) {
        return "in DOC.QMK, page " + std::to_string(page) + ", " + GetParam().unit + " " +
               std::to_string(n);
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, Twins,
                         testing::Values(Twin{"tallix", structuredDocument, "line"},
                                         Twin{"tallix3", lineDocument, "row"}),
                         [](const testing::TestParamInfo<Twin>& info) {
                             // The program name becomes the last part of the test name, which may
                             // hold only letters, digits and underscores.
                             return std::string(info.param.program);
                         });

struct VarCase {
    const char* name;
    std::vector<std::string> input;
    std::vector<std::string> output;
    std::vector<std::string> options;
};

// All cases run under kCaseStyles. In the last one, a label reference drops the leading levels it
// shares with its place: {<five} is 5 within section II.3, 3.5 in section II.4 and II.3.5 in
// chapter III. Each setting there is followed by a step, so {A=26} leads to 27, written BA, and
// {R=1989} to 1990, written mcmxc.
const std::vector<VarCase> kVarCases = {
    {"steps are numbered", {"{E}, {E}, {E}."}, {"{E}1, {E}2, {E}3."}, {}},
    {"numbers are kept", {"{E}1, {E}2, {E}3."}, {"{E}1, {E}2, {E}3."}, {}},
    {"a reference to no number gains a mark", {"{E}1 and {e}9."}, {"{E}1 and {e}9{?}."}, {}},
    {"a setting is kept and continues the count",
     {"see {e}1, {E}1, {E=4}, {E}."},
     {"see {e}1, {E}1, {E=4}, {E}5."},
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
    {"styles and elision",
     {"{H=1}, {H} {S=2}, {S} {Q}, {Q}, {Q}, {Q}, {Q}{>five=Q}; {<five}.", "{S} {<five}.",
      "{H} {<five}.", "{A=26}, {A}, {R=1989}, {R}, {R=1999}, {R}."},
     {"{H=1}, {H}II {S=2}, {S}II.3 {Q}1, {Q}2, {Q}3, {Q}4, {Q}5{>five=Q}; {<five=}5.",
      "{S}II.4 {<five=}3.5.", "{H}III {<five=}II.3.5.",
      "{A=26}, {A}BA, {R=1989}, {R}mcmxc, {R=1999}, {R}mm."},
     {}},
};

TEST_P(Twins, VariablesAreRewrittenAndThenStayAsTheyAre) {
    dir.write("CONFIG.NUM", tallixtest::kCaseStyles);
    for (const VarCase& c : kVarCases) {
        SCOPED_TRACE(c.name);
        // expectRewrite also wants DOC.OLD to hold the input, even for cases whose output equals
        // it.
        expectRewrite(document(c.input), document(c.output), c.options);
    }
}

TEST_P(Twins, RemovalLeavesBareNumbersAndTheMarksOfUnresolvedReferences) {
    dir.write("CONFIG.NUM", tallixtest::kCaseStyles);
    const std::string input =
        document({"{E}12, {>lab=E}x {<lab}, {e}9{?}, {e}12, {<gone=}3, and {<none}."});
    dir.write("DOC.QMK", input);
    runOk({"DOC", "-R"});
    EXPECT_EQ(dir.read("DOC.QMK"), input);
    EXPECT_FALSE(dir.exists("DOC.OLD"));
    EXPECT_EQ(dir.read("DOC.NEW"), document({"1, x 1, 9{?}, 1, 3{?}, and {?}."}));
}

TEST_P(Twins, LabelsResolveAcrossDocumentsAndRuns) {
    dir.write("CONFIG.NUM", tallixtest::kCaseStyles);
    // Both references stand before their definitions, one of them in the next document, so they
    // can be filled in only after the whole book has been read.
    dir.write("A.QMK", document({"see {<later} and {<other}.", "{E>later=E}."}));
    dir.write("B.QMK", document({"{E>other=E}."}));
    runOk({"A", "B"});
    EXPECT_EQ(dir.read("A.QMK"), document({"see {<later=}1 and {<other=}2.", "{E}1{>later=E}."}));
    EXPECT_EQ(dir.read("B.QMK"), document({"{E}2{>other=E}."}));
    EXPECT_EQ(dir.read("A.NUM"), "later E 1\nother E 2\n");

    // Another book refers to the labels through the same reference file.
    dir.write("C.QMK", document({"as in {<other}."}));
    // -NA makes the run use A.NUM, where "other" is already 2. C defines no label itself, and the
    // entries of the first book must survive its run.
    runOk({"C", "-NA"});
    EXPECT_EQ(dir.read("C.QMK"), document({"as in {<other=}2."}));
    EXPECT_EQ(dir.read("A.NUM"), "later E 1\nother E 2\n");
    EXPECT_FALSE(dir.exists("C.NUM"));
}

TEST_P(Twins, SyntaxErrorsStopThePassBeforeAnyDocumentIsTouched) {
    dir.write("CONFIG.NUM", tallixtest::kCaseStyles);
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"x {>lab} y", "= expected"},    {"{<1}", "Letter expected"},
        {"{>lab=1}", "Letter expected"}, {"{>}", "Letter expected"},
        {"{1}", "Unexpected character"}, {"{E=}.", "Number expected"},
        {"{<lab=}.", "Number expected"}, {"{E}1, {E}1.", "Redefinition of counter"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const std::string input = document({text});
        dir.write("DOC.QMK", input);
        e2e::RunResult r = tallix({"DOC"});
        EXPECT_EQ(r.exitCode, 1);
        const std::string tail = report(message, at(1, 1));
        // Without this check a short output would make the subtraction below wrap around, and
        // substr would throw instead of reporting a failed comparison.
        ASSERT_GE(r.out.size(), tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        EXPECT_EQ(dir.read("DOC.QMK"), input);
        // Holds across the loop because no run in this directory succeeds, so no backup can be
        // left from an earlier case.
        EXPECT_FALSE(dir.exists("DOC.OLD"));
    }
}

TEST_P(Twins, AnErrorInALaterDocumentNamesItAndTouchesNoDocument) {
    dir.write("CONFIG.NUM", tallixtest::kCaseStyles);
    // This document is sound and would become {E}1 if it were written before B.QMK had been read.
    const std::string first = document({"{E}."});
    dir.write("A.QMK", first);
    dir.write("B.QMK", document({"{E}1, {E}1."}));
    e2e::RunResult r = tallix({"A", "B"});
    EXPECT_EQ(r.exitCode, 1);
    const std::string location = "in B.QMK, page 1, " + std::string(GetParam().unit) + " 1";
    EXPECT_NE(r.out.find(report("Redefinition of counter", location)), std::string::npos) << r.out;
    EXPECT_EQ(dir.read("A.QMK"), first);
    EXPECT_FALSE(dir.exists("A.OLD"));
}

struct RerunCase {
    const char* name;
    const char* styles;
    std::vector<std::vector<std::string>> input; // documents, each its texts
    std::vector<std::vector<std::string>> output;
};

// Chapters whose own level is never written (depth 0), equations in them.
const char* kChapters = "H - I . 0\nE H 1 . 1\n";

const std::vector<RerunCase> kRerunCases = {
    {"chapters without written numbers keep their equations apart",
     kChapters,
     {{"{H}, {E}, {E}."}, {"{H}, {E}, {E}."}},
     {{"{H}, {E}1, {E}2."}, {"{H}, {E}1, {E}2."}}},
    {"references inside and across such chapters keep resolving",
     kChapters,
     {{"{H}, {E}1, {E}2; see {e}2."}, {"{H}, {E}1; see {e}1 and {e}I.2."}},
     {{"{H}, {E}1, {E}2; see {e}2."}, {"{H}, {E}1; see {e}1 and {e}I.2."}}},
    {"a separator and the next variable are not a number text",
     "H - I\nE H\n",
     {{"{E}.{H}.", "{E}1, {E}2; see {e}1-{e}2."}},
     {{"{E}1.{H}I.", "{E}1, {E}2; see {e}1-{e}2."}}},
    {"a number left out before an = is kept",
     kChapters,
     {{"{H}2=x, {P}12= y, {H}, {>a=H}, {<a=}5=z."}},
     {{"{H}I=x, {P}1= y, {H}, {>a=H}, {<a=}II=z."}}},
    {"numbers past 32767 are written without a sign",
     "",
     {{"{E=32767}, {E}, {E}.", "{E=32767}, {E}32768, {E}32769; see {e}32768."}},
     {{"{E=32767}, {E}32768, {E}32769.", "{E=32767}, {E}32768, {E}32769; see {e}32768."}}},
    {"a page setting restarts the counters under P",
     "F P a\n",
     {{"{F}, {P=1}x, {F}."}, {"{F}."}},
     {{"{F}a, {P=1}x, {F}a."}, {"{F}a."}}},
};

TEST_P(Twins, BooksAreNumberedAndThenStayAsTheyAre) {
    for (const RerunCase& c : kRerunCases) {
        SCOPED_TRACE(c.name);
        // Replaces the style file of the case before; the empty one in the list leaves E to the
        // numberer's defaults.
        dir.write("CONFIG.NUM", c.styles);
        std::vector<std::string> inputs, outputs;
        for (const auto& texts : c.input)
            inputs.push_back(document(texts));
        for (const auto& texts : c.output)
            outputs.push_back(document(texts));
        // The documents become D1, D2 and so on; only those of this case are named to the run, so
        // longer cases before it do no harm.
        expectStableRuns(inputs, outputs);
    }
}

class TwinsWriting : public Twins {
  protected:
    void SetUp() override {
        Twins::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "E - 1 . 1\n");
    }
    std::string bigDocument() {
        // 4000 texts of 61 characters make about 244 KB. The limit of 64 blocks in limited() is 32
        // KB or 64 KB, depending on the shell's block size, so writing this document fails under
        // either.
        const std::string text = "Paragraph with an equation {E} and some more text to fill it.";
        return document(std::vector<std::string>(4000, text));
    }
};

// A suite of its own needs its own instantiation; the one for Twins does not extend to derived
// fixtures.
INSTANTIATE_TEST_SUITE_P(Builds, TwinsWriting,
                         testing::Values(Twin{"tallix", structuredDocument, "line"},
                                         Twin{"tallix3", lineDocument, "row"}),
                         [](const testing::TestParamInfo<Twin>& info) {
                             return std::string(info.param.program);
                         });

TEST_P(TwinsWriting, AWriteThatFailsInPassTwoRestoresTheDocument) {
    const std::string small = document({"{E}."}), big = bigDocument();
    dir.write("A.QMK", small);
    dir.write("B.QMK", big);
    // With the signal ignored, the write fails with an error that the program can handle, so a
    // report and a restored document are expected.
    e2e::RunResult r = limited({"A", "B"}, true);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("\nTALLIX ERROR: "), std::string::npos) << r.out;
    // The first document is complete with its backup; the second, whose
    // new text could not be written, is as it was, and nothing else is left.
    EXPECT_EQ(dir.read("A.QMK"), document({"{E}1."}));
    EXPECT_EQ(dir.read("A.OLD"), small);
    EXPECT_EQ(dir.read("B.QMK"), big);
    // The full listing also rules out a leftover temporary file and a B.OLD.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"A.OLD", "A.QMK", "B.QMK", "CONFIG.NUM"}));
}

TEST_P(TwinsWriting, AProcessKilledWhileWritingLeavesTheDocumentUntouched) {
    const std::string big = bigDocument(), old = "an earlier backup\n";
    dir.write("B.QMK", big);
    dir.write("B.OLD", old);
    // Here the signal ends the process at once, before it can restore anything. B.QMK and the
    // earlier backup can survive only if neither is replaced until the new text is completely
    // written. A partly written extra file is not checked for.
    e2e::RunResult r = limited({"B"}, false);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(dir.read("B.QMK"), big);
    EXPECT_EQ(dir.read("B.OLD"), old);
}

} // namespace
