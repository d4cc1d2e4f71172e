// A malformed line document ends in a report or a complete run, never a
// crash, a hang or an overrun, and a complete run's output is a fixed point
// of the next run.
#include "tests/tallix3_fixture.h"

#include <string>
#include <vector>

namespace {

using tallix3test::kHead;
using tallix3test::LineBook;

// A literal's bytes, NULs included.
template <size_t N> std::string bytes(const char (&text)[N]) {
    // N counts the NUL that the compiler puts after a literal, so N - 1 bytes are the text itself.
    // The explicit length keeps NULs inside the text, where building a string from the bare
    // pointer would stop at the first one.
    return std::string(text, N - 1);
}

class LineSafety : public LineBook {
  protected:
    // A skip in the base SetUp only returns from that function, so it has to be asked for here
    // before the styles file is written.
    void SetUp() override {
        LineBook::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "E - 1 . 1\nH - 1 . 1\n");
    }
};

TEST_F(LineSafety, MalformedDocumentsEndInAReportOrACompleteRunThatIsAFixedPoint) {
    // One document with a header, rows above and below, a footnote, form feeds and escapes. It
    // ends without a line feed, and the cases below use it only cut short.
    const std::string full =
        kHead + std::string("\\pPS3\n\\H\nhead \\2E\n\\=\n\\+up \\2E\n\\2E\\1 and \\\\ \\2H\\A\\, "
                            "\\Fx\\]y\\[\f\n\\-low\\ \n\\N\n\\2E\n\\=\n\\2?\\1\\^end");
    std::string binary;
    // A fixed seed gives the same 20000 bytes on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps without undefined behaviour, and the byte comes from bits 16 to 23 because
    // the low bits of such a generator repeat after short periods.
    for (unsigned i = 0, x = 12345; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        binary += static_cast<char>((x >> 16) & 0xFF);
    }
    std::string manyUpper, longRow, manyLines;
    for (int i = 0; i < 20000; ++i)
        manyUpper += "\\+\\2E\\1 x\n";
    for (int i = 0; i < 20000; ++i)
        longRow += "\\2E\\1 ";
    for (int i = 0; i < 20000; ++i)
        manyLines += "\\2E\\1 row\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"only the format line", "\\1qm"},
        {"no format line", "text \\2E\n\\U2COUNTER\n\\2E\n"},
        {"cut in every place", ""}, // filled below
        {"binary bytes", binary},
        {"binary bytes after the head", kHead + binary},
        {"only backslashes", std::string(5001, '\\')},
        {"NUL bytes", kHead + bytes("a\0\\2E\0\\\0x\n\\U\0COUNTER\n")},
        {"carriage returns and a Ctrl-Z", kHead + std::string("\\2E\r\r\n\\2E\ra\r\n\x1a\\2E\n")},
        {"a huge page start and font name",
         "\\1qm\n\\pPS99999999999\n\\U2" + std::string(100000, 'C') + "\n\\=\n\\2E\n"},
        {"many upper rows and no main row", kHead + manyUpper},
        {"many upper rows over a main row", kHead + manyUpper + "\\2E\\1 main\n"},
        {"a long row of variables", kHead + longRow + "\n\\-" + std::string(40000, '-') + "\n"},
        {"many rows", kHead + manyLines},
        {"a counter font that is no font", "\\1qm\n\\U\\COUNTER\n\\U COUNTER\n\\=\nx\\ \\\\\n"},
    };
    // The names are owned strings here, since those of the cut documents are put together at run
    // time.
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const auto& [name, text] : cases) {
        if (std::string(name) == "cut in every place") {
            // The lengths run 1, 4, 7 and so on, below the full size, and each one goes into the
            // case name so that a failure tells where the cut was.
            for (size_t n = 1; n < full.size(); n += 3)
                inputs.emplace_back(std::string(name) + " " + std::to_string(n), full.substr(0, n));
        } else {
            inputs.emplace_back(name, text);
        }
    }
    for (const auto& [name, text] : inputs) {
        SCOPED_TRACE(name);
        expectReportOrCompleteRun(text, true);
    }
}

} // namespace
