// Automatic index runs of vorlex on small structured documents: the whole
// index document is compared byte for byte with what the rules give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e_support.h"
#include "tests/vorlex_fixture.h"

namespace {

// Opens a paragraph and leaves it open: the caller adds the T group and then the parenthesis that
// closes PAR.
const char PARHEAD[] = "(PAR (CSIZE NORMAL)(LFT 0 in)(RGT 0 in)(INDENT 0 in)(ALIGN T)(SPACE 3)\n";
// Puts both fonts into one FONT group, while the index is expected to list them in one group per
// font, as the default of indexDocument() spells them.
const char FONTS[] = "(FONT 1 STANDARD 6 SYMBOL)";

// A format-4 document with one paragraph per text.
std::string document(const std::vector<std::string>& texts, const std::string& fonts = FONTS) {
    // NPARS is taken from the number of texts, so documents built here declare the right count;
    // the tests that need a wrong or missing count write their input by hand.
    std::string d = "(QUILLMARK 4)\n" + fonts + "\n(DOC (PGSTART 1))\n(MAIN (BLOCK (NPARS " +
                    std::to_string(texts.size()) + ")\n";
    for (const std::string& t : texts)
        d += PARHEAD + ("(T " + t + "))\n");
    // The two parentheses close BLOCK and MAIN. Tests of cut-off input leave them out on purpose.
    return d + "))\n";
}

// The header expected in the index whatever the input says. PGSTART stays 1 even when a run starts
// at page 5 or at chapter 2, because the first page affects the references and not the layout of
// the index itself.
const char DOCHEADER[] = "(DOC (DPI 300)(DPC 30)(LPI 24)(PWID 8.50 in)(PLEN 11.00 in)\n"
                         "     (LANDSCAPE 0)(TOP 1.00 in)(BOT 1.00 in)(LFT 1.00 in)(RGT 1.00 in)\n"
                         "     (FNSTYLE 0)(FNSTART 1)(PGSTART 1)(TAB 5 col)(HTHRES 3 col)\n"
                         "     (FNFONT 1)(PGFONT 1)(PMRG 0.00 in)(CODEPAGE 850)\n"
                         "     (USER VORLEX !@#$%)\n"
                         ")\n";

// Gives the hanging indent of an entry: the same column appears as left margin and, negated, as
// indent, so the first line starts at the margin and its continuation lines at column 41. The T
// group is left open, and the caller closes T and PAR with "))".
std::string entryOpen(int column = 41) {
    std::string n = std::to_string(column);
    return "(PAR (CSIZE NORMAL)(LFT " + n + " col)(RGT 0.00 in)(INDENT -" + n +
           " col)(ALIGN L)(SPACE 3)\n(T ";
}

// The index document holding the given entry texts (each what stands
// between "(T " and the closing of its T group) in its three sections.
std::string indexDocument(const std::vector<std::string>& included,
                          const std::vector<std::string>& maybe,
                          const std::vector<std::string>& boring,
                          const std::string& fonts = "(FONT 1 STANDARD)\n(FONT 6 SYMBOL)\n",
                          int column = 41) {
    // The paragraph count covers more than the entries: both headings, MAYBE and BORING, have an
    // empty paragraph before and after them, which makes 2 * 3 = 6 extra. Two entries therefore
    // give NPARS 8.
    size_t n = included.size() + maybe.size() + boring.size();
    std::string d = "(QUILLMARK 4)\n" + fonts + DOCHEADER + "(MAIN (BLOCK (NPARS " +
                    std::to_string(n + 6) + ")\n";
    // Appends to d through the reference capture, so the order of the calls below is the order of
    // the sections. An entry must bring its own "(E L)"; only its T and PAR are closed here.
    auto section = [&](const std::vector<std::string>& entries) {
        for (const std::string& e : entries)
            d += entryOpen(column) + e + "))\n";
    };
    // The included entries come first and have no heading. The two headings that follow are
    // expected even when their sections are empty.
    section(included);
    d += "(PAR )\n" + entryOpen(column) + "<<<<<<<<<<<<<<<<-MAYBE->>>>>>>>>>>>>>>(E L)))\n(PAR )\n";
    section(maybe);
    d += "(PAR )\n" + entryOpen(column) +
         "<<<<<<<<<<<<<<<<-BORING->>>>>>>>>>>>>>>>(E L)))\n(PAR )\n";
    section(boring);
    return d + ")\n)\n";
}

#ifdef HAVE_VORLEX

// Runs the vorlex program through the shared fixture. vorlex() hands over a command line as it
// stands, for tests that choose their own file names, while book() takes document texts: the
// expected output shows them read as A.QMK, B.QMK and so on, with BOOK.NDX as the index.
class AutomaticRun : public vorlextest::IndexRun {
  protected:
    AutomaticRun() : IndexRun("vorlex") {}
    e2e::RunResult vorlex(const std::vector<std::string>& args) { return run(args); }
};

// The expected index is spelled out here and not built with indexDocument(), so this test also
// guards the layout which that helper assumes in the others.
TEST_F(AutomaticRun, WritesTheWholeIndexDocument) {
    // Only "alpha" and "x-ray" become entries; single letters, numbers, the roman numeral and
    // "Ray's" leave none. The reading count is still 3, since for a plain paragraph it runs one
    // above the number of words found.
    dir.write("T.QMK", document({"A B alpha 1990 3-12 xiv Ray's x-ray"}));
    // Without -i the index takes its name from the first document, so T.QMK gives T.NDX.
    e2e::RunResult r = vorlex({"T", "-a", "-b", ""});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Reading T.QMK...\n3 words read.\nWriting T.NDX...\n2 words written.\n");
    EXPECT_EQ(dir.read("T.NDX"),
              "(QUILLMARK 4)\n"
              "(FONT 1 STANDARD)\n"
              "(FONT 6 SYMBOL)\n"
              "(DOC (DPI 300)(DPC 30)(LPI 24)(PWID 8.50 in)(PLEN 11.00 in)\n"
              "     (LANDSCAPE 0)(TOP 1.00 in)(BOT 1.00 in)(LFT 1.00 in)(RGT 1.00 in)\n"
              "     (FNSTYLE 0)(FNSTART 1)(PGSTART 1)(TAB 5 col)(HTHRES 3 col)\n"
              "     (FNFONT 1)(PGFONT 1)(PMRG 0.00 in)(CODEPAGE 850)\n"
              "     (USER VORLEX !@#$%)\n"
              ")\n"
              "(MAIN (BLOCK (NPARS 8)\n"
              "(PAR )\n"
              "(PAR (CSIZE NORMAL)(LFT 41 col)(RGT 0.00 in)(INDENT -41 col)(ALIGN L)(SPACE 3)\n"
              "(T <<<<<<<<<<<<<<<<-MAYBE->>>>>>>>>>>>>>>(E L)))\n"
              "(PAR )\n"
              "(PAR (CSIZE NORMAL)(LFT 41 col)(RGT 0.00 in)(INDENT -41 col)(ALIGN L)(SPACE 3)\n"
              "(T alpha 1(E L)))\n"
              "(PAR (CSIZE NORMAL)(LFT 41 col)(RGT 0.00 in)(INDENT -41 col)(ALIGN L)(SPACE 3)\n"
              "(T x-ray 1(E L)))\n"
              "(PAR )\n"
              "(PAR (CSIZE NORMAL)(LFT 41 col)(RGT 0.00 in)(INDENT -41 col)(ALIGN L)(SPACE 3)\n"
              "(T <<<<<<<<<<<<<<<<-BORING->>>>>>>>>>>>>>>>(E L)))\n"
              "(PAR )\n"
              ")\n"
              ")\n");
    // There was no index before this run, so there is nothing to keep as a backup.
    EXPECT_FALSE(dir.exists("T.OLD"));
}

// One paragraph list with the entries expected from it. The entries must be given in the order in
// which the index sorts them, because the whole document is compared.
struct ScanCase {
    const char* name;
    std::vector<std::string> paragraphs;
    std::vector<std::string> included, maybe;
};

TEST_F(AutomaticRun, ProgressLines) {
    // Builds 250 different words, from "waa" (i = 0) over "wab" (i = 26) to "wpj" (i = 249). They
    // must differ, since a repeated word would add no entry to the written count.
    std::string text;
    for (int i = 0; i < 250; ++i)
        text += std::string("w") + char('a' + i % 26) + char('a' + i / 26) + " ";
    e2e::RunResult r = book({document({text, "last"})});
    // The count is redrawn with a carriage return at each hundred and ends with a newline. Each of
    // the two paragraphs gets its own "Reading" line and starts counting afresh: 250 words show as
    // 251 and the single word as 2. The written count is exact: 250 + 1 entries.
    EXPECT_EQ(r.out,
              "Reading A.QMK...\n100 words read.\r200 words read.\r251 words read.\n"
              "Reading A.QMK...\n2 words read.\n"
              "Writing BOOK.NDX...\n100 words written.\r200 words written.\r251 words written.\n");
}

TEST_F(AutomaticRun, WordScanning) {
    // A run of 300 letters is expected as two words of 234 and 66 letters. The shorter one is a
    // prefix of the longer and so sorts first.
    const std::string a234(234, 'a'), a66(66, 'a');
    // A new single word goes to the MAYBE section, a tied phrase to the included one. In the page
    // cases both (E S) and (E H) advance the page: beta is on 2 and, after one of each, gamma is
    // on 4. A word split by a page end counts for the page it began on.
    const ScanCase cases[] = {
        {"symbol font letters separate",
         {"angle(F 6)q(F 1)between"},
         {},
         {"angle 1(E L)", "between 1(E L)"}},
        {"comma ends a word",
         {"apple, banana,cherry"},
         {},
         {"apple 1(E L)", "banana 1(E L)", "cherry 1(E L)"}},
        {"tied phrase",
         {"linear(F 6)~(F 1)algebra rocks"},
         {"linear(F 6)~(F 1)algebra 1(E L)"},
         {"rocks 1(E L)"}},
        {"comma before the tie stays: flipped phrase",
         {"abstract,(F 6)~(F 1)algebra"},
         {"abstract,(F 6)~(F 1)algebra 1(E L)"},
         {}},
        {"page ends",
         {"alpha (E S)beta (E H)(E S)gamma"},
         {},
         {"alpha 1(E L)", "beta 2(E L)", "gamma 4(E L)"}},
        {"page end inside a word", {"alpha(E S)beta"}, {}, {"alphabeta 1(E L)"}},
        {"line end inside a word", {"hyper(E L)text"}, {}, {"hypertext 1(E L)"}},
        {"box ends a word; its cells keep their page ends",
         {"matrix(BOX (DIM 1 2)(T cell (E S)entry)(T second))rows", "after"},
         {},
         {"after 1(E L)", "cell 1(E L)", "entry 2(E L)", "matrix 1(E L)", "rows 1(E L)",
          "second 1(E L)"}},
        {"boxes in a row, and a box ending the paragraph",
         {"(BOX (DIM 1 1)(T one))(BOX (DIM 1 1)(T two))", "three(BOX (DIM 1 1)(T four))"},
         {},
         {"four 1(E L)", "one 1(E L)", "three 1(E L)", "two 1(E L)"}},
        {"a box declaring far more cells than it holds",
         {"(BOX (DIM 30000 30000)(T one)(T two))three"},
         {},
         {"one 1(E L)", "three 1(E L)", "two 1(E L)"}},
        {"a tie inside a cell",
         {"a(BOX (DIM 1 1)(T inner(F 6)~(F 1)product))"},
         {"inner(F 6)~(F 1)product 1(E L)"},
         {}},
        {"note text is not scanned",
         {"outer(N (BLOCK (NPARS 1)\n(PAR (T inner))))word"},
         {},
         {"outerword 1(E L)"}},
        {"long runs are cut after 234 characters",
         {std::string(300, 'a')},
         {},
         {a66 + " 1(E L)", a234 + " 1(E L)"}},
        {"fewer capitals win", {"Index INDEX index"}, {}, {"index 1(E L)"}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An index left by the case before would be read as the previous index and change how the
        // words are classified, so each case starts in a fresh directory.
        fresh();
        e2e::RunResult r = book({document(c.paragraphs)});
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument(c.included, c.maybe, {}));
    }
}

TEST_F(AutomaticRun, AWordReadAheadBeforeABoxIsDecidedWithItsCells) {
    // The phrase search for "alpha" reads "beta" ahead; the box is met with
    // "beta" still waiting, so it is decided in the cell's pass, where it
    // and "gamma" form the known phrase.
    const std::string text = document({"alpha beta (BOX (DIM 1 1)(T gamma))"});
    // This run has no known phrase and checks only the counts: the cell reports a count of its own
    // besides that of the paragraph.
    e2e::RunResult r = book({text});
    EXPECT_EQ(r.out, "Reading A.QMK...\n3 words read.\n3 words read.\n"
                     "Writing BOOK.NDX...\n3 words written.\n");
    fresh();
    // Makes "beta gamma" known through the previous index. Had "beta" been decided before the cell
    // was scanned, the two words would come out as separate MAYBE entries instead of the phrase.
    dir.write("BOOK.NDX", document({"beta(F 6)~(F 1)gamma"}));
    r = book({text});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({"beta(F 6)~(F 1)gamma 1(E L)"}, {"alpha 1(E L)"}, {}));
}

