// Malformed documents, style files, reference files and argument files end
// in a report or a complete run, never a crash or a hang
// (tallix_twins_test.cpp shows for both builds that a run that fails while
// writing, or is killed, loses nothing).
#include "tests/tallix_fixture.h"

#include <string>
#include <vector>

namespace {

using tallixtest::Book;
using tallixtest::cf;
using tallixtest::doc;

// Feeds damaged input to the numberer in a scratch directory and judges it by exit code, report
// and the state of DOC.QMK. The first test damages the document and keeps the one-counter style
// file from SetUp; the second keeps a sound document and damages the style file, the reference
// file and the argument file in turn. A run rewrites DOC.QMK, so each step writes its input afresh
// before running.
class Safety : public Book {
  protected:
    void SetUp() override {
        Book::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "E - 1 . 1\n");
    }
};

TEST_F(Safety, MalformedDocumentsEndInAReportOrACompleteRun) {
    const std::string head = "(QUILLMARK 4)\n" + std::string(tallixtest::kFonts) + "\n";
    const std::string full =
        doc({cf("E") + " and " + cf("E") + "(BOX (DIM 1 1)\n(T " + cf("E") +
             "x))(N (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T " + cf("E") + "y))\n)\n)."});
    // A linear congruential generator gives the same bytes on every run: unsigned x wraps modulo
    // 2^32, and bits 16 to 23 become the byte. The first step gives x = 3554416254 and so the byte
    // 220.
    std::string binary;
    for (unsigned i = 0, x = 12345; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        binary += static_cast<char>((x >> 16) & 0xFF);
    }
    // None of the 3000 notes is closed, so the text is deeply nested and also ends in the middle;
    // deepBoxes does the same with cells.
    std::string deepNotes = head + "(MAIN (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T ";
    for (int i = 0; i < 3000; ++i)
        deepNotes += cf("E") + "(N (BLOCK (NPARS 1)(PAR (T ";
    std::string deepBoxes = head + "(MAIN (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T ";
    for (int i = 0; i < 3000; ++i)
        deepBoxes += "(BOX (DIM 1 1)(CINFO 1 1 L)(T " + cf("E");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut inside the font table", head.substr(0, 30)},
        {"cut in every place", ""}, // filled below
        {"only closing parentheses", std::string(5000, ')')},
        {"only opening parentheses", std::string(100000, '(')},
        {"a lone backslash at the end", head + "(MAIN (BLOCK (NPARS 1)\n(PAR (T a\\"},
        {"binary bytes", binary},
        {"binary bytes in a run",
         head + "(MAIN (BLOCK (NPARS 1)\n(PAR (T " + cf("E") + binary + "))))"},
        {"control bytes after a counter letter", head + "(MAIN (BLOCK (NPARS 1)\n(PAR (T " +
                                                     cf("E") + std::string("\x01\x05\x08", 3) +
                                                     ")))"},
        {"a huge paragraph count",
         head + "(MAIN (BLOCK (NPARS 32767)(NPARS 99999999)(PAR (T " + cf("E") + ".))))"},
        {"a huge box",
         head + "(MAIN (BLOCK (NPARS 1)(PAR (T (BOX (DIM 30000 30000)(T " + cf("E") + "x)))))"},
        {"malformed fonts and page start",
         "(QUILLMARK 4)\n(FONT - x -5 COUNTER 2 +)\n(DOC (PGSTART -)(PGSTART x))\n(MAIN (BLOCK "
         "(NPARS 1)\n(PAR (T (F 2)E(F 1).)))"},
        {"notes nested deeply", deepNotes},
        {"boxes nested deeply", deepBoxes},
    };
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const auto& [name, text] : cases) {
        if (std::string(name) == "cut in every place") {
            // Cuts fall after 1, 8, 15, ... bytes, and the length in the trace name tells which
            // prefix failed. The empty prefix is a case of its own.
            for (size_t n = 1; n < full.size(); n += 7)
                inputs.emplace_back(std::string(name) + " " + std::to_string(n), full.substr(0, n));
        } else {
            inputs.emplace_back(name, text);
        }
    }
    for (const auto& [name, text] : inputs) {
        SCOPED_TRACE(name);
        // With false, the second run on an accepted document's output may end in a report too;
        // only other exit codes fail.
        expectReportOrCompleteRun(text, false);
    }
}

TEST_F(Safety, MalformedStyleReferenceAndArgumentFilesAreSurvived) {
    // The text holds a step, a numbered reference and a label without a definition, so both the
    // style file and the reference file bear on it.
    const std::string text = doc({cf("E") + ", " + cf("e") + "1, " + cf("<lab") + "."});
    // The binary entry starts with a zero byte, so its length is passed explicitly; without it the
    // string would be empty.
    const std::vector<std::pair<const char*, std::string>> styles = {
        {"a cycle of parents", "E F 1 . 1\nF E 1 . 1\n"},
        {"its own parent", "E E 1 . 1\n"},
        {"long fields and odd styles", "EX FOO zz ::: 99999999\nF - # \x01 -3\n"},
        {"a long line", std::string(5000, 'E') + "\n"},
        {"binary", std::string("\x00\xff\x01 E - \x7f", 9)},
    };
    for (const auto& [name, style] : styles) {
        SCOPED_TRACE(name);
        dir.write("CONFIG.NUM", style);
        dir.write("DOC.QMK", text);
        e2e::RunResult r = tallix({"DOC"});
        // Odd styles must not be fatal: unlike a damaged document, they have to end in exit code
        // 0.
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
    // The loop above leaves its last, binary style file behind; a sound one lets the next loop
    // test the reference file alone.
    dir.write("CONFIG.NUM", "E - 1 . 1\n");
    const std::vector<std::pair<const char*, std::string>> refs = {
        {"incomplete entry", "lab E"},
        {"odd letters and labels", "lab e 2\nxyz 1 3\n" + std::string(200, 'q') + " E 1.2.3\n"},
        {"numbers without digits and huge ones", "lab E II.x\nbig E 99999999999.7\n"},
        {"binary", std::string("\x00\xff lab E \x01", 11)},
    };
    for (const auto& [name, ref] : refs) {
        SCOPED_TRACE(name);
        dir.write("DOC.NUM", ref);
        dir.write("DOC.QMK", text);
        e2e::RunResult r = tallix({"DOC"});
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
    // The argument file holds one word of 100000 characters and then names itself, so reading it
    // must cope with both length and self-inclusion. Either exit code will do, but DOC.QMK must
    // stay unnumbered.
    dir.write("ARGS", std::string(100000, 'x') + " @ARGS DOC\n");
    dir.write("DOC.QMK", text);
    e2e::RunResult r = tallix({"@ARGS"});
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode;
    EXPECT_EQ(dir.read("DOC.QMK"), text);
}

} // namespace
