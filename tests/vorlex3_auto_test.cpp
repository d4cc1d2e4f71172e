// Automatic index runs of vorlex3 on small line-format documents: the whole
// index document is compared byte for byte with what the rules give.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/e2e_support.h"
#include "tests/vorlex_fixture.h"

namespace {

// Runs vorlex3 on documents built in memory and compares the index it writes with one built here
// from lists of entries. The expected index comes from indexDocument, which lays out entries and
// section headings by the same column rules that the tests check, so a change of layout has to be
// made in those helpers too. In the other direction, entriesOf reduces an index to plain entries,
// so that the two document formats can be compared. The tests are compiled only with HAVE_VORLEX3,
// and the comparison of formats needs HAVE_VORLEX as well. A BOOK.NDX left in the directory is
// input to the next run, which is why many tests call fresh between runs.
const char FONTS[] = "\\U1STANDARD\n\\U6SYMBOL\n";
const char GREEKFONTS[] = "\\U1STANDARD\n\\U3GREEK\n\\U6SYMBOL\n";
// The word scanning cases read documents with these fonts but expect GREEKFONTS in the index: a
// switch to bold is dropped from a word, so BOLD is not declared there, while GREEK is declared
// even if no entry uses it.
const char BOLDFONTS[] = "\\U1STANDARD\n\\U2BOLD\n\\U3GREEK\n\\U6SYMBOL\n";

// A line-format document: the format line, the font declarations and the
// rows of its body.
std::string document(const std::string& rows, const std::string& fonts = FONTS) {
    // Nothing is added after the rows, so a test can end its document without a line feed.
    return "\\1qm test\n" + fonts + rows;
}

// The characters an entry's text shows: a backslash code shows nothing, a
// doubled backslash one.
int shown(const std::string& text) {
    // For linear\6~\1algebra the two switches count nothing, so the result is 6 + 1 + 7 = 14.
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The increment steps over the character after the backslash in either case. For a
        // backslash at the very end it reads the terminating null of the string, which counts
        // nothing, and the loop ends.
        if (text[i] == '\\')
            n += text[++i] == '\\';
        else
            ++n;
    }
    return n;
}

// From text column n to the page column.
std::string pad(int n, int column) {
    // Column 0 means no page column: the pages follow the text after two plain spaces.
    if (column == 0) return "  ";
    std::string p;
    // With the default column 41, a text of 14 characters gets 25 blanks, up to 39, before the
    // closing code. A text that already reaches that far gets no blank at all, only the code.
    for (; n < column - 2; ++n)
        p += "\\ ";
    return p + "\\[";
}

// An entry of the index and its pages; "|" in the pages breaks the row.
struct Entry {
    std::string text;
    // May be empty: an included entry without pages still gets its padding, unlike a boring one.
    std::string pages;
};

// A boring entry ends right after its text. For the others a "|" closes the row and opens a new
// one padded from column 0, so with column 41 a continuation row starts with 39 blanks.
std::string entryRows(const Entry& e, bool boring, int column) {
    std::string rows = "\\+\n" + e.text;
    if (!boring) {
        rows += pad(shown(e.text), column);
        for (char c : e.pages)
            rows += c == '|' ? "\\,\n\\+\n" + pad(0, column) : std::string(1, c);
    }
    return rows + "\\,\n";
}

// The extra first row is empty and sets the heading apart from the entries above it.
std::string heading(const char* marker) {
    return std::string("\\+\n\\+\n<<<<<<<<<<<<<<<< ") + marker + " >>>>>>>>>>>>>>>>\\,\n\\-\n";
}

// The index document holding the given entries in its three sections.
std::string indexDocument(const std::vector<Entry>& included, const std::vector<Entry>& maybe,
                          const std::vector<std::string>& boring, const std::string& fonts = FONTS,
                          int column = 41) {
    // Included entries come first and have no heading of their own. The MAYBE and BORING headings
    // are written even if their sections are empty, so an empty list still leaves its heading in
    // the expected text.
    std::string d = "\\1qm Vorlex\n" + fonts;
    for (const Entry& e : included)
        d += entryRows(e, false, column);
    d += heading("MAYBE");
    for (const Entry& e : maybe)
        d += entryRows(e, false, column);
    d += heading("BORING");
    for (const std::string& text : boring)
        d += entryRows({text, ""}, true, column);
    return d + "\\=\n";
}