// Documents of one paragraph with the standard, a Greek and the symbol font.
std::string greekDocument(const std::string& paragraph) {
    // Takes complete PAR groups, unlike document(). NPARS stays 1 even where a caller passes two
    // paragraphs; the results expected there show that both are read all the same.
    return "(QUILLMARK 4)\n(FONT 1 STANDARD)\n(FONT 3 GREEK)\n(FONT 6 SYMBOL)\n"
           "(MAIN (BLOCK (NPARS 1)\n" +
           paragraph + "\n))\n";
}
// The font lines expected in an index made from greekDocument(). Font 3 is carried over although
// no expected entry uses it.
const char GREEKFONTS[] = "(FONT 1 STANDARD)\n(FONT 3 GREEK)\n(FONT 6 SYMBOL)\n";

TEST_F(AutomaticRun, DeclaredCellsAreScannedAsTheWriterWritesThem) {
    // The empty cell decides "alpha" before "beta" is read: the phrase of
    // the dictionary does not reach across the box, as in the document's
    // own round trip, which writes the cell as "(T )".
    dir.write("CH1.QMK", greekDocument("(PAR (T alpha(BOX (DIM 1 1))beta))"));
    // The phrase stands before any heading of the dictionary. It is expected among the included
    // entries, without a page, because the text does not contain it as a phrase.
    dir.write("DICT.NDX", greekDocument("(PAR (T alpha(F 6)~(F 1)beta))"));
    e2e::RunResult r = vorlex({"CH1", "-a", "-b", "DICT", "-i", "BOOK"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Reading DICT.NDX...\n1 words read.\nReading CH1.QMK...\n2 words read.\n"
                     "2 words read.\nWriting BOOK.NDX...\n3 words written.\n");
    // An included entry that was not found keeps its blank before "(E L)" but has no reference,
    // while the two words are listed singly on page 1.
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({"alpha(F 6)~(F 1)beta (E L)"},
                                                  {"alpha 1(E L)", "beta 1(E L)"}, {}, GREEKFONTS));
    // Four declared cells, one written: each is scanned. 200 x 200 cells are
    // past the format's count: only the two written are.
    struct Case {
        const char* paragraph;
        const char* counts;
    } cases[] = {
        {"(PAR (T alpha(BOX (DIM 2 2)(T gamma))beta))",
         "3 words read.\n1 words read.\n1 words read.\n1 words read.\n2 words read.\n"},
        {"(PAR (T alpha(BOX (DIM 200 200)(T gamma)(T delta))beta))",
         "3 words read.\n2 words read.\n2 words read.\n"},
    };
    // Each scanned cell prints a count line and the paragraph prints the last one. With 2 x 2
    // cells that makes four lines plus one, the three unwritten cells reporting 1 each; with 200 x
    // 200 declared and two written it makes two plus one.
    for (const Case& c : cases) {
        fresh();
        dir.write("CH1.QMK", greekDocument(c.paragraph));
        r = vorlex({"CH1", "-a", "-b", "", "-i", "BOOK"});
        // The total depends on the case: alpha, beta and gamma make 3 entries, and the paragraph
        // that also holds delta makes 4.
        EXPECT_EQ(r.out,
                  std::string("Reading CH1.QMK...\n") + c.counts + "Writing BOOK.NDX...\n" +
                      (std::string(c.paragraph).find("delta") != std::string::npos ? "4" : "3") +
                      " words written.\n")
            << c.paragraph;
    }
}

