// Generated books of chapters, sections, equations, labels, marks, page
// ends, shifts, boxes and notes: the first run numbers them and every later
// run reproduces the documents, the reference file and the contents.
#include "tests/tallix_fixture.h"

#include <random>
#include <string>
#include <vector>

namespace {

using tallixtest::Book;
using tallixtest::cf;
using tallixtest::doc;

// Builds random paragraph runs from a seed and checks that numbering a two-document book a second
// time changes nothing. run() strings tokens together and ends them with a word; token() calls
// run() again for box cells and notes, so all of them draw from the one rng_ and each draw shifts
// those after it. The fixture writes the counter styles, and the test hands six runs per document
// to expectFixedPoint for each seed.
class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    std::string run(int depth) {
        std::string s;
        int n = pick(12);
        for (int i = 0; i < n; ++i)
            s += token(depth);
        // The closing word puts a non-blank character of font 1 after a trailing counter piece,
        // which cf asks for; with n = 0 it is the whole run.
        return s + "end";
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string label() {
        static const char* labels[] = {"alpha", "beta", "gamma", "delta"};
        return labels[pick(4)];
    }
    std::string token(int depth) {
        switch (pick(14)) {
        case 0:
            return cf("H") + " ";
        case 1:
            return cf("S") + " ";
        case 2:
        case 3:
            return cf("E") + " ";
        case 4:
            return cf("E>" + label() + "=E") + " ";
        case 5:
            return cf("<" + label()) + " ";
        case 6:
            return cf("?") + " ";
        case 7:
            return "(E L)\n";
        case 8:
            return "(E H)\n";
        case 9:
            return "x(S 2)";
        // Nesting ends at depth 2: a run at depth 0 may hold a box or note, that one another, and
        // inside it both cases give a plain word.
        case 10:
            if (depth < 2)
                return "(BOX (DIM 1 2)\n(CINFO 3 1 L -2 1 L)\n(T " + run(depth + 1) + ")(T " +
                       run(depth + 1) + "))";
            return "box ";
        case 11:
            if (depth < 2)
                return "(N (BLOCK (NPARS 1)\n(PAR (ALIGN L)\n(T " + run(depth + 1) + "))\n)\n)";
            return "note ";
        default:
            return "word, ";
        }
    }
    std::mt19937 rng_;
};

class FixedPoint : public Book {
  protected:
    void SetUp() override {
        Book::SetUp();
        if (!IsSkipped()) dir.write("CONFIG.NUM", "H - I . 1\nS H 1 . 2\nE S 1 . 1\n");
    }
};

TEST_F(FixedPoint, GeneratedBooksAreNumberedOnceAndThenKept) {
    const std::vector<std::string> files = {"A.QMK", "B.QMK", "A.NUM", "A.TBL"};
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        Generator g(seed);
        for (const char* name : {"A.QMK", "B.QMK"}) {
            std::vector<std::string> runs;
            for (int i = 0; i < 6; ++i)
                runs.push_back(g.run(0));
            dir.write(name, doc(runs));
        }
        // The listed files are removed after the comparison, so labels in A.NUM do not reach the
        // next seed.
        expectFixedPoint(files, {"A", "B", "-THS", "-C30"});
    }
}

} // namespace
