// The example book of examples/numbering through whole runs: the numbered
// chapters, the reference file and the table of contents compared byte for
// byte with outputs worked out by hand, then a second run on its own output.
#include "tests/tallix_fixture.h"

#include <string>

namespace {

using tallixtest::Book;

// The path starts at the source directory fixed when the test is built, so it does not depend on
// where the test is started.
std::string source(const std::string& rel) {
    return e2e::readFile(std::string(QT_SOURCE_DIR) + "/" + rel);
}

class ExampleBook : public Book {
  protected:
    // The chapters are copied into the scratch directory because a run rewrites them in place; the
    // examples in the source tree stay as they are.
    void SetUp() override {
        Book::SetUp();
        if (IsSkipped()) return;
        for (const char* f : {"CONFIG.NUM", "CHAP1.QMK", "CHAP2.QMK"})
            dir.write(f, source(std::string("examples/numbering/") + f));
    }
    // The name carries its extension only for the side files: "CHAP1" reads CHAP1.expected,
    // "CHAP1.NUM" reads CHAP1.NUM.expected.
    std::string expected(const std::string& name) {
        return source("tests/data/numbering/" + name + ".expected");
    }
};

TEST_F(ExampleBook, FirstRunNumbersChaptersAndWritesReferencesAndContents) {
    // Read before the run, which replaces both files; the .OLD backups are compared with these
    // texts at the end.
    const std::string chap1 = dir.read("CHAP1.QMK"), chap2 = dir.read("CHAP2.QMK");
    runOk({"CHAP1", "CHAP2", "-THS"});
    EXPECT_EQ(dir.read("CHAP1.QMK"), expected("CHAP1"));
    EXPECT_EQ(dir.read("CHAP2.QMK"), expected("CHAP2"));
    EXPECT_EQ(dir.read("CHAP1.NUM"), expected("CHAP1.NUM"));
    EXPECT_EQ(dir.read("CHAP1.TBL"), expected("CHAP1.TBL"));
    EXPECT_EQ(dir.read("CHAP1.OLD"), chap1);
    EXPECT_EQ(dir.read("CHAP2.OLD"), chap2);
}

TEST_F(ExampleBook, SecondRunReproducesEveryFile) {
    // This run only produces the numbered state. What it leaves is read before the second run
    // overwrites it.
    runOk({"CHAP1", "CHAP2", "-THS"});
    const std::string chap1 = dir.read("CHAP1.QMK"), chap2 = dir.read("CHAP2.QMK");
    const std::string refs = dir.read("CHAP1.NUM"), toc = dir.read("CHAP1.TBL");
    runOk({"CHAP1", "CHAP2", "-THS"});
    EXPECT_EQ(dir.read("CHAP1.QMK"), chap1);
    EXPECT_EQ(dir.read("CHAP2.QMK"), chap2);
    EXPECT_EQ(dir.read("CHAP1.NUM"), refs);
    EXPECT_EQ(dir.read("CHAP1.TBL"), toc);
    EXPECT_EQ(dir.read("CHAP1.OLD"), chap1); // the backup is the previous run's output
}

// With -R the result goes to a .NEW file for each chapter, so the chapter must keep its bytes and
// no .OLD backup may appear.
TEST_F(ExampleBook, RemovingVariablesWritesNewCopiesAndKeepsTheChapters) {
    const std::string chap1 = dir.read("CHAP1.QMK");
    runOk({"CHAP1", "CHAP2", "-R"});
    EXPECT_EQ(dir.read("CHAP1.QMK"), chap1);
    EXPECT_FALSE(dir.exists("CHAP1.OLD"));
    const std::string copy = dir.read("CHAP1.NEW");
    // Only chosen passages are looked for in the copies, so other text in them may change without
    // failing this test. A failed search in the first copy prints all of it.
    EXPECT_NE(copy.find("(T Chapter I Growth)"), std::string::npos) << copy;
    EXPECT_NE(copy.find("ky (F 1)1. Its solution is equation 2; the oscillations of chapter II "
                        "behave differently."),
              std::string::npos)
        << copy;
    EXPECT_NE(dir.read("CHAP2.NEW").find("(T Growth)(T I.1.1)(T Period)(T 2)"), std::string::npos);
}

} // namespace