TEST_F(AutomaticRun, LeavingOutAPhraseSearchChangesNothing) {
    // The search for a phrase of "covered" finds none, but building it
    // unflips the tied phrase after it; the index is the same whether or not
    // an entry could start such a phrase.
    const std::string entries = indexDocument({"work,(F 6)~(F 1)you 1(E L)"},
                                              {"covered 1(E L)", "here 1(E L)"}, {}, GREEKFONTS);
    dir.write("CH1.QMK", greekDocument("(PAR (T covered you,(F 6)~(F 1)(F 3)work,(F 1) here))"));
    e2e::RunResult r = vorlex({"CH1", "-a", "-b", "", "-i", "BOOK"});
    EXPECT_EQ(r.out, "Reading CH1.QMK...\n4 words read.\nWriting BOOK.NDX...\n3 words written.\n");
    EXPECT_EQ(dir.read("BOOK.NDX"), entries);
    fresh();
    // Now "covered" can start a phrase, so the search is really made. The phrase itself adds an
    // entry, which is why the results below are looked up singly and not compared with the whole
    // index above.
    dir.write("DICT.NDX", greekDocument("(PAR (T -INCLUDE-))\n(PAR (T covered(F 6)~(F 1)thing))"));
    r = vorlex({"CH1", "-a", "-b", "DICT", "-i", "BOOK"});
    EXPECT_EQ(r.exitCode, 0);
    const std::string known = dir.read("BOOK.NDX");
    EXPECT_NE(known.find("(T work,(F 6)~(F 1)you 1(E L)))"), std::string::npos) << known;
    EXPECT_NE(known.find("(T covered(F 6)~(F 1)thing (E L)))"), std::string::npos) << known;
}

