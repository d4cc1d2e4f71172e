// Damaged books: whatever tallix reads it writes so that the next run reads
// the same document, a document cut off inside a group is written closed
// and named on standard error, and every reference left unresolved is
// listed there too. Standard output keeps its texts.
#include "tests/tallix_fixture.h"

#include <string>
#include <vector>

namespace {

using tallixtest::Book;
using tallixtest::cf;
using tallixtest::doc;

class Damaged : public Book {
  protected:
    void SetUp() override {
        Book::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"CHAP1.QMK", "CHAP2.QMK", "CONFIG.NUM"})
            dir.write(name,
                      e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/numbering/" + name));
    }
    // The files a run leaves behind that a later run must reproduce.
    std::vector<std::string> results() {
        std::vector<std::string> texts;
        for (const char* name : {"CHAP1.QMK", "CHAP2.QMK", "CHAP1.NUM", "CHAP1.TBL"})
            texts.push_back(dir.exists(name) ? dir.read(name) : "");
        return texts;
    }
};

// A paragraph whose box holds groups with "(" tags, a second DIM after its
// cell and one parenthesis too many, before the first paragraph of the
// second chapter: the first run decides how the chapter reads, and every
// later run reproduces it instead of numbering differently.
TEST_F(Damaged, EveryRunAfterTheFirstReproducesIt) {
    const std::string damaged[] = {
        "(PAR (CSIZE NORMAL)\n(T A table (BOX (DIM 1 2)(T (()( ()(())))(DIM)) ) follows.))\n",
        "(PAR \n(T (BOX (T early)(DIM 1 1)(T a)(T extra))(BOX (DIM 1 1)(CINFO 1( 1 L)(T b))))\n",
        "(PAR \n(T (N (BLOCK (NPARS 1)(PAR (T (BOX (DIM 2 1)(T x)(DIM 9 9)(T y))))))))\n",
    };
    for (const std::string& paragraph : damaged) {
        SCOPED_TRACE(paragraph);
        SetUp();
        std::string chapter = dir.read("CHAP2.QMK");
        chapter.insert(chapter.find("(PAR "), paragraph);
        dir.write("CHAP2.QMK", chapter);
        runOk({"CHAP1", "CHAP2", "-THS"});
        std::vector<std::string> first = results();
        runOk({"CHAP1", "CHAP2", "-THS"});
        EXPECT_EQ(results(), first);
    }
}

TEST_F(Damaged, ACutOffDocumentIsWrittenClosedAndNamed) {
    const std::string whole = doc({cf("E") + " x", cf("E") + " y (BOX (DIM 1 1)(T z))"});
    // Closed at the end of the input, without the line end a whole one has.
    std::string closed = doc({cf("E") + "1 x", cf("E") + "2 y (BOX (DIM 1 1)\n\n(T ))"});
    closed.pop_back();
    const struct {
        size_t keep;         // bytes of the document that are left
        std::string written; // what the run writes in its place
    } cases[] = {
        // In the second paragraph's box: the box, the run, the paragraph,
        // the block and the body are closed.
        {whole.find("(T z") + 3, closed},
        // Inside a group of the document level, before the body.
        {whole.find("(DPI") + 4,
         "(QUILLMARK 4)\n(FONT 1 STANDARD 2 COUNTER 3 ITALIC)\n(DOC (DPI ))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        dir.write("CONFIG.NUM", "E\n");
        dir.write("A.QMK", whole.substr(0, c.keep));
        e2e::RunResult r = tallix({"A"});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(r.out.substr(r.out.size() - 22), "Renumbering complete.\n");
        EXPECT_EQ(r.err,
                  "TALLIX WARNING: A.QMK ends inside a group: its open groups were closed.\n");
        std::string written = dir.read("A.QMK");
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(dir.read("A.OLD"), whole.substr(0, c.keep));
        // Closed, it reads back whole: the next run neither warns nor changes it.
        r = tallix({"A"});
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dir.read("A.QMK"), written);
    }
}

TEST_F(Damaged, UnresolvedReferencesAreListedWithTheirPlaces) {
    dir.write("CONFIG.NUM", "E\n");
    dir.write("A.QMK", doc({cf("E>known=E") + " see " + cf("<known") + " and " + cf("<nowhere") +
                                " (E L)\nthen " + cf("e7") + ".",
                            "(N (BLOCK (NPARS 1)(PAR (T note " + cf("<lost") + "))))x"}));
    e2e::RunResult r = tallix({"A"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.err, "TALLIX WARNING: Unresolved reference <nowhere in A.QMK, page 1, line 1.\n"
                     "TALLIX WARNING: Unresolved reference e7 in A.QMK, page 1, line 2.\n"
                     "TALLIX WARNING: Unresolved reference <lost in header, footer or footnote.\n");
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos);
}

} // namespace
