// What tallix does not understand in a document it rewrites comes back byte
// for byte: a note's second block, other groups and text in notes and in
// their blocks, layout groups of boxes, cells and paragraphs beyond the
// counts. Only the counter variables change.
#include "tests/tallix_fixture.h"

#include <string>

namespace {

using tallixtest::Book;
using tallixtest::cf;
using tallixtest::doc;

class Keep : public Book {
  protected:
    void SetUp() override {
        Book::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "E - 1 . 1\n");
    }
};

TEST_F(Keep, EverythingButTheVariablesComesBackUnchanged) {
    const std::string note =
        "(N (BLOCK (NPARS 1)\n(PAR \n(T n))\n(PAR (T beyond))\n(X keep 1) \\(z)\n"
        "(BLOCK (NPARS 1)\n(PAR \n(T second))\n)junk (Y 2))";
    const std::string box = "(BOX (DIM 1 1)\n(Z 1)\n(T c)(T beyond))";
    auto run = [&](const std::string& number) {
        return cf("E") + number + " a" + note + "b" + box + "d";
    };
    const std::string input = doc({run(""), "(N (X 1))e"});
    const std::string output = doc({run("1"), "(N (X 1))e"});
    dir.write("DOC.QMK", input);
    runOk({"DOC"});
    EXPECT_EQ(dir.read("DOC.QMK"), output);
    EXPECT_EQ(dir.read("DOC.OLD"), input);
    runOk({"DOC"});
    EXPECT_EQ(dir.read("DOC.QMK"), output);
}

} // namespace