TEST_F(AutomaticRun, ABoxCellsWordWaitsForRoomInTheQueue) {
    // The seven-word phrase keeps six words queued when the box is met.
    dir.write("CH1.QMK", greekDocument("(PAR (T aa bb cc dd ee ff gg(BOX (DIM 1 1)(T omega))))"));
    dir.write("DICT.NDX", greekDocument("(PAR (T aa(F 6)~(F 1)bb(F 6)~(F 1)cc(F 6)~(F 1)dd(F 6)~(F "
                                        "1)ee(F 6)~(F 1)ff(F 6)~(F 1)gg))"));
    e2e::RunResult r = vorlex({"CH1", "-a", "-b", "DICT", "-i", "BOOK"});
    EXPECT_EQ(r.out, "Reading DICT.NDX...\n1 words read.\nReading CH1.QMK...\n8 words read.\n"
                     "3 words read.\nWriting BOOK.NDX...\n9 words written.\n");
    // The long phrase stays without a page and its seven words are listed singly, next to "omega":
    // 1 + 7 + 1 = 9 entries, as the written count says.
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({"aa(F 6)~(F 1)bb(F 6)~(F 1)cc(F 6)~(F 1)dd(F 6)~(F 1)ee(F 6)~(F "
                             "1)ff(F 6)~(F 1)gg (E L)"},
                            {"aa 1(E L)", "bb 1(E L)", "cc 1(E L)", "dd 1(E L)", "ee 1(E L)",
                             "ff 1(E L)", "gg 1(E L)", "omega 1(E L)"},
                            {}, GREEKFONTS));
}

TEST_F(AutomaticRun, ATieJoinsOnlyTwoWordParts) {
    // A tie with a blank on either side joins nothing, so "~word" and "this~" give plain words,
    // and the single letters x and y leave no entry. Two ties in a row still join a and b, which
    // -f then turns into "b,~a".
    dir.write("CH1.QMK",
              greekDocument("(PAR (T see (F 6)~(F 1)word and this(F 6)~(F 1) too "
                            "x,(F 6)~(F 1) y (F 6)~(F 1) alpha a(F 6)~(F 1)(F 6)~(F 1)b))"));
    e2e::RunResult r = vorlex({"CH1", "-a", "-b", "", "-i", "BOOK", "-f"});
    EXPECT_EQ(r.out, "Reading CH1.QMK...\n8 words read.\nWriting BOOK.NDX...\n7 words written.\n");
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({"b,(F 6)~(F 1)a 1(E L)"},
                                                  {"alpha 1(E L)", "and 1(E L)", "see 1(E L)",
                                                   "this 1(E L)", "too 1(E L)", "word 1(E L)"},
                                                  {}, GREEKFONTS));
    // A previous index written before holds such entries: they are read as
    // the mended words.
    fresh();
    // The old references 3 and 4 must not survive: the run counts pages anew, so "word" gets page
    // 1 and "this", no longer in the text, stays as an included entry without a page.
    dir.write("BOOK.NDX", greekDocument("(PAR (T this(F 6)~(F 1) 3(E L)))\n"
                                        "(PAR (T (F 6)~(F 1)word 4(E L)))"));
    dir.write("CH1.QMK", greekDocument("(PAR (T word))"));
    r = vorlex({"CH1", "-a", "-b", "", "-i", "BOOK"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({"this (E L)", "word 1(E L)"}, {}, {}, GREEKFONTS));
}

