#include "numberer/nb_var.h"

#include <gtest/gtest.h>

#include <vector>

#include "numberer/nb_build.h"
#include "numberer/nb_counter.h"
#include "numberer/nb_error.h"
#include "numberer/nb_run.h"
#include "numberer/nb_style.h"
#include "numberer/nb_table.h"
#include "numberer/nb_test_support.h"

namespace tallix {

namespace {

constexpr int CF = 2; // the counter font of these tests

// A document text in a small notation: a character after "`" is in the
// counter font, every other in font 1; "|" is a page end.
class Cells : public VarEditText {
  public:
    explicit Cells(const std::string& notation) {
        for (std::size_t i = 0; i < notation.size(); ++i) {
            if (notation[i] == '`' && i + 1 < notation.size()) {
                cells.push_back({notation[++i], CF});
            } else {
                cells.push_back({notation[i], 1});
            }
        }
    }
    std::string notation() const {
        std::string text;
        for (const Cell& c : cells) {
            if (c.font == CF) text += '`';
            text += c.ch;
        }
        return text;
    }
    int charAt(long pos) const override {
        return pos >= 0 && pos < static_cast<long>(cells.size())
                   ? static_cast<unsigned char>(cells[pos].ch)
                   : 0;
    }
    long skip(long pos) const override { return pos + 1; }
    int fontAt(long pos) const override {
        return pos >= 0 && pos < static_cast<long>(cells.size()) ? cells[pos].font : 1;
    }
    void remove(long from, long to) override {
        cells.erase(cells.begin() + from, cells.begin() + to);
    }
    long insertChar(long pos, int ch, int font) override {
        cells.insert(cells.begin() + pos, Cell{static_cast<char>(ch), font});
        return pos + 1;
    }

