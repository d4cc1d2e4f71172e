// Generated line-format books of chapters, sections, equations, labels,
// marks, rows above and below, form feeds, blocks and escapes: the first
// tallix3 run numbers them and every later run reproduces the documents,
// the reference file and the contents.
#include "tests/tallix3_fixture.h"

#include <random>
#include <string>
#include <vector>

namespace {

using tallix3test::LineBook;

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    std::string document() {
        std::string s = "\\1qm\n\\U1STANDARD\n\\U2COUNTER\n\\U3ITALIC\n";
        if (pick(2)) s += "\\pPS" + std::to_string(pick(9)) + "\n";
        if (pick(2)) s += "\\H\n" + row(false) + "\n\\=\n";
        s += "\\=\n";
        for (int i = 0, n = pick(14); i < n; ++i)
            s += group();
        return s;
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string label() {
        static const char* labels[] = {"alpha", "beta", "gamma", "delta"};
        return labels[pick(4)];
    }
    // A piece of a row. Counter variables are followed by a blank, so that
    // what comes after them is never a number text of theirs.
    std::string token(bool variables) {
        switch (pick(variables ? 24 : 14)) {
        case 0:
            return "\\\\";
        case 1:
            return "\\ ";
        case 2:
            return "\\[";
        case 3:
            return "\\A";
        case 4:
            return "\\Fx";
        case 5:
            return "\\]y";
        case 6:
            return "\\,";
        case 7:
            return "\f";
        case 8:
            return "\\3it\\1 ";
        case 9:
            return "\\+";
        case 10:
            return "\\2x\\1 ";
        case 11:
            return "\\1";
        case 14:
            return "\\2H\\1 ";
        case 15:
            return "\\2S\\1 ";
        case 16:
        case 17:
            return "\\2E\\1 ";
        case 18:
            return "\\2E>" + label() + "=E\\1 ";
        case 19:
            return "\\2<" + label() + "\\1 ";
        case 20:
            return "\\2?\\1";
        default:
            return "word, ";
        }
    }
    std::string row(bool variables) {
        std::string s;
        for (int i = 0, n = pick(10); i < n; ++i)
            s += token(variables);
        return s;
    }
    std::string group() {
        switch (pick(10)) {
        case 0:
            return "\\N\n" + row(true) + "\n\\=\n";
        case 1:
            return "\\pPS" + std::to_string(pick(30)) + "\n";
        default:
            break;
        }
        std::string s;
        for (int i = 0, n = pick(3); i < n; ++i)
            s += "\\+" + row(false) + "\n";
        s += "x" + row(true) + "\n";
        for (int i = 0, n = pick(3); i < n; ++i)
            s += "\\-" + row(false) + "\n";
        return s;
    }
    std::mt19937 rng_;
};

class LineFixedPoint : public LineBook {
  protected:
    void SetUp() override {
        LineBook::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "H - I . 1\nS H 1 . 2\nE S 1 . 1\n");
    }
};

TEST_F(LineFixedPoint, GeneratedBooksAreNumberedOnceAndThenKept) {
    const std::vector<std::string> files = {"A.QMK", "B.QMK", "A.NUM", "A.TBL"};
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        Generator g(seed);
        dir.write("A.QMK", g.document());
        dir.write("B.QMK", g.document());
        expectFixedPoint(files, {"A", "B", "-THS", "-C30"});
    }
}

} // namespace