TEST_F(AutomaticRun, FirstPageForms) {
    // "delta" stands on both pages of this document and again in the next one, so its entry shows
    // how references of several pages and chapters are joined.
    const std::string a = document({"alpha delta (E S)beta delta"});
    const std::string b = document({"gamma delta"});
    struct Case {
        const char* firstPage;
        std::vector<std::string> maybe;
    } cases[] = {
        {"5", {"alpha 5(E L)", "beta 6(E L)", "delta 5, 6, 7(E L)", "gamma 7(E L)"}},
        {"2-7", {"alpha 2-7(E L)", "beta 2-8(E L)", "delta 2-7, 8, 3-1(E L)", "gamma 3-1(E L)"}},
        {"iv-3",
         {"alpha IV-3(E L)", "beta IV-4(E L)", "delta IV-3, 4, V-1(E L)", "gamma V-1(E L)"}},
        // The largest chapter there is stays the chapter of every later document.
        {"99999999999-1",
         {"alpha 2147483647-1(E L)", "beta 2147483647-2(E L)", "delta 2147483647-1, 2(E L)",
          "gamma 2147483647-1(E L)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstPage);
        fresh();
        e2e::RunResult r = book({a, b}, {"-p", c.firstPage});
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({}, c.maybe, {}));
    }
}

TEST_F(AutomaticRun, DocumentWithoutParagraphsKeepsTheRunningPage) {
    // Two page ends take the first document to page 3, so the next text starts on page 4. If the
    // empty document in between took a page of its own, "omega" would land on 5.
    e2e::RunResult r = book({document({"alpha (E S)(E S)"}),
                             "(QUILLMARK 4)\n(MAIN (BLOCK (NPARS 0)\n))\n", document({"omega"})});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({}, {"alpha 1(E L)", "omega 4(E L)"}, {}));
}

TEST_F(AutomaticRun, IndexDocumentAmongTheInputsTakesNoChapter) {
    dir.write("A.QMK", document({"alpha"}));
    dir.write("X.NDX",
              document({"omega 3-4, 9(E L)", "-MAYBE-", "unsure 2(E L)", "-BORING-", "dull"}));
    dir.write("B.QMK", document({"gamma"}));
    // A starts at chapter 2 and B must get 3, although an index stands between them. The
    // references of X.NDX are taken over instead of counted: "3-4, 9" keeps its form, and the
    // plain page 2 is written as 1-2 because this run uses chapters.
    e2e::RunResult r = vorlex({"A", "X.NDX", "B", "-i", "BOOK", "-a", "-b", "", "-p", "2-1"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({"omega 3-4, 9(E L)"},
                            {"alpha 2-1(E L)", "gamma 3-1(E L)", "unsure 1-2(E L)"}, {"dull"}));
}

TEST_F(AutomaticRun, KnownPhraseConsumesItsWords) {
    // The old reference to page 4 is there to show that a known phrase keeps its place in the
    // index but gets its pages from the new run.
    const std::string previous = document({"linear(F 6)~(F 1)algebra 4(E L)"});
    dir.write("BOOK.NDX", previous);
    // The first "linear algebra" is used up by the phrase, so "algebra" has no entry of its own.
    // The second "linear" has no partner after it and is listed singly.
    e2e::RunResult r = book({document({"linear algebra is linear"})});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({"linear(F 6)~(F 1)algebra 1(E L)"},
                                                  {"is 1(E L)", "linear 1(E L)"}, {}));
    // The previous index becomes the backup byte for byte, before any of its entries are changed.
    EXPECT_EQ(dir.read("BOOK.OLD"), previous);
}

TEST_F(AutomaticRun, KnownPhrasesOfThreeWordsAndOtherCapitals) {
    dir.write("BOOK.NDX",
              document({"Rank(F 6)~(F 1)Nullity(F 6)~(F 1)Theorem", "the(F 6)~(F 1)rank"}));
    e2e::RunResult r = book({document({"by the rank nullity theorem (E S)the rank"})});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // "the rank" is met first: "the" starts a known phrase, and it holds
    // "rank", which then cannot start the longer one.
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({"Rank(F 6)~(F 1)Nullity(F 6)~(F 1)Theorem (E L)",
                             "the(F 6)~(F 1)rank 1, 2(E L)"},
                            {"by 1(E L)", "nullity 1(E L)", "theorem 1(E L)"}, {}));
    fresh();
    dir.write("BOOK.NDX", document({"Rank(F 6)~(F 1)Nullity(F 6)~(F 1)Theorem"}));
    // Without "the" in front, all three words are free for the long phrase. It matches in spite of
    // the capitals, and the entry takes the lower-case form of the text.
    book({document({"by rank nullity theorem"})});
    EXPECT_EQ(
        dir.read("BOOK.NDX"),
        indexDocument({"rank(F 6)~(F 1)nullity(F 6)~(F 1)theorem 1(E L)"}, {"by 1(E L)"}, {}));
}

TEST_F(AutomaticRun, FlippingPhrases) {
    const std::string text = document({"linear(F 6)~(F 1)algebra and abstract,(F 6)~(F 1)algebra"});
    // The document's own flipped form stays, also when it is not the first
    // word of its paragraph; -f flips only the phrases written unflipped.
    book({text});
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({"abstract,(F 6)~(F 1)algebra 1(E L)",
                                                   "linear(F 6)~(F 1)algebra 1(E L)"},
                                                  {"and 1(E L)"}, {}));
    fresh(); // the phrases of the index read back would keep their forms
    // Only "linear algebra" turns into "algebra, linear"; "abstract, algebra" was already flipped
    // in the text. The index stays sorted by the form that is written.
    book({text}, {"-f"});
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({"abstract,(F 6)~(F 1)algebra 1(E L)",
                                                   "algebra,(F 6)~(F 1)linear 1(E L)"},
                                                  {"and 1(E L)"}, {}));
    // Also when the phrase search reads it ahead: "and" starts a known phrase.
    fresh();
    dir.write("BOOK.NDX", document({"and(F 6)~(F 1)more"}));
    book({text});
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({"abstract,(F 6)~(F 1)algebra 1(E L)", "and(F 6)~(F 1)more (E L)",
                             "linear(F 6)~(F 1)algebra 1(E L)"},
                            {"and 1(E L)"}, {}));
}

