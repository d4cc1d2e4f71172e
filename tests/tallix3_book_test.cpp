// The line-format twin of the example book (examples/numbering3) through
// whole runs: the numbered chapters and the table of contents compared
// byte for byte with the expected files, the same labels and numbers as the
// structured book gets, and a second run on its own output.
#include "tests/tallix3_fixture.h"

#include <string>

namespace {

using tallix3test::LineBook;

std::string source(const std::string& rel) {
    return e2e::readFile(std::string(QT_SOURCE_DIR) + "/" + rel);
}

class LineExampleBook : public LineBook {
  protected:
    void SetUp() override {
        LineBook::SetUp();
        if (IsSkipped()) return;
        for (const char* f : {"CONFIG.NUM", "CHAP1.QMK", "CHAP2.QMK"})
            dir.write(f, source(std::string("examples/numbering3/") + f));
    }
    std::string expected(const std::string& name) {
        return source("tests/data/numbering3/" + name + ".expected");
    }
};

TEST_F(LineExampleBook, FirstRunGivesTheNumbersOfTheStructuredBook) {
    const std::string chap1 = dir.read("CHAP1.QMK"), chap2 = dir.read("CHAP2.QMK");
    runOk({"CHAP1", "CHAP2", "-THS"});
    EXPECT_EQ(dir.read("CHAP1.QMK"), expected("CHAP1"));
    EXPECT_EQ(dir.read("CHAP2.QMK"), expected("CHAP2"));
    EXPECT_EQ(dir.read("CHAP1.TBL"), expected("CHAP1.TBL"));
    // Labels, counters and numbers as the structured twin has them.
    EXPECT_EQ(dir.read("CHAP1.NUM"), source("tests/data/numbering/CHAP1.NUM.expected"));
    EXPECT_EQ(dir.read("CHAP1.OLD"), chap1);
    EXPECT_EQ(dir.read("CHAP2.OLD"), chap2);
}

TEST_F(LineExampleBook, SecondRunReproducesEveryFile) {
    runOk({"CHAP1", "CHAP2", "-THS"});
    const std::string chap1 = dir.read("CHAP1.QMK"), chap2 = dir.read("CHAP2.QMK");
    const std::string refs = dir.read("CHAP1.NUM"), toc = dir.read("CHAP1.TBL");
    runOk({"CHAP1", "CHAP2", "-THS"});
    EXPECT_EQ(dir.read("CHAP1.QMK"), chap1);
    EXPECT_EQ(dir.read("CHAP2.QMK"), chap2);
    EXPECT_EQ(dir.read("CHAP1.NUM"), refs);
    EXPECT_EQ(dir.read("CHAP1.TBL"), toc);
}

TEST_F(LineExampleBook, RemovingVariablesWritesNewCopiesAndKeepsTheChapters) {
    const std::string chap1 = dir.read("CHAP1.QMK");
    runOk({"CHAP1", "CHAP2", "-R"});
    EXPECT_EQ(dir.read("CHAP1.QMK"), chap1);
    EXPECT_FALSE(dir.exists("CHAP1.OLD"));
    const std::string copy = dir.read("CHAP1.NEW");
    EXPECT_NE(copy.find("\nChapter I Growth\n"), std::string::npos) << copy;
    EXPECT_NE(copy.find("\n\\1Its solution is equation 2; the oscillations of chapter II behave\n"),
              std::string::npos)
        << copy;
    EXPECT_NE(dir.read("CHAP2.NEW").find("\n   Growth   I.1.1\n   Period   2\n"),
              std::string::npos);
}

} // namespace