// The entries of an index document of either format, section by section,
// each as its text (a font switch written "{f}") and its page references.
std::vector<std::string> entriesOf(const std::string& index) {
    std::vector<std::string> out;
    std::string text;
    // A heading is reduced to its bare word but stays in the list. It marks where a section
    // starts, so an entry that moved to another section makes two lists differ.
    auto keep = [&out](std::string e) {
        e = std::regex_replace(e, std::regex("<+[- ]?(MAYBE|BORING)[- ]?>+"), "$1");
        e = std::regex_replace(e, std::regex(" +$"), "");
        out.push_back(e);
    };
    size_t at = 0;
    // Searching backwards from position 0 can match only there, which makes this a test for a
    // prefix.
    if (index.rfind("(QUILLMARK 4)", 0) == 0) {
        while ((at = index.find("\n(T ", at)) != std::string::npos) {
            // Skips the four characters of the match, so the next search starts inside this entry
            // and not at its beginning again.
            at += 4;
            std::string e = index.substr(at, index.find('\n', at) - at);
            e = std::regex_replace(e, std::regex("\\(E L\\)"), "");
            e = std::regex_replace(e, std::regex("\\(F (.)\\)"), "{$1}");
            // Has to come after the two replacements above: a line end or font switch at the end
            // of an entry would otherwise lose its own parenthesis and no longer be recognised.
            e = std::regex_replace(e, std::regex("\\)+$"), "");
            keep(e);
        }
        return out;
    }
    // Rows before the first \+ or \- belong to the format line and the font declarations and are
    // no entries.
    bool body = false;
    std::string pending;
    for (size_t end; at < index.size(); at = end + 1) {
        end = index.find('\n', at);
        // A last row without a line feed ends at the end of the text; the step to end + 1 then
        // stops the loop.
        if (end == std::string::npos) end = index.size();
        std::string row = index.substr(at, end - at);
        if (row.rfind("\\+", 0) == 0 || row.rfind("\\-", 0) == 0) {
            body = true;
            continue;
        }
        if (!body || row.rfind("\\=", 0) == 0) continue;
        row = std::regex_replace(row, std::regex("\\\\,$"), "");
        // Decided before the next replacements, because they turn the blank codes that mark a
        // continuation row into a single space.
        const bool continued =
            row.rfind("\\ ", 0) == 0 || row.rfind("\\[", 0) == 0 || row.rfind("  ", 0) == 0;
        // The padding shrinks to one space, so the result does not depend on the page column:
        // alpha, its 34 blanks and the page 1 become "alpha 1".
        row = std::regex_replace(row, std::regex("(\\\\ )*\\\\\\["), " ");
        row = std::regex_replace(row, std::regex("\\\\([0-9!-*])"), "{$1}");
        if (continued) {
            // The row before still ends in a comma and a space, so "8, " and "9" join to "8, 9".
            pending += row.substr(row.find_first_not_of(' '));
        } else {
            // An entry is complete only when the next one starts, since continuation rows may
            // follow; the last one is kept after the loop.
            if (!pending.empty()) keep(pending);
            pending = row;
        }
    }
    if (!pending.empty()) keep(pending);
    return out;
}

#ifdef HAVE_VORLEX3

class LineAutomaticRun : public vorlextest::IndexRun {
  protected:
    LineAutomaticRun() : IndexRun("vorlex3") {}
    e2e::RunResult vorlex3(const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {}) {
        return run(args, env);
    }
};