TEST_F(AutomaticRun, SymbolFontElsewhere) {
    // The tie is the tilde of the font named SYMBOL, wherever it sits.
    e2e::RunResult r = book({document({"linear(F 3)~(F 1)algebra"}, "(FONT 1 STANDARD 3 SYMBOL)")});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({"linear(F 3)~(F 1)algebra 1(E L)"}, {}, {},
                                                  "(FONT 1 STANDARD)\n(FONT 3 SYMBOL)\n"));
}

TEST_F(AutomaticRun, DictionarySectionsAndPrecedence) {
    // Entries before any heading of a dictionary are boring words. Of "of and" just the first word
    // counts, so "and" still appears under MAYBE. A heading needs its hyphens: the entry "Maybe"
    // is an ordinary word.
    dir.write("BORING.NDX", document({"the", "of and", "-MAYBE-", "skipped", "-BORING-", "dull",
                                      "-INCLUDE-", "vital", "Maybe"},
                                     "(FONT 1 STANDARD)"));
    // "the" is included here but boring in the dictionary, and the dictionary wins. The phrase
    // stands under BORING and is nevertheless expected among the included entries.
    dir.write("BOOK.NDX", document({"vital", "the", "kept", "-MAYBE-", "unsure", "-BORING-",
                                    "tedious", "group(F 6)~(F 1)theory"}));
    e2e::RunResult r =
        book({document({"the of and skipped dull vital Maybe kept unsure tedious group theory"})});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Boring words known from the dictionary are not written at all, whereas "tedious", boring by
    // the previous index, is written back without a reference. Otherwise that choice would be lost
    // with the next run.
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument(
                  {"group(F 6)~(F 1)theory 1(E L)", "kept 1(E L)", "Maybe 1(E L)", "vital 1(E L)"},
                  {"and 1(E L)", "skipped 1(E L)", "unsure 1(E L)"}, {"tedious"}));
    // Read back as the previous index, the index keeps every classification.
    const std::string first = dir.read("BOOK.NDX");
    // The same text again, now with the index just written as the previous one. Its headings carry
    // arrows, unlike those above, so this also shows that the written form is recognised.
    book({document({"the of and skipped dull vital Maybe kept unsure tedious group theory"})});
    EXPECT_EQ(dir.read("BOOK.NDX"), first);
    EXPECT_EQ(dir.read("BOOK.OLD"), first);
}

TEST_F(AutomaticRun, NothingToWrite) {
    dir.write("BORING.NDX", document({"the", "of"}, "(FONT 1 STANDARD)"));
    // Not a real index, just bytes by which an untouched file can be told.
    dir.write("BOOK.NDX", "previous");
    e2e::RunResult r = book({document({"the of the"})});
    EXPECT_EQ(r.exitCode, 0);
    const std::string nowords = "No words in table--index file not written.";
    // Must stop the test on a short output: the subtraction below is unsigned and would wrap, and
    // substr() would throw.
    ASSERT_GE(r.out.size(), nowords.size());
    EXPECT_EQ(r.out.substr(r.out.size() - nowords.size()), nowords);
    EXPECT_EQ(dir.read("BOOK.NDX"), "previous");
    EXPECT_FALSE(dir.exists("BOOK.OLD"));
}