    struct Cell {
        char ch;
        int font;
    };
    std::vector<Cell> cells;
};

const char* STYLES = "H - I\nS H 1 . 2\nE S 1 . 1\nF P\n";

// Walks a document as a document pass would: steps the page at each page
// mark and hands each counter-font variable, with its recognition fault, to
// `visit`; stops early, returning false, when `visit` does.
template <class Visit> bool forEachVar(Cells& doc, Visit visit) {
    for (long pos = 0; pos < static_cast<long>(doc.cells.size());) {
        if (doc.cells[pos].ch == '|' && doc.cells[pos].font == 1) {
            stepPage();
            ++pos;
            continue;
        }
        if (doc.fontAt(pos) != CF || doc.charAt(pos) == ' ') {
            ++pos;
            continue;
        }
        CounterVar var;
        const char* fault = recogniseVar(doc, pos, var);
        if (!visit(fault, var)) return false;
        pos = var.end;
    }
    return true;
}

// One pass over a document.
void walk(int pass, Cells& doc) {
    forEachVar(doc, [&](const char* fault, CounterVar& var) {
        if (fault) error(fault, locationText(false));
        applyVar(pass, doc, var, [] { return locationText(false); });
        return true;
    });
}

void loadStyles(const char* styles) {
    counters.clear();
    oldCounters.clear();
    readStylesText(oldCounters, styles);
    readStylesText(counters, styles);
}

void startRun(const char* styles) {
    runStateClear();
    tablesClear();
    loadStyles(styles);
}

void startPass() {
    counters.resetAll();
    oldCounters.resetAll();
    remapResetGenerations();
    counterFont = CF;
    tocHit = false;
}

// A whole run over a book; the reference table carries over from the runs
// before unless `fresh`.
std::vector<std::string> number(const std::vector<std::string>& book, bool removeVars = false,
                                const char* styles = STYLES, bool fresh = true) {
    if (fresh)
        tablesClear();
    else {
        // Keep the labels, drop the remap table as a new run does.
        std::vector<RefInfo> keep;
        refWalk(
            [](const RefInfo& r, void* v) { static_cast<std::vector<RefInfo>*>(v)->push_back(r); },
            &keep);
        tablesClear();
        for (const RefInfo& r : keep)
            refDefine(r.label, r.letter, r.number);
    }
    runStateClear();
    curFile = "CH1.QMK";
    loadStyles(styles);
    settings.removeVars = removeVars;
    std::vector<Cells> docs;
    for (const std::string& d : book)
        docs.emplace_back(d);
    startPass();
    for (Cells& d : docs) {
        walk(1, d);
        stepPage();
    }
    startPass();
    std::vector<std::string> out;
    for (Cells& d : docs) {
        walk(2, d);
        stepPage();
        out.push_back(d.notation());
    }
    return out;
}

std::string number1(const std::string& doc, bool removeVars = false) {
    return number({doc}, removeVars)[0];
}

// A run that reports a fault by returning false instead of ending the program.
bool walkOrFail(int pass, Cells& doc) {
    return forEachVar(doc, [&](const char* fault, CounterVar& var) {
        if (fault) return false;
        if (pass == 1 && collectVar(var)) return false;
        if (pass == 2) applyVar(2, doc, var, [] { return std::string(); });
        return true;
    });
}

bool tryNumber(std::string& doc, bool removeVars, const char* styles) {
    tablesClear();
    runStateClear();
    loadStyles(styles);
    settings.removeVars = removeVars;
    Cells cells(doc);
    startPass();
    if (!walkOrFail(1, cells)) return false;
    startPass();
    walkOrFail(2, cells);
    doc = cells.notation();
    return true;
}

class Vars : public testing::Test {
  protected:
    void SetUp() override { startRun(STYLES); }
    void TearDown() override {
        tablesClear();
        counters.clear();
        oldCounters.clear();
        takeSeparatorsFrom(counters);
        runStateClear();
    }
};

TEST_F(Vars, RecognitionAndItsErrors) {
    struct Case {
        const char* text;
        const char* fault;
        CounterVarKind kind;
        char letter;
        const char* numberText;
        const char* label;
        long end;
    } cases[] = {
        {"`?x", nullptr, CV_MARK, 0, "", "", 1},
        {"`E12 x", nullptr, CV_STEP, 'E', "12", "", 3},
        {"`Ex.1-b. y", nullptr, CV_STEP, 'E', "x.1-b", "", 6},
        {"`E.1", nullptr, CV_STEP, 'E', "", "", 1},
        // A separator outside the counter font does not join a counter-font
        // character, which begins the next variable; inside it, it does.
        {"`E1.`H", nullptr, CV_STEP, 'E', "1", "", 2},
        {"`e1-`s2", nullptr, CV_REF, 'E', "1", "", 2},
        {"`E`1`.`2 x", nullptr, CV_STEP, 'E', "1.2", "", 4},
        {"`E1.H2", nullptr, CV_STEP, 'E', "1.H2", "", 5},
        {"`e2.3-", nullptr, CV_REF, 'E', "2.3", "", 4},
        {"`E=4.", nullptr, CV_SET, 'E', "4", "", 3},
        {"`<eqone x", nullptr, CV_LABELREF, 0, "", "eqone", 6},
        {"`<eqone=II.3 x", nullptr, CV_LABELREF, 0, "II.3", "eqone", 11},
        {"`>eqone=e x", nullptr, CV_LABELDEF, 'E', "", "eqone", 8},
        {"`< x", "Letter expected", CV_MARK, 0, "", "", 0},
        {"`<1", "Letter expected", CV_MARK, 0, "", "", 0},
        {"`>x", "= expected", CV_MARK, 0, "", "", 0},
        {"`>x=", "Letter expected", CV_MARK, 0, "", "", 0},
        {"`>x=1", "Letter expected", CV_MARK, 0, "", "", 0},
        {"`<x=", "Number expected", CV_MARK, 0, "", "", 0},
        {"`<x=.", "Number expected", CV_MARK, 0, "", "", 0},
        {"`E=", "Number expected", CV_MARK, 0, "", "", 0},
        {"`3", "Unexpected character", CV_MARK, 0, "", "", 0},
        {"`=", "Unexpected character", CV_MARK, 0, "", "", 0},
    };
    counterFont = CF;
    for (const Case& c : cases) {
        Cells doc(c.text);
        CounterVar var;
        const char* fault = recogniseVar(doc, 0, var);
        if (c.fault) {
            ASSERT_NE(fault, nullptr) << c.text;
            EXPECT_STREQ(fault, c.fault) << c.text;
            continue;
        }
        ASSERT_EQ(fault, nullptr) << c.text << ": " << fault;
        EXPECT_EQ(var.kind, c.kind) << c.text;
        EXPECT_EQ(var.letter, c.letter) << c.text;
        EXPECT_EQ(var.numberText, c.numberText) << c.text;
        EXPECT_EQ(var.label, c.label) << c.text;
        EXPECT_EQ(var.end, c.end) << c.text;
    }
}

TEST_F(Vars, LongTextsBelongToTheVariableButOnly99CharactersAreUsed) {
    std::string digits(150, '7');
    Cells doc("`E" + digits + " x");
    CounterVar var;
    ASSERT_EQ(recogniseVar(doc, 0, var), nullptr);
    EXPECT_EQ(var.end, 151);
    EXPECT_EQ(var.numberText.size(), 99u);
}

TEST_F(Vars, StepsAreNumberedAndKeptOnTheNextRun) {
    std::string once = number1("`E, `E and `E.");
    EXPECT_EQ(once, "`E1, `E2 and `E3.");
    EXPECT_EQ(number1(once), once);
}

TEST_F(Vars, InsertedStepRenumbersReferences) {
    EXPECT_EQ(number1("`E1 `E `E2 see `e2 and `e1."), "`E1 `E2 `E3 see `e3 and `e1.");
}

TEST_F(Vars, UnresolvedReferenceGainsMarkAndIsRetried) {
    std::string once = number1("`E1 see `e9.");
    EXPECT_EQ(once, "`E1 see `e9`?.");
    EXPECT_EQ(number1(once), once);
    // The numbered variable appears: the mark goes and the reference resolves.
    EXPECT_EQ(number1("`E9 " + once), "`E1 `E2 see `e1.");
}

TEST_F(Vars, SettingsStayAndCountOn) {
    EXPECT_EQ(number1("`E=4 `E `E"), "`E=4 `E5 `E6");
    EXPECT_EQ(number1("`E=4 `E `E", true), "4 5 6");
}

TEST_F(Vars, MarksVanishAndWordsAreNumberTexts) {
    EXPECT_EQ(number1("a `? b"), "a  b");
    EXPECT_EQ(number1("`Eword x"), "`E1 x");
    EXPECT_EQ(number1("`P12 `p3 x"), "`P `p x");
}

TEST_F(Vars, LabelsResolveBeforeAndAfterDefinitionAndAcrossDocuments) {
    std::vector<std::string> once = number({"see `<eqa and `<eqb=7", "`E `>eqa=E `E `>eqb=e"});
    EXPECT_EQ(once[0], "see `<eqa`=1 and `<eqb=2");
    EXPECT_EQ(once[1], "`E1 `>eqa=E `E2 `>eqb=e");
    std::vector<std::string> twice = number(once);
    EXPECT_EQ(twice, once);
    std::vector<std::string> removed = number(once, true);
    EXPECT_EQ(removed[0], "see 1 and 2");
    EXPECT_EQ(removed[1], "1  2 ");
}

TEST_F(Vars, UnresolvedLabelReferenceKeepsItsTextAndGainsAMark) {
    std::string once = number1("`<nox, `<noy=3.");
    EXPECT_EQ(once, "`<nox`?, `<noy=3`?.");
    EXPECT_EQ(number1(once), once);
    EXPECT_EQ(number1(once, true), "`?, 3`?.");
    // Defined later: the marks go and the references resolve.
    EXPECT_EQ(number1("`E `>nox=E `>noy=E " + once), "`E1 `>nox=E `>noy=E `<nox`=1, `<noy=1.");
}

TEST_F(Vars, LabelThatWritesEmptyKeepsNoEquals) {
    const char* styles = "E - 1 . 0\n";
    std::vector<std::string> once = number({"`E `>a=E `<a and `<a=5."}, false, styles);
    EXPECT_EQ(once[0], "`E `>a=E `<a and `<a.");
    EXPECT_EQ(number(once, false, styles), once);
}

TEST_F(Vars, SettingStartsANewGenerationOfNestedCounters) {
    // A reference resolves among the equations since the last setting in
    // force where it stands, not among later ones of the same old number.
    std::string once = number1("`E1 `E2 see `e2 `E=0 `E5 `E6 `E2 see `e2 `e5");
    EXPECT_EQ(once, "`E1 `E2 see `e2 `E=0 `E1 `E2 `E3 see `e3 `e1");
    EXPECT_EQ(number1(once), "`E1 `E2 see `e2 `E=0 `E1 `E2 `E3 see `e3 `e1");
    // A chapter setting restarts the generation of the nested equations.
    EXPECT_EQ(number1("`H=1 `E4 see `e4 `H=2 `S=1 `E4 see `e4"),
              "`H=1 `E1 see `e1 `H=2 `S=1 `E1 see `e1");
    // An old number that appears again after a setting is no redefinition.
    EXPECT_EQ(number1("`E=0 `E1 `E=0 `E1 `e1"), "`E=0 `E1 `E=0 `E1 `e1");
}

TEST_F(Vars, CountersUnderThePageCanBeNumberedAgain) {
    std::string once = number1("`F `F | `F see `f2");
    EXPECT_EQ(once, "`F1 `F2 | `F1 see `f2`?");
    EXPECT_EQ(number1(once), once);
}

// Each case is a document as the numberer writes it (or one that becomes
// such on its first run): later runs reproduce it.
TEST_F(Vars, OwnOutputNumbersToItself) {
    const char* chapters0 = "H - I . 0\nE H 1 . 1\n";
    struct Case {
        const char* styles;
        const char* doc;
        const char* once;
    } cases[] = {
        // Chapters whose own level is never written: each H advances the old
        // chapter, so equations of different chapters stay apart.
        {chapters0, "`H, `E, `E, `H, `E.", "`H, `E1, `E2, `H, `E1."},
        {chapters0, "`H, `E1, `E2 see `e2, `H, `E1 see `e1 and `eI.2, `h, `hI.",
         "`H, `E1, `E2 see `e2, `H, `E1 see `e1 and `eI.2, `h, `hI."},
        // A separator and a counter-font letter after a step end its number.
        {STYLES, "`E.`H.", "`E1.`HI."},
        {STYLES, "`H.`S.`E.", "`HI.`SI.1.`E1."},
        // A number left out where an "=" follows (after the marks that go)
        // would make a setting, or a reference lacking its number: the
        // variable keeps its innermost level.
        {chapters0, "`P12=5, `P12= x|`P`?=1", "`P1=5, `P1= x|`P2=1"},
        {chapters0, "`H2=x, `H=5, `H7= y, `H2`?`?=x.", "`HI=x, `H=5, `HVI= y, `HVII=x."},
        {chapters0, "`H, `>a=H `<a=5=x, `<a`?=y.", "`H, `>a=H `<a=I=x, `<a`=I=y."},
        // Values past 32767 are written as their 16 bits without a sign.
        {"", "`E=32767 `E `E, `E=65535 `E.", "`E=32767 `E32768 `E32769, `E=65535 `E0."},
        {"", "`E=32767 `E32768 `E32769 see `e32768.", "`E=32767 `E32768 `E32769 see `e32768."},
    };
    for (const Case& c : cases) {
        std::string once = c.doc, twice, thrice;
        EXPECT_TRUE(tryNumber(once, false, c.styles) && once == c.once) << c.doc << " -> " << once;
        EXPECT_TRUE(tryNumber(twice = once, false, c.styles))
            << c.doc << " -> " << once << ": stops";
        EXPECT_EQ(twice, once) << c.doc;
        EXPECT_TRUE(tryNumber(thrice = twice, false, c.styles) && thrice == twice)
            << c.doc << " -> " << thrice;
    }
}

// Nothing tells an inserted chapter whose level is never written from an old
// one: the chapters after it take old numbers one higher. References inside
// a chapter still resolve; here the one across chapters no longer finds its
// equation and is marked.
TEST_F(Vars, ChapterInsertedBeforeOthersKeepsReferencesInsideChapters) {
    const char* styles = "H - I . 0\nE H 1 . 1\n";
    std::string doc = "`H, `E, `H, `E1, `E2 see `e2, `H, `E1 see `e1 and `eI.2.";
    ASSERT_TRUE(tryNumber(doc, false, styles));
    EXPECT_EQ(doc, "`H, `E1, `H, `E1, `E2 see `e2, `H, `E1 see `e1 and `eI.2`?.");
    std::string again = doc;
    ASSERT_TRUE(tryNumber(again, false, styles));
    EXPECT_EQ(again, doc);
}

TEST_F(Vars, RedefinitionIsReportedWithItsLocation) {
    EXPECT_REPORT(number1("`E1 `E1"),
                  "\nTALLIX ERROR: Redefinition of counter in CH1.QMK, page 1, line 1.\n");
}

TEST_F(Vars, SyntaxErrorsCarryTheLocation) {
    runStateClear();
    curFile = "A.QMK";
    curPage = 3;
    curLine = 7;
    EXPECT_EQ(locationText(false), "in A.QMK, page 3, line 7");
    EXPECT_EQ(locationText(true), "in header, footer or footnote");
    setBuild(tallix3Build);
    EXPECT_EQ(locationText(false), "in A.QMK, page 3, row 7");
    setBuild(tallixBuild);
    EXPECT_REPORT(number1("x `<1"),
                  "\nTALLIX ERROR: Letter expected in CH1.QMK, page 1, line 1.\n");
}

TEST_F(Vars, EverySyntaxErrorStopsPassOneWithItsLocation) {
    const char* const cases[][2] = {
        {"x `<", "Letter expected"},      {"x `>=E", "Letter expected"},
        {"x `>lab E", "= expected"},      {"x `>lab=1", "Letter expected"},
        {"x `<lab=", "Number expected"},  {"x `E= 3", "Number expected"},
        {"x `9", "Unexpected character"}, {"x `(", "Unexpected character"},
    };
    for (const auto& c : cases)
        EXPECT_REPORT(number1(c[0]),
                      std::string("\nTALLIX ERROR: ") + c[1] + " in CH1.QMK, page 1, line 1.\n")
            << c[0];
}

TEST_F(Vars, TocCountersAreNotedInPassTwo) {
    startRun(STYLES);
    settings.tocCounters = "S";
    startPass();
    Cells doc("`S `E");
    walk(1, doc);
    EXPECT_FALSE(tocHit);
    startPass();
    walk(2, doc);
    EXPECT_TRUE(tocHit);
}

// Running again on its own output reproduces it, whatever mix of variables
// the document holds (each variable set off from the next as writers do);
// no document makes the numbering crash or hang.
TEST_F(Vars, RandomDocumentsNumberToAFixedPoint) {
    const char* const styleFiles[] = {STYLES, "H - A - 1\nS H i : 1\nE S 1 / 2\n",
                                      "E P a\nF E I - -1\n", "H - I . 0\nE H 1 . 1\nF E a - 0\n"};
    const char* const tokens[] = {
        "`E",    "`E12",      "`E7",        "`e3",      "`e12",     "`e",      "`E=2",
        "`S",    "`s1",       "`H",         "`H=1",     "`S=0",     "`F",      "`f2",
        "`<lab", "`<lab=1.2", "`<zz",       "`>lab=E",  "`>zz=S",   "`>lab=f", "`?",
        "`P",    "`Pword",    "`p7",        "`Ex:1",    "`e2/3",    "`Eword",  "word",
        "3.4",   "|",         "`<lab=II:3", "`E=32766", "`H=65534", "`e32768",
    };
    // Also no gap at all, an "=" after a variable, and a separator before a
    // counter-font character (a separator before plain alphanumerics would
    // join a number written in front of it).
    const char* const gaps[] = {" ", ", ", " (", ") ", "|", "", "=", ".", "-"};
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    int numbered = 0;
    for (int round = 0; round < 6000; ++round) {
        std::string doc;
        int length = 1 + next() % 12;
        std::string gap;
        for (int i = 0; i < length; ++i) {
            const char* token = tokens[next() % (sizeof tokens / sizeof *tokens)];
            // A mark directly before an alphanumeric would join it to the
            // variable in front once the mark is gone.
            bool joins =
                isNumberSeparator(gap[0]) ? token[0] != '`' : gap.empty() && doc.ends_with("`?");
            doc += joins ? std::string(" ") : gap;
            doc += token;
            gap = gaps[next() % (sizeof gaps / sizeof *gaps)];
        }
        const char* styles = styleFiles[round % 4];
        std::string once = doc;
        if (!tryNumber(once, false, styles)) continue;
        ++numbered;
        // References to variables numbered for the first time gain a "?"
        // that the second run resolves; from then on the text stays.
        std::string twice = once;
        ASSERT_TRUE(tryNumber(twice, false, styles)) << doc << " -> " << once;
        std::string thrice = twice;
        ASSERT_TRUE(tryNumber(thrice, false, styles)) << doc << " -> " << once << " -> " << twice;
        EXPECT_EQ(thrice, twice) << "from " << doc << " -> " << once << " (styles " << round % 4
                                 << ")";
        std::string removed = doc;
        tryNumber(removed, true, styles);
    }
    EXPECT_GT(numbered, 1500);
}

TEST_F(Vars, OldNumbersWithoutTextStepInTheLineBuild) {
    setBuild(tallix3Build);
    EXPECT_REPORT(number1("`E1 `E `E2"), "Redefinition of counter");
    setBuild(tallixBuild);
}

} // namespace

} // namespace tallix