TEST_F(LineAutomaticRun, WritesTheWholeIndexDocument) {
    // A, B, 1990, 3-12, xiv and Ray's do not reach the index. The tied phrase is included at once,
    // while the single words alpha and x-ray go to the MAYBE section.
    dir.write("T.QMK", document("A B alpha 1990 3-12 xiv Ray's x-ray\nlinear\\6~\\1algebra\n"));
    e2e::RunResult r = vorlex3({"T", "-a", "-b", ""});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Reading T.QMK...\n4 words read.\nWriting T.NDX...\n3 words written.\n");
    // Written out in full and not built by indexDocument, so that an error shared by the program
    // and the helpers above would show here.
    EXPECT_EQ(
        dir.read("T.NDX"),
        "\\1qm Vorlex\n"
        "\\U1STANDARD\n"
        "\\U6SYMBOL\n"
        "\\+\n"
        "linear\\6~\\1algebra\\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ "
        "\\ \\ \\ \\[1\\,\n"
        "\\+\n"
        "\\+\n"
        "<<<<<<<<<<<<<<<< MAYBE >>>>>>>>>>>>>>>>\\,\n"
        "\\-\n"
        "\\+\n"
        "alpha\\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ "
        "\\ \\ \\ \\ \\ \\ \\ \\[1\\,\n"
        "\\+\n"
        "x-ray\\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ "
        "\\ \\ \\ \\ \\ \\ \\ \\[1\\,\n"
        "\\+\n"
        "\\+\n"
        "<<<<<<<<<<<<<<<< BORING >>>>>>>>>>>>>>>>\\,\n"
        "\\-\n"
        "\\=\n");
    // There was no index before this run, so there is nothing to keep as a backup.
    EXPECT_FALSE(dir.exists("T.OLD"));
}

TEST_F(LineAutomaticRun, ProgressLines) {
    // One queue and one "Reading" line for the whole document.
    std::string rows;
    // Gives 250 different words of three letters, for example wbb for i = 27, with a row end after
    // every ninth. With the word "last" that makes 251 written; the count for reading is one
    // higher.
    for (int i = 0; i < 250; ++i)
        rows += std::string("w") + char('a' + i % 26) + char('a' + i / 26) + (i % 9 ? " " : "\n");
    e2e::RunResult r = book({document(rows + "\nlast\n")});
    EXPECT_EQ(r.out, "Reading A.QMK...\n100 words read.\r200 words read.\r252 words read.\n"
                     "Writing BOOK.NDX...\n100 words written.\r200 words written.\r251 words "
                     "written.\n");
}

struct ScanCase {
    const char* name;
    std::string rows;
    // The boring list is left out because no case here has a dictionary or an earlier index that
    // could supply one.
    std::vector<Entry> included, maybe;
};

TEST_F(LineAutomaticRun, WordScanning) {
    // A run of 300 letters is cut into 234 and 66. The shorter piece is listed first because it is
    // the beginning of the longer one.
    const std::string a234(234, 'a'), a66(66, 'a');
    // In the form feed case the words of a row take the page the row starts on, and a row with
    // form feeds raises the page by one for the next row, however many it has. So alpha is on 1,
    // the lower row on 2, beta on 3, the upper row on 3 too, gamma and delta on 4, and epsilon on
    // 5 despite the form feed before it. Words in lower and upper rows are not indexed, but their
    // form feeds count.
    const ScanCase cases[] = {
        {"a font switch inside a word is kept for a font that is not alphabetic",
         "mi\\3x\\1ed bo\\2ld\\1face",
         {},
         {{"boldface", "1"}, {"mi\\3x\\1ed", "1"}}},
        {"characters of other fonts are kept with their switches and count for nothing",
         "\\3ab\\1cd \\3xy\\1",
         {},
         {{"\\3a\\1\\3b\\1cd", "1"}}},
        {"symbol font letters separate",
         "angle\\6q\\1between",
         {},
         {{"angle", "1"}, {"between", "1"}}},
        {"an escaped backslash is no letter",
         "back\\\\slash \\3\\\\\\1ok",
         {},
         {{"\\3\\\\\\1ok", "1"}}},
        {"tied phrase",
         "linear\\6~\\1algebra rocks",
         {{"linear\\6~\\1algebra", "1"}},
         {{"rocks", "1"}}},
        {"a hyphen before \\A joins the rows",
         "exam-\\A rest of the row\n\\-below\nple co-\nop",
         {},
         {{"co-", "1"}, {"example", "1"}, {"op", "1"}}},
        {"form feeds and lower rows count each row's page once",
         "alpha\f\f\n\\-lower\f\nbeta\n\\+upper\f\ngamma\\\f delta\n\fepsilon",
         {},
         {{"alpha", "1"}, {"beta", "3"}, {"delta", "4"}, {"epsilon", "5"}, {"gamma", "4"}}},
        {"\\= ends the text", "alpha\\=beta\ngamma", {}, {{"alpha", "1"}}},
        {"blank codes separate",
         "alpha\\[beta\\ gamma\\^delta",
         {},
         {{"alpha", "1"}, {"beta", "1"}, {"delta", "1"}, {"gamma", "1"}}},
        {"codes that deliver nothing",
         "ex\\Bample con\\Atinue ab\\Fxcd no\\N1te br\\]xace\\,\\/\\@",
         {},
         {{"abcd", "1"}, {"brace", "1"}, {"continue", "1"}, {"example", "1"}, {"note", "1"}}},
        {"a NUL byte is a blank",
         std::string("alpha\0beta", 10),
         {},
         {{"alpha", "1"}, {"beta", "1"}}},
        {"the last line without a line feed", "alpha\nomega", {}, {{"alpha", "1"}, {"omega", "1"}}},
        {"long runs are cut after 234 characters",
         std::string(300, 'a'),
         {},
         {{a66, "1"}, {a234, "1"}}},
        {"a long line is read whole", std::string(70000, ' ') + "far\n", {}, {{"far", "1"}}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the index of the case before, which the run would otherwise read as its previous
        // index and merge into the result.
        fresh();
        e2e::RunResult r = book({document(c.rows, BOLDFONTS)});
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument(c.included, c.maybe, {}, GREEKFONTS));
    }
}