TEST_F(AutomaticRun, FatalErrorStillWritesTheIndex) {
    const std::string previous = document({"kept"});
    dir.write("BOOK.NDX", previous);
    // The second document puts GREEK at position 6, which the first has given to SYMBOL. Reading
    // stops there, so "beta" is missing from the index while "alpha" is kept.
    e2e::RunResult r = book({document({"alpha"}), document({"beta"}, "(FONT 6 GREEK)")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        r.out.find("[ft_read] VORLEX ERROR: Font position conflict: GREEK.\nWriting BOOK.NDX...\n"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({"kept (E L)"}, {"alpha 1(E L)"}, {}));
    EXPECT_EQ(dir.read("BOOK.OLD"), previous);
}

// A file whose reading fails part-way is unreadable, not a shorter file:
// the run stops with its report instead of going on as if the text ended.
// (Reading /proc/self/mem from its start always fails.)
TEST_F(AutomaticRun, FileThatCannotBeReadIsReported) {
    dir.write("A.QMK", document({"alpha"}));
    ASSERT_EQ(symlink("/proc/self/mem", dir.file("B.QMK").c_str()), 0);
    e2e::RunResult r = vorlex({"A", "B", "-i", "BOOK", "-a", "-b", ""});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[cd_readFiles] VORLEX ERROR: Can't open file B.QMK.\n"),
              std::string::npos)
        << r.out;
    // The words read before the failure are still written, as with other errors that occur while
    // the documents are read.
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({}, {"alpha 1(E L)"}, {}));

    fresh();
    ASSERT_EQ(symlink("/proc/self/mem", dir.file("BORING.NDX").c_str()), 0);
    // Without -b the run reads BORING.NDX. The dictionary comes before the documents, so this
    // failure ends the run with no words gathered and no index written.
    r = vorlex({"A", "-i", "BOOK", "-a"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[cd_readDict] VORLEX ERROR: Can't open file BORING.NDX.\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(dir.exists("BOOK.NDX"));
}

TEST_F(AutomaticRun, SecondRunWritesTheSameIndex) {
    for (const char* name : {"CHAP1.QMK", "CHAP2.QMK", "CHAP3.QMK", "BORING.NDX"})
        dir.write(name, e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/" + name));
    std::vector<std::string> args = {"CHAP1", "CHAP2", "CHAP3", "-i", "BOOK", "-a"};
    ASSERT_EQ(vorlex(args).exitCode, 0);
    const std::string first = dir.read("BOOK.NDX");
    // Makes sure the index holds a real phrase, so that the comparison below is not between two
    // empty results.
    EXPECT_NE(first.find("(T linear(F 6)~(F 1)algebra "), std::string::npos);
    ASSERT_EQ(vorlex(args).exitCode, 0);
    EXPECT_EQ(dir.read("BOOK.NDX"), first);
    EXPECT_EQ(dir.read("BOOK.OLD"), first);
    // The first run with -f may change the forms of phrases, so its output is not compared with
    // the earlier index. After the second run BOOK.OLD holds the result of the first, and the two
    // must agree.
    args.push_back("-f");
    ASSERT_EQ(vorlex(args).exitCode, 0);
    ASSERT_EQ(vorlex(args).exitCode, 0);
    EXPECT_EQ(dir.read("BOOK.NDX"), dir.read("BOOK.OLD"));
}

TEST_F(AutomaticRun, IndexTakesTheLineEndsOfTheFirstDocument) {
    book({vorlextest::withCrlf(document({"alpha"}))});
    EXPECT_EQ(dir.read("BOOK.NDX"), vorlextest::withCrlf(indexDocument({}, {"alpha 1(E L)"}, {})));
}

TEST_F(AutomaticRun, LongPageListsContinueOnNewLines) {
    // Twelve times "word" on twelve pages. The references up to "8, " take 24 characters and lead
    // from column 41 to 65; "9," would reach 67, past the limit of 66, so the list breaks before
    // it.
    std::string text = "word";
    for (int i = 0; i < 11; ++i)
        text += " (E S)word";
    book({document({text})});
    // From column 41 a reference and its comma may end at column 66.
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({}, {"word 1, 2, 3, 4, 5, 6, 7, 8, (E L)9, 10, 11, 12(E L)"}, {}));
}

// A failed write is reported, leaves the previous index and its backup as
// they were, and ends the run with exit code 1.
TEST_F(AutomaticRun, FailedWriteKeepsThePreviousIndex) {
    dir.write("BOOK.NDX", "previous index");
    dir.write("BOOK.OLD", "backup of an earlier run");
    std::string text;
    // 200 different words. An entry takes more than 80 bytes with its paragraph head, so the index
    // needs over 16 kB, far beyond the limit set below.
    for (int i = 0; i < 200; ++i)
        text +=
            "word" + std::string(1, char('a' + i % 26)) + std::string(1, char('a' + i / 26)) + " ";
    dir.write("A.QMK", document({text}));
    // A file-size limit of 2 kB makes the index fail part-way.
    e2e::RunResult r = e2e::run(
        "/bin/sh",
        {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" A -i BOOK -a -b ''", e2e::program("vorlex")},
        dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[cd_write] VORLEX ERROR: Error writing file BOOK.NDX.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("BOOK.NDX"), "previous index");
    EXPECT_EQ(dir.read("BOOK.OLD"), "backup of an earlier run");
    // The listing shows that no partly written file is left beside the three that were there
    // before.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"A.QMK", "BOOK.NDX", "BOOK.OLD"}));

    // An index named like its own backup stays too.
    std::remove(dir.file("BOOK.NDX").c_str());
    dir.write("BOOK.OLD", "previous index");
    r = e2e::run("/bin/sh",
                 {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" A -i BOOK.OLD -a -b ''",
                  e2e::program("vorlex")},
                 dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[cd_write] VORLEX ERROR: Error writing file BOOK.OLD.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("BOOK.OLD"), "previous index");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"A.QMK", "BOOK.OLD"}));
}

TEST_F(AutomaticRun, KilledWhileWritingLeavesThePreviousIndex) {
    dir.write("BOOK.NDX", "previous index");
    std::string text;
    for (int i = 0; i < 200; ++i)
        text +=
            "word" + std::string(1, char('a' + i % 26)) + std::string(1, char('a' + i / 26)) + " ";
    dir.write("A.QMK", document({text}));
    // Past the file-size limit the system kills the process mid-write.
    e2e::RunResult r = e2e::run(
        "/bin/sh", {"-c", "ulimit -f 2; exec \"$0\" A -i BOOK -a -b ''", e2e::program("vorlex")},
        dir.path());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(dir.read("BOOK.NDX"), "previous index");
    EXPECT_FALSE(dir.exists("BOOK.OLD"));
}

TEST_F(AutomaticRun, SortFileLeavingCharactersUnlisted) {
    // Unlisted characters make the order inconsistent ("ab" ties with "abZ"
    // and "abZa", yet "abZa" sorts before "abZ"); the run still ends and
    // writes every entry.
    dir.write("VORLEX.SOR", "a\nb\nc\n");
    e2e::RunResult r = book({document({"abZa abZ ab ba abZb abZZ cab abc"})});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Just the number of entries is checked, because no particular order can be expected from such
    // a sort file.
    EXPECT_NE(r.out.find("8 words written."), std::string::npos) << r.out;
}

TEST_F(AutomaticRun, IndexThatCannotBeCreated) {
    // A directory of that name stands in the way of the index file. The backup from before must
    // survive, since no new index takes the place of the old one.
    e2e::run("/bin/mkdir", {"BOOK.NDX"}, dir.path());
    dir.write("BOOK.OLD", "backup of an earlier run");
    e2e::RunResult r = book({document({"alpha"})});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[cd_write] VORLEX ERROR: Can't open file BOOK.NDX.\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"A.QMK", "BOOK.NDX", "BOOK.OLD"}));
    EXPECT_EQ(dir.read("BOOK.OLD"), "backup of an earlier run");

    // The same error when the directory of the index does not exist; the message names the path
    // with the extension added.
    r = vorlex({"A", "-i", "nowhere/BOOK", "-a", "-b", ""});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[cd_write] VORLEX ERROR: Can't open file nowhere/BOOK.NDX.\n"),
              std::string::npos)
        << r.out;
}

