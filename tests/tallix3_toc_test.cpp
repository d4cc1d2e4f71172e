// The table of contents of tallix3 through whole runs: the first
// document's format, font and page lines, each row group that steps a
// chosen counter with its page number at the page column, and "\=".
#include "tests/tallix3_fixture.h"

#include <string>

namespace {

using tallix3test::LineBook;
using tallix3test::rows;

// n hard blanks.
std::string hb(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\\ ";
    return s;
}

class LineContents : public LineBook {
  protected:
    void SetUp() override {
        LineBook::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "H - 1 . 1\nS H 1 . 2\n");
    }
};

TEST_F(LineContents, GroupsGetThePageOfTheirDocumentAtTheColumn) {
    const std::string head = "\\1qm\n\\U1STANDARD\n\\U2COUNTER\n\\pPS3\n\\=\n";
    dir.write("A.QMK",
              head + rows({"{H} One", "text", "{H} A heading that is much longer than the column",
                           "\\+ x", "{S} Sub", "end\f", "\\pL66", "{H} Two"}));
    dir.write("B.QMK", "\\1qm\n\\U2COUNTER\n\\pPS9\n\\=\n" + rows({"{H} Three"}));
    runOk({"A", "B", "-THS", "-C40"});
    EXPECT_EQ(dir.read("A.QMK"),
              head + rows({"{H}1 One", "text", "{H}2 A heading that is much longer than the column",
                           "\\+ \\ \\ \\ x", "{S}2.1 Sub", "end\f", "\\pL66", "{H}3 Two"}));
    EXPECT_EQ(
        dir.read("A.TBL"),
        "\\1qm\n\\U1STANDARD\n\\U2COUNTER\n\\pPS3\n"
        "\\2H\\11 One" +
            hb(32) + "\\[3\n" + "\\2H\\12 A heading that is much longer than the column\\ \\[3\n" +
            "\\+ \\ \\ \\ x\n\\2S\\12.1 Sub" + hb(30) + "\\[3\n" + "\\pL66\n" + "\\2H\\13 Two" +
            hb(32) + "\\[4\n" + "\\2H\\14 Three" + hb(30) + "\\[9\n" + "\\=");
    // A second run finds the same numbers and pages.
    const std::string toc = dir.read("A.TBL");
    runOk({"A", "B", "-THS", "-C40"});
    EXPECT_EQ(dir.read("A.TBL"), toc);
}

TEST_F(LineContents, ACounterThatNoDocumentUsesGivesOnlyThePrologAndTheClosing) {
    dir.write("BOOK.QMK", "\\1qm x\n\\U2COUNTER\n\\pPS2\n\\=\n" + rows({"{H} One"}));
    runOk({"BOOK", "-TZ"});
    EXPECT_EQ(dir.read("BOOK.TBL"), "\\1qm x\n\\U2COUNTER\n\\pPS2\n\\=");
}

TEST_F(LineContents, AGroupOfTheHeaderGoesInWithThePageBeforeTheBody) {
    dir.write("BOOK.QMK", "\\1qm\n\\U2COUNTER\n\\pPS4\n\\H\n" + rows({"{H} Head"}) + "\\=\n" +
                              rows({"{H} Body"}));
    runOk({"BOOK", "-TH", "-C12"});
    EXPECT_EQ(dir.read("BOOK.TBL"), "\\1qm\n\\U2COUNTER\n\\pPS4\n\\2H\\11 Head" + hb(3) +
                                        "\\[1\n\\2H\\12 Body" + hb(3) + "\\[4\n\\=");
}

} // namespace