TEST_F(LineAutomaticRun, HeaderBlocksAreSkipped) {
    // None of the four \= rows ends the text here: the first follows the declarations and the
    // others close the header, note and footer blocks. In body text, outside such a block, the
    // same code does end it. The row with "above" is an upper row and is left out, and \N1 in the
    // body delivers nothing, so "text" is still read.
    book({"\\1qm\n\\pPS1\n\\U1STANDARD\n\\=\n\\Hheading\npage header words\n\\=\n\\Nnote\n"
          "footnote words\n\\= end\n\\Fx\nfooter words\n\\=\n\\+above\nbody\\N1 text\n"});
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({}, {{"body", "1"}, {"text", "1"}}, {}, "\\U1STANDARD\n"));
}

TEST_F(LineAutomaticRun, AFileThatIsNoLineFormatDocumentIsReadAsText) {
    // The first document declares the standard font; the second has no
    // format line, the third a header line without a backslash: both are
    // read from where their header stopped, in the standard font.
    book({document("alpha\f\n"), "beta \\3x\\1\n", "\\1qm\n\\U3GREEK\ngamma\n"}, {"-p", "2-1"});
    // With a chapter in the page option, each document starts a new chapter at page 1. GREEK comes
    // from the third document, whose declaration is still used although its header stops at the
    // row after it.
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({}, {{"alpha", "2-1"}, {"beta", "3-1"}, {"gamma", "4-1"}}, {},
                            "\\U1STANDARD\n\\U3GREEK\n\\U6SYMBOL\n"));
}

TEST_F(LineAutomaticRun, PagesRunOnFromDocumentToDocument) {
    // The first document starts at 5; each of its two rows has a form feed, which leads to 7. The
    // next document starts a new page, so gamma is on 8, and its form feed counts only afterwards.
    // That gives 9, and the third document starts on 10.
    book({document("alpha\fbeta\n\f\n"), document("\fgamma\n"), document("delta\n")}, {"-p", "5"});
    EXPECT_EQ(
        dir.read("BOOK.NDX"),
        indexDocument({}, {{"alpha", "5"}, {"beta", "5"}, {"delta", "10"}, {"gamma", "8"}}, {}));
}

TEST_F(LineAutomaticRun, ColumnsAndContinuationRows) {
    std::string text = "word";
    // Each form feed stands at the end of a row, so the twelve words fall on pages 1 to 12 and
    // make one entry with twelve references.
    for (int i = 0; i < 11; ++i)
        text += "\f\nword";
    book({document(text)});
    // From column 41 a reference and its comma may end at column 66.
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({}, {{"word", "1, 2, 3, 4, 5, 6, 7, 8, |9, 10, 11, 12"}}, {}));
    fresh();
    book({document(text)}, {"-c", "0", "-r", "20"});
    EXPECT_EQ(
        dir.read("BOOK.NDX"),
        indexDocument({}, {{"word", "1, 2, 3, 4, 5, 6, |7, 8, 9, 10, 11, 12"}}, {}, FONTS, 0));
    fresh();
    // The 50 letters already pass column 30, so no blank is written and the page code follows the
    // text directly.
    book({document(std::string(50, 'q'))}, {"-c", "30"});
    EXPECT_EQ(dir.read("BOOK.NDX"),
              indexDocument({}, {{std::string(50, 'q'), "1"}}, {}, FONTS, 30));
}