// A directory where the backup must go could not take the previous index:
// it is refused before anything is written, empty or not.
TEST_F(AutomaticRun, DirectoryAtTheBackupNameIsRefused) {
    const std::string previous = document({"kept"});
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty" : "with a file");
        dir.write("BOOK.NDX", previous);
        e2e::run("/bin/mkdir", {"BOOK.OLD"}, dir.path());
        // The second round puts a file inside, so that the refusal does not depend on the
        // directory being empty.
        if (!empty) dir.write("BOOK.OLD/note", "x");
        e2e::RunResult r = book({document({"alpha"})});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find("[cd_write] VORLEX ERROR: Can't open file BOOK.OLD.\n"),
                  std::string::npos)
            << r.out;
        // The refusal comes before the "Writing" line, so not even the start of a write is
        // reported.
        EXPECT_EQ(r.out.find("Writing"), std::string::npos) << r.out;
        EXPECT_EQ(dir.read("BOOK.NDX"), previous);
        EXPECT_TRUE(dir.exists("BOOK.OLD"));
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"A.QMK", "BOOK.NDX", "BOOK.OLD"}));
        // This loop does not use fresh(), so the directory has to go by hand before the next round
        // creates it again.
        e2e::run("/bin/rm", {"-r", "BOOK.OLD"}, dir.path());
    }
}

TEST_F(AutomaticRun, NewIndexKeepsThePermissionsOfTheOld) {
    dir.write("BOOK.NDX", document({"kept"}));
    // Owner-only access is narrower than what a new file commonly gets, so a newly created index
    // that did not take over the mode would show.
    ASSERT_EQ(chmod(dir.file("BOOK.NDX").c_str(), 0600), 0);
    e2e::RunResult r = book({document({"alpha"})});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    struct stat st;
    ASSERT_EQ(stat(dir.file("BOOK.NDX").c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(dir.read("BOOK.OLD"), document({"kept"}));
}

// The warning of a chapter that ends inside a group (standard error).
const char cutOffWarning[] =
    "VORLEX WARNING: A.QMK ends inside a group: it was read as if closed.\n";

TEST_F(AutomaticRun, MalformedInputsNeverCrash) {
    // cutOff tells whether a group is still open at the end of the input. The strings with a zero
    // byte need an explicit length: all 24 bytes include the two closing parentheses, and 22 leave
    // them out, which turns the same input into a cut-off one.
    const struct {
        std::string input;
        bool cutOff;
    } cases[] = {
        {"", false},
        {"(QUILLMARK 4)\n(MAIN (BLOCK (NPARS 2)\n(PAR (T alpha", true},
        {"(QUILLMARK 4)\n(FONT 1 STANDARD 6", true},
        {"(FONT x STANDARD)(MAIN (BLOCK (PAR (T word (BOX (DIM 9 9)(T a", true},
        {")))(((\\", true},
        {std::string("\0\1\2\3\4\5\6\7\10\377(PAR (T \5\6 x))", 22), true},
        {std::string("\0\1\2\3\4\5\6\7\10\377(PAR (T \5\6 x))", 24), false},
        {"(FONT 1 STANDARD)(MAIN (BLOCK (NPARS 1)(PAR (T " + std::string(100000, 'q') + "))))",
         false},
        // Cut off after the last paragraph: the body is still open.
        {"(MAIN (BLOCK (NPARS 1)(PAR (T alpha beta))", true},
        {"(MAIN (BLOCK (NPARS 1)(PAR (T alpha beta))))", false},
    };
    for (const auto& c : cases) {
        fresh();
        e2e::RunResult r = book({c.input});
        SCOPED_TRACE(c.input.substr(0, 60));
        // Either exit code is accepted, as damaged input may be read or refused. A crash would
        // show as another code, and stray messages would show in the error output.
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.out;
        EXPECT_EQ(r.err, c.cutOff ? cutOffWarning : "");
    }
}

TEST_F(AutomaticRun, FullWordTableStillWritesTheIndex) {
    std::string text;
    // The third letter makes the words differ beyond 26 * 26 = 676: i = 5000 gives "wikh". The
    // table takes 5000 words, so the last one overflows it, and the 5000 before it must still be
    // written.
    for (int i = 0; i < 5001; ++i)
        text += std::string("w") + char('a' + i % 26) + char('a' + i / 26 % 26) +
                char('a' + i / 676) + " ";
    e2e::RunResult r = book({document({text})});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[HashTable::add] VORLEX ERROR: Table overflow.\nWriting BOOK.NDX...\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\r5000 words written.\n"), std::string::npos);
    EXPECT_TRUE(dir.exists("BOOK.NDX"));
}

TEST_F(AutomaticRun, DamagedChaptersNeverCrash) {
    const std::string chapter = e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/CHAP1.QMK");
    // The noise contains a zero byte, so its length is taken from sizeof, less the final
    // terminator; a plain conversion to std::string would stop at that byte.
    const char noise[] = "()\\\\~ \n\r\t\0\1\5\10\32\377(E S)(BOX (DIM 9 9)(F 6)(FONT 6 X)(PAR (T ";
    int round = 0;
    for (const std::string& damaged :
         vorlextest::damagedCopies(chapter, std::string(noise, sizeof noise - 1), 12345)) {
        fresh();
        e2e::RunResult r = book({damaged});
        // The number of the round identifies the damaged copy in a failure message.
        SCOPED_TRACE(round++);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.out;
        EXPECT_TRUE(r.err.empty() || r.err == cutOffWarning) << r.err;
        // A run that reports success must have left an index, unless it says that there were no
        // words to write.
        if (r.exitCode == 0 && r.out.find("No words in table") == std::string::npos) {
            EXPECT_TRUE(dir.exists("BOOK.NDX")) << r.out;
        }
    }
}

#endif

} // namespace
