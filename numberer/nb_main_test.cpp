/*
 * Runs the whole program on small files in a scratch directory and checks the files left behind,
 * the reports and the order of document visits. linePass stands in for the real document pass
 * through setBuild, so these tests cover naming, both passes, backups and failures but not the
 * document format. The global build, tables and visits outlive a test, and the fixture therefore
 * resets them.
 */
#include "numberer/nb_main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "numberer/nb_build.h"
#include "numberer/nb_counter.h"
#include "numberer/nb_error.h"
#include "numberer/nb_run.h"
#include "numberer/nb_table.h"
#include "numberer/nb_test_support.h"
#include "platform/tx_text.h"

namespace tallix {

namespace {

using Words = std::vector<std::string>;
using nbtest::ScratchCwd;

// A document pass for line documents of the tests: "DEF label" defines a
// label in pass 1; pass 2 writes every line upper-cased, copies "TOC ..."
// lines to the table of contents, and fails at a line "FAIL" after writing
// what came before it.
std::vector<std::string> visits;

void linePass(int pass, const DocumentIO& io) {
    // Records pass, file and page counter on entry, which lets a test see both the order of visits
    // and whether pass 2 counts as pass 1 did.
    visits.push_back(std::to_string(pass) + ":" + io.name + ":P" +
                     std::to_string(counters['P'].value));
    std::string line;
    for (int ch; (ch = io.in->get()) != EOF;) {
        // A line is handled when its newline arrives, so text after the last newline would be
        // dropped; the documents in these tests end with one.
        if (ch != '\n') {
            line += static_cast<char>(ch);
            continue;
        }
        // The prefix is 4 characters long: "DEF first" defines the label "first" with the current
        // page number.
        if (pass == 1 && line.rfind("DEF ", 0) == 0)
            refDefine(line.substr(4), 'E', counters['P'].numbers());
        if (pass == 2) {
            // Checked in pass 2 alone, so that pass 1 completes and the failure strikes when
            // earlier documents are already rewritten.
            if (line == "FAIL") error("Error writing file", io.name);
            // The first line of pass 2 writes the opening and clears the pointer, so later lines
            // and documents do not repeat it.
            if (tocPending) {
                tocPending->write("PROLOG\n");
                tocPending = nullptr;
            }
            std::string upper = line;
            for (char& c : upper)
                c = toUpper(static_cast<unsigned char>(c));
            io.out->write(upper + "\n");
            if (io.toc && line.rfind("TOC ", 0) == 0) io.toc->write(line + "\n");
        }
        line.clear();
    }
}

void closeToc(TextOutput& toc) {
    toc.write("CLOSE\n");
}

// The tallix build with the given document pass and table closing.
NumbererBuild tallixWith(DocumentPassFn pass, TocCloseFn close) {
    NumbererBuild b = tallixBuild;
    b.documentPass = pass;
    b.tocClose = close;
    return b;
}

const NumbererBuild testBuild = tallixWith(linePass, closeToc);
const NumbererBuild noPassBuild = tallixWith(nullptr, nullptr);

int run(const Words& words) {
    // The pointers borrow from words, which outlives the call.
    std::vector<const char*> argv{"tallix"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    return runNumberer(static_cast<int>(argv.size()), argv.data());
}

class Run : public testing::Test {
  protected:
    void SetUp() override {
        setBuild(testBuild);
        visits.clear();
        // The default style file, which a run needs before it reads a document.
        dir.write("CONFIG.NUM", "E P\n");
    }
    void TearDown() override {
        setBuild(tallixBuild);
        runClear();
        takeSeparatorsFrom(counters);
    }
    ScratchCwd dir;
};

// The first name is typed in upper case but exists in lower case, and the second the other way
// round. The results must appear under the names on disk, and CR LF line ends must survive in the
// document, its backup and the reference file.
TEST_F(Run, RewritesEveryDocumentKeepingBackups) {
    dir.write("ch1.qmk", "one\r\nDEF first\r\n");
    dir.write("CH2.QMK", "two\n");
    dir.write("CH2.OLD", "stale\n");
    // An unusual mode, so that a match after the run shows the permissions were carried over and
    // not just left to the default.
    chmod("CH2.QMK", 0604);
    EXPECT_EQ(run({"CH1", "ch2"}), 0);
    EXPECT_EQ(visits, (Words{"1:ch1.qmk:P1", "1:CH2.QMK:P2", "2:ch1.qmk:P1", "2:CH2.QMK:P2"}));
    EXPECT_EQ(ScratchCwd::read("ch1.qmk"), "ONE\r\nDEF FIRST\r\n");
    EXPECT_EQ(ScratchCwd::read("ch1.OLD"), "one\r\nDEF first\r\n");
    EXPECT_EQ(ScratchCwd::read("CH2.QMK"), "TWO\n");
    EXPECT_EQ(ScratchCwd::read("CH2.OLD"), "two\n");
    EXPECT_EQ(ScratchCwd::read("ch1.NUM"), "first E 1\r\n");
    struct stat st;
    ASSERT_EQ(stat("CH2.QMK", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    // The complete listing also proves that no temporary file is left behind.
    EXPECT_EQ(ScratchCwd::list(),
              (Words{"CH2.OLD", "CH2.QMK", "CONFIG.NUM", "ch1.NUM", "ch1.OLD", "ch1.qmk"}));

    // A second run replaces the backups with the text of the first.
    EXPECT_EQ(run({"CH1", "ch2"}), 0);
    EXPECT_EQ(ScratchCwd::read("ch1.OLD"), "ONE\r\nDEF FIRST\r\n");
}

TEST_F(Run, RemovingVariablesWritesCopiesAndLeavesDocuments) {
    dir.write("A.QMK", "text\n");
    dir.write("A.NEW", "previous copy\n");
    EXPECT_EQ(run({"A", "-R"}), 0);
    EXPECT_EQ(ScratchCwd::read("A.QMK"), "text\n");
    EXPECT_EQ(ScratchCwd::read("A.NEW"), "TEXT\n");
    // No label defined and no reference file before: none written.
    EXPECT_EQ(ScratchCwd::list(), (Words{"A.NEW", "A.QMK", "CONFIG.NUM"}));
}

TEST_F(Run, TableOfContentsGetsPrologEntriesAndClosing) {
    mkdir("book", 0777);
    dir.write("book/A.QMK", "TOC one\nplain\n");
    dir.write("B.QMK", "TOC two\n");
    // The table is named after the first document, so the entries of B also land in book/A.TBL.
    EXPECT_EQ(run({"book/A", "B", "-TE"}), 0);
    EXPECT_EQ(ScratchCwd::read("book/A.TBL"), "PROLOG\nTOC one\nTOC two\nCLOSE\n");
}

// A is committed before B is begun, so it stays rewritten. B fails with its output uncommitted, C
// is not reached, and the table of contents would be committed after the last document, so its
// previous text remains.
TEST_F(Run, AFailureInPassTwoLeavesTheDocumentAndEveryBackupAsTheyWere) {
    dir.write("A.QMK", "a\n");
    dir.write("B.QMK", "b\nFAIL\n");
    dir.write("B.OLD", "older b\n");
    dir.write("C.QMK", "c\n");
    dir.write("A.TBL", "previous toc\n");
    EXPECT_REPORT(run({"A", "B", "C", "-TE"}), "\nTALLIX ERROR: Error writing file B.QMK.\n");
    EXPECT_EQ(ScratchCwd::read("A.QMK"), "A\n");
    EXPECT_EQ(ScratchCwd::read("A.OLD"), "a\n");
    EXPECT_EQ(ScratchCwd::read("B.QMK"), "b\nFAIL\n");
    EXPECT_EQ(ScratchCwd::read("B.OLD"), "older b\n");
    EXPECT_EQ(ScratchCwd::read("C.QMK"), "c\n");
    EXPECT_EQ(ScratchCwd::read("A.TBL"), "previous toc\n");
    EXPECT_EQ(ScratchCwd::list(),
              (Words{"A.OLD", "A.QMK", "A.TBL", "B.OLD", "B.QMK", "C.QMK", "CONFIG.NUM"}));
}

TEST_F(Run, ADirectoryAtABackupNameStopsBeforeTheDocumentIsWritten) {
    dir.write("A.QMK", "a\n");
    dir.write("B.QMK", "b\n");
    mkdir("B.OLD", 0777);
    // The directory is noticed when B is begun in pass 2. By then A is finished, which is why
    // A.OLD is in the listing.
    EXPECT_REPORT(run({"A", "B"}), "\nTALLIX ERROR: Can't open file B.OLD.\n");
    EXPECT_EQ(ScratchCwd::read("B.QMK"), "b\n");
    EXPECT_EQ(ScratchCwd::list(), (Words{"A.OLD", "A.QMK", "B.OLD", "B.QMK", "CONFIG.NUM"}));
}

// These faults arise at different steps: the last three while names are checked, the missing style
// file while inputs are read, and the unreadable documents when pass 1 opens them. All of that
// comes before the first write.
TEST_F(Run, FaultsBeforeAnythingIsWritten) {
    dir.write("A.QMK", "a\n");
    mkdir("D.QMK", 0777);
    struct Case {
        Words args;
        const char* report;
    } cases[] = {
        {{"A", "NONE"}, "Can't open file NONE.QMK"},
        {{"A", "D"}, "Can't open file D.QMK"},
        {{"A", "-Snostyles"}, "Can't open file nostyles"},
        {{"X.OLD"}, "Document would be its own backup X.OLD"},
        {{"A", "./A.QMK"}, "Document named twice ./A.QMK"},
        {{"A", "-NA.OLD"}, "File used twice A.OLD"},
    };
    for (const Case& c : cases)
        EXPECT_REPORT(run(c.args), std::string("\nTALLIX ERROR: ") + c.report + ".\n") << c.report;
    EXPECT_EQ(ScratchCwd::list(), (Words{"A.QMK", "CONFIG.NUM", "D.QMK"}));
    EXPECT_TRUE(visits.empty());
}

TEST_F(Run, ADocumentThatCannotBeReadToItsEndIsLeftAsItWas) {
    // Reading this file fails at once, after it opened.
    if (symlink("/proc/self/mem", "B.QMK") != 0) GTEST_SKIP() << "no symbolic links here";
    dir.write("A.QMK", "a\n");
    // The read fails in pass 1, so even A, which was read without trouble, is not rewritten and
    // has no backup.
    EXPECT_REPORT(run({"A", "B"}), "\nTALLIX ERROR: Error reading file B.QMK.\n");
    EXPECT_EQ(ScratchCwd::list(), (Words{"A.QMK", "B.QMK", "CONFIG.NUM"}));
    struct stat st;
    // lstat looks at the link itself; stat would follow it and could not show that the link was
    // kept.
    ASSERT_EQ(lstat("B.QMK", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(Run, MissingStyleFileIsReportedBeforeAnyDocumentIsRead) {
    unlink("CONFIG.NUM");
    dir.write("A.QMK", "a\n");
    EXPECT_REPORT(run({"A"}), "\nTALLIX ERROR: Can't open file CONFIG.NUM.\n");
}

TEST_F(Run, ReferenceFileCarriesLabelsBetweenRuns) {
    dir.write("A.QMK", "DEF alpha\n");
    dir.write("B.QMK", "b\n");
    EXPECT_EQ(run({"A", "-NREFS"}), 0);
    EXPECT_EQ(ScratchCwd::read("REFS.NUM"), "alpha E 1\n");
    // The second run starts from cleared tables and B defines nothing, so alpha can come only from
    // REFS.NUM. It is written back unchanged and can still be looked up after the run.
    EXPECT_EQ(run({"B", "-NREFS"}), 0);
    EXPECT_EQ(ScratchCwd::read("REFS.NUM"), "alpha E 1\n");
    ASSERT_NE(refLookup("alpha"), nullptr);
}

TEST_F(Run, WithoutADocumentPassTheRunStopsPlainly) {
    setBuild(noPassBuild);
    dir.write("A.QMK", "a\n");
    EXPECT_REPORT(run({"A"}), "\nTALLIX ERROR: Document processing is not available in tallix.\n");
}

} // namespace

} // namespace tallix