TEST_F(LineAutomaticRun, TheIndexReadBackKeepsEveryClassificationAndPage) {
    // A hand-made previous index supplies a boring word and an include
    // marker; the run adds phrases, chapters and pages in three sections.
    dir.write("BOOK.NDX", document("\\+\nkept\\ \\[9\\,\n\\+\n<< BORING >>\n\\+\ntedious\\,\n"
                                   "INCLUDE\nvital\n\\="));
    // With -f the tied "linear algebra" is turned round and sorted under "algebra", while
    // "abstract,\6~\1algebra" has its comma already and stays. The word behind \= is not read.
    const std::string a = document("linear\\6~\\1algebra tedious vital\f\nkept "
                                   "abstract,\\6~\\1algebra\f\nnew words here\n\\=after\n");
    // Its Greek font appears in the expected declarations, although no word uses it.
    const std::string b = document("more new words", GREEKFONTS);
    e2e::RunResult r = book({a, b}, {"-p", "iv-3", "-f"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string first = dir.read("BOOK.NDX");
    // The old page 9 of "kept" is gone: an entry of the previous index keeps its section but gets
    // its pages from this run. The words "new" and "words" occur in both documents and collect a
    // page from each.
    EXPECT_EQ(first,
              indexDocument(
                  {{"abstract,\\6~\\1algebra", "IV-4"},
                   {"algebra,\\6~\\1linear", "IV-3"},
                   {"kept", "IV-4"},
                   {"vital", "IV-3"}},
                  {{"here", "IV-5"}, {"more", "V-1"}, {"new", "IV-5, V-1"}, {"words", "IV-5, V-1"}},
                  {"tedious"}, "\\U1STANDARD\n\\U3GREEK\n\\U6SYMBOL\n"));
    // Read back as the previous index: the same index again, the first kept
    // as the backup.
    book({a, b}, {"-p", "iv-3", "-f"});
    // The arguments are the same as before, so the only difference is the index that the first run
    // left.
    EXPECT_EQ(dir.read("BOOK.NDX"), first);
    EXPECT_EQ(dir.read("BOOK.OLD"), first);
    // Read as an input with its pages: every entry in its section with its
    // pages.
    dir.write("COPY.NDX", first);
    // There is no -f this time, so the phrases have to come over already turned round. Pages such
    // as IV-4 come from the entries themselves and are not counted from the start given by -p.
    r = vorlex3({"COPY.NDX", "-i", "OTHER", "-a", "-b", "", "-p", "iv-3"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(dir.read("OTHER.NDX"), first);
}

TEST_F(LineAutomaticRun, SymbolFontElsewhere) {
    // The tie is the tilde of the font named SYMBOL, wherever it sits, also
    // in the dictionary and the previous index: a dictionary's phrase in the
    // boring section is included, and the flipped phrase read back merges
    // with the document's own.
    const char fonts[] = "\\U1STANDARD\n\\U3SYMBOL\n";
    dir.write("DICT.NDX", document("BORING\nspectral\\3~\\1theorem\n", fonts));
    const std::string a = document("linear\\3~\\1algebra spectral theorem\n", fonts);
    // Only the phrase tied in the document is turned round. "spectral theorem" stands there as two
    // words with a blank between them, is recognised through the dictionary, and is written as the
    // dictionary has it.
    const std::string expected = indexDocument(
        {{"algebra,\\3~\\1linear", "1"}, {"spectral\\3~\\1theorem", "1"}}, {}, {}, fonts);
    dir.write("A.QMK", a);
    e2e::RunResult r = vorlex3({"A", "-a", "-f", "-b", "DICT", "-i", "BOOK"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(dir.read("BOOK.NDX"), expected);
    r = vorlex3({"A", "-a", "-f", "-b", "DICT", "-i", "BOOK"});
    EXPECT_EQ(dir.read("BOOK.NDX"), expected);
}

TEST_F(LineAutomaticRun, ATieJoinsOnlyTwoWordParts) {
    // A tie with a blank on one side joins nothing, so "see", "word", "this" and "too" stay single
    // words, and the single letters x and y are dropped. Two ties in a row count as one: a and b
    // form a phrase, which -f turns round.
    dir.write("CH1.QMK", document("see \\6~\\1word and this\\6~\\1 too x,\\6~\\1 y \\6~\\1 alpha "
                                  "a\\6~\\1\\6~\\1b\n"));
    e2e::RunResult r = vorlex3({"CH1", "-a", "-b", "", "-i", "BOOK", "-f"});
    EXPECT_EQ(r.out, "Reading CH1.QMK...\n8 words read.\nWriting BOOK.NDX...\n7 words written.\n");
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({{"b,\\6~\\1a", "1"}},
                                                  {{"alpha", "1"},
                                                   {"and", "1"},
                                                   {"see", "1"},
                                                   {"this", "1"},
                                                   {"too", "1"},
                                                   {"word", "1"}},
                                                  {}));
    // A previous index written before holds such entries: they are read as
    // the mended words.
    fresh();
    // "this" is kept without pages because the document does not contain it. The mended "word"
    // merges with the document's own word and takes page 1 in place of 4.
    dir.write("BOOK.NDX", document("\\+\nthis\\6~\\1\\ \\[3\\,\n\\+\n\\6~\\1word\\ \\[4\\,\n"));
    dir.write("CH1.QMK", document("word\n"));
    r = vorlex3({"CH1", "-a", "-b", "", "-i", "BOOK"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({{"this", ""}, {"word", "1"}}, {}, {}));
}

TEST_F(LineAutomaticRun, LeavingOutAPhraseSearchChangesNothing) {
    // The search for a phrase of "covered" finds none, but building it
    // unflips the tied phrase after it; the index holds the same entry
    // whether or not an entry could start such a phrase.
    dir.write("CH1.QMK", document("covered you,\\6~\\1\\3work,\\1 here\n", GREEKFONTS));
    // The comma of the Greek font is no flip's comma.
    const std::string text = "you,\\6~\\1\\3w\\1\\3o\\1\\3r\\1\\3k\\1\\3,\\1";
    // The line feed in front and the row end behind make the search match a whole row, not a part
    // of a longer entry.
    const std::string phrase = "\n" + text + pad(shown(text), 41) + "1\\,\n";
    e2e::RunResult r = vorlex3({"CH1", "-a", "-b", "", "-i", "BOOK"});
    EXPECT_EQ(r.out, "Reading CH1.QMK...\n4 words read.\nWriting BOOK.NDX...\n3 words written.\n");
    EXPECT_NE(dir.read("BOOK.NDX").find(phrase), std::string::npos) << dir.read("BOOK.NDX");
    fresh();
    // Now "covered" begins a known phrase, so the search is really made; in the run above no entry
    // could start one.
    dir.write("DICT.NDX", document("INCLUDE covered\\6~\\1thing\n", GREEKFONTS));
    r = vorlex3({"CH1", "-a", "-b", "DICT", "-i", "BOOK"});
    EXPECT_EQ(r.exitCode, 0);
    const std::string known = dir.read("BOOK.NDX");
    EXPECT_NE(known.find(phrase), std::string::npos) << known;
    EXPECT_NE(known.find("\ncovered\\6~\\1thing\\ "), std::string::npos) << known;
}

TEST_F(LineAutomaticRun, DictionarySections) {
    // Words before the first marker are boring, and a marker holds until the next one. Only the
    // upper-case forms are markers: "Maybe" after INCLUDE is an ordinary included word. The count
    // of 10 takes in the three markers.
    dir.write("BORING.NDX", document("the of and\nMAYBE skipped BORING dull INCLUDE vital Maybe\n",
                                     "\\U1STANDARD\n"));
    e2e::RunResult r = book({document("the of and skipped dull vital Maybe kept\n")});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Every word of a line-format dictionary is an entry.
    EXPECT_EQ(r.out.rfind("Reading BORING.NDX...\n10 words read.\n", 0), 0u) << r.out;
    // The BORING section stays empty although the document contains "the", "of", "and" and "dull":
    // boring words of the dictionary are not repeated in the index.
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({{"Maybe", "1"}, {"vital", "1"}},
                                                  {{"kept", "1"}, {"skipped", "1"}}, {}));
}

TEST_F(LineAutomaticRun, NothingToWrite) {
    // A previous index that is no line-format document is read as text:
    // this one holds no word.
    dir.write("BORING.NDX", document("the of\n"));
    dir.write("BOOK.NDX", "1990 12\n");
    e2e::RunResult r = book({document("the of the")});
    EXPECT_EQ(r.exitCode, 0);
    const std::string nowords = "No words in table--index file not written.";
    ASSERT_GE(r.out.size(), nowords.size());
    // Compares the very end of the output, so the message has to be the last thing printed, with
    // no line feed after it.
    EXPECT_EQ(r.out.substr(r.out.size() - nowords.size()), nowords);
    EXPECT_EQ(dir.read("BOOK.NDX"), "1990 12\n");
    EXPECT_FALSE(dir.exists("BOOK.OLD"));
}

TEST_F(LineAutomaticRun, FatalErrorStillWritesTheIndex) {
    // The system directory named by QMKFILES is not needed for an automatic
    // run, and the fatal path returns from it to the user's directory.
    const std::string previous = document("\\+\nkept\\,\n");
    dir.write("BOOK.NDX", previous);
    dir.write("A.QMK", document("alpha\n"));
    // Puts GREEK at position 6, where the first document has SYMBOL. The run stops there, so
    // "beta" is missing below, but what was read before is still written.
    dir.write("B.QMK", document("beta\n", "\\U6GREEK\n"));
    e2e::RunResult r =
        vorlex3({"A", "B", "-i", "BOOK", "-a", "-b", ""}, {"QMKFILES=" + dir.path() + "/nowhere"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Reading BOOK.NDX...\n1 words read.\nReading A.QMK...\n2 words read.\n"
                     "[ft_read] VORLEX ERROR: Font position conflict: GREEK.\n"
                     "Writing BOOK.NDX...\n2 words written.\n");
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({{"kept", ""}}, {{"alpha", "1"}}, {}));
    EXPECT_EQ(dir.read("BOOK.OLD"), previous);
}

TEST_F(LineAutomaticRun, IndexTakesTheLineEndsOfTheFirstDocument) {
    // The backslash stands right before the line end, so the carriage return comes where a code
    // character is expected. The two words still have to be kept apart.
    book({vorlextest::withCrlf(document("alpha\\\nbeta\n"))});
    EXPECT_EQ(dir.read("BOOK.NDX"),
              vorlextest::withCrlf(indexDocument({}, {{"alpha", "1"}, {"beta", "1"}}, {})));
}

// A file whose reading fails part-way is unreadable, not a shorter file.
// (Reading /proc/self/mem from its start always fails.)
TEST_F(LineAutomaticRun, FileThatCannotBeReadIsReported) {
    dir.write("A.QMK", document("alpha\n"));
    ASSERT_EQ(symlink("/proc/self/mem", dir.file("B.QMK").c_str()), 0);
    e2e::RunResult r = vorlex3({"A", "B", "-i", "BOOK", "-a", "-b", ""});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("[cd_readFiles] VORLEX ERROR: Can't open file B.QMK.\n"),
              std::string::npos)
        << r.out;
    // The document read before the failure is still indexed, as after the font conflict above.
    EXPECT_EQ(dir.read("BOOK.NDX"), indexDocument({}, {{"alpha", "1"}}, {}));
}

TEST_F(LineAutomaticRun, MalformedInputsNeverCrash) {
    std::string binary;
    // The factor is odd, so 256 steps in a row give every byte value once, and the 4096 bytes go
    // through them 16 times.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    const std::string inputs[] = {
        "",
        "no format line at all, just words\n",
        binary,
        "\\1qm\n\\U1STANDARD\n" + binary,
        "\\1qm\n\\U1STANDARD\n" + std::string(3000000, 'q'),
        "\\1qm\n\\U1STANDARD\n" + std::string(1000000, '\\'),
        "\\1qm\n\\U1STANDARD\n" + std::string(1000000, '\f') + "word",
        "\\1qm\n\\U\n\\U1\n\\U1STANDARD\nword\n",
        "\\1qm\n\\U1STANDARD\n\\H\nheader without its end\n",
        "\\1qm\n\\U1STANDARD\n\\N",
        "\\1qm\n\\U1STANDARD\n\\+\n\\+\n\\-\n",
        "\\1qm\n\\U1STANDARD\nend-\\A",
        "\\1qm\n\\U1STANDARD\n\\U" + std::string(100000, 'X') + "\nword\n",
    };
    for (const std::string& input : inputs) {
        fresh();
        e2e::RunResult r = book({input});
        // Success and a reported error are both accepted. What matters is that the run ends with
        // one of these two codes and writes nothing to standard error.
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(LineAutomaticRun, DamagedChaptersNeverCrash) {
    const std::string chapter =
        e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/line/CHAP1.QMK");
    // Holds a null byte in the middle, so its length has to come from sizeof, less one for the
    // terminator; as a plain C string it would be cut there.
    const char noise[] = "\\\\+-A=U3\n\r\t\0\1\f\32\377~ \\6~\\1\\N\\]\\F";
    int round = 0;
    for (const std::string& damaged :
         vorlextest::damagedCopies(chapter, std::string(noise, sizeof noise - 1), 54321)) {
        fresh();
        e2e::RunResult r = book({damaged});
        SCOPED_TRACE(round++);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// The example book and its line-format twin, copied into the directory.
void copyExample(const e2e::ScratchDir& dir, const std::string& folder) {
    // The folder has to end in a slash, or be empty for the files directly under examples.
    for (const char* name : {"CHAP1.QMK", "CHAP2.QMK", "CHAP3.QMK", "BORING.NDX"})
        dir.write(name, e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/" + folder + name));
}

TEST_F(LineAutomaticRun, SecondRunWritesTheSameIndex) {
    copyExample(dir, "line/");
    std::vector<std::string> args = {"CHAP1", "CHAP2", "CHAP3", "-i", "BOOK", "-a"};
    // The first run has no index to read; the second reads the one it left and has to write the
    // same bytes.
    ASSERT_EQ(vorlex3(args).exitCode, 0);
    const std::string first = dir.read("BOOK.NDX");
    EXPECT_NE(first.find("\nlinear\\6~\\1algebra\\ "), std::string::npos);
    ASSERT_EQ(vorlex3(args).exitCode, 0);
    EXPECT_EQ(dir.read("BOOK.NDX"), first);
    EXPECT_EQ(dir.read("BOOK.OLD"), first);
    args.push_back("-f");
    ASSERT_EQ(vorlex3(args).exitCode, 0);
    // The first run with -f starts from an index with phrases in their natural order, so its
    // result may differ from that. Only the second starts from an index made with the same options
    // and can be compared with its backup.
    ASSERT_EQ(vorlex3(args).exitCode, 0);
    EXPECT_EQ(dir.read("BOOK.NDX"), dir.read("BOOK.OLD"));
}

#ifdef HAVE_VORLEX
TEST_F(LineAutomaticRun, TheExampleBookGivesTheSameEntriesInBothFormats) {
    e2e::ScratchDir structured;
    copyExample(structured, "");
    copyExample(dir, "line/");
    // Both directories keep their BOOK.NDX between the rounds, so the second round also reads the
    // index of the first as its previous one.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"-f", "-p", "iv-3"}}) {
        std::vector<std::string> args = {"CHAP1", "CHAP2", "CHAP3", "-i", "BOOK", "-a"};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_EQ(e2e::run(e2e::program("vorlex"), args, structured.path()).exitCode, 0);
        ASSERT_EQ(vorlex3(args).exitCode, 0);
        const std::vector<std::string> entries = entriesOf(structured.read("BOOK.NDX"));
        // Two empty lists would be equal too, so this makes sure that entries were really found.
        EXPECT_GT(entries.size(), 90u);
        EXPECT_EQ(entriesOf(dir.read("BOOK.NDX")), entries);
    }
}
#endif

#endif

} // namespace
