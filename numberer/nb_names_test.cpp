/*
 * Checks the names formed for a run and the clashes reported between them, using small files in a
 * scratch directory. The names depend on global settings, which the tests set directly in place of
 * command-line options and the fixture clears before and after. Settings changed within a test
 * stay in force for its later lines, so the order of the checks matters.
 */
#include "numberer/nb_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "numberer/nb_run.h"
#include "numberer/nb_test_support.h"

namespace tallix {

namespace {

using Words = std::vector<std::string>;

class Names : public testing::Test {
  protected:
    void SetUp() override { runStateClear(); }
    void TearDown() override { runStateClear(); }
    nbtest::ScratchCwd dir;

    // Forms and checks the names in one step. A null result becomes an empty string so that it can
    // be compared with EXPECT_EQ.
    std::string collision(const Words& words, std::string* later = nullptr) {
        std::string name;
        const char* fault = findCollision(nameFiles(words), name);
        if (later) *later = name;
        return fault ? fault : "";
    }
};

TEST_F(Names, NamingTable) {
    mkdir("book", 0777);
    RunFiles files = nameFiles({"book/CH1", "ch2.txt"});
    // The extension is added where the word has none; ch2.txt keeps its own, but its backup still
    // becomes ch2.OLD.
    EXPECT_EQ(files.documents, (Words{"book/CH1.QMK", "ch2.txt"}));
    EXPECT_EQ(files.outputs, (Words{"book/CH1.OLD", "ch2.OLD"}));
    EXPECT_EQ(files.refFile, "book/CH1.NUM");
    EXPECT_EQ(files.tocFile, "");

    settings.removeVars = true;
    settings.tocCounters = "S";
    settings.refFileName = "REFS";
    files = nameFiles({"book/CH1"});
    EXPECT_EQ(files.outputs, (Words{"book/CH1.NEW"}));
    // A reference name from the settings does not take the directory of the first document, unlike
    // the table of contents below.
    EXPECT_EQ(files.refFile, "REFS.NUM");
    EXPECT_EQ(files.tocFile, "book/CH1.TBL");
    settings.refFileName = "REFS.DAT";
    EXPECT_EQ(nameFiles({"A"}).refFile, "REFS.DAT");
}

TEST_F(Names, NamesAreResolvedAgainstExistingFiles) {
    dir.write("chapter.qmk", "x");
    dir.write("chapter.old", "y");
    // One word in capitals finds both existing files in lower case. No reference file exists to
    // match, so its name joins the resolved stem with the extension as written in the code.
    RunFiles files = nameFiles({"CHAPTER"});
    EXPECT_EQ(files.documents, (Words{"chapter.qmk"}));
    EXPECT_EQ(files.outputs, (Words{"chapter.old"}));
    EXPECT_EQ(files.refFile, "chapter.NUM");
}

TEST_F(Names, CollisionsAreFoundAmongAllFilesOfTheRun) {
    mkdir("sub", 0777);
    dir.write("A.QMK", "a");
    dir.write("B.QMK", "b");
    std::string later;
    EXPECT_EQ(collision({"A", "B"}), "");
    EXPECT_EQ(collision({"X.OLD"}, &later), "Document would be its own backup");
    EXPECT_EQ(later, "X.OLD");
    EXPECT_EQ(collision({"A", "./A.QMK"}, &later), "Document named twice");
    EXPECT_EQ(later, "./A.QMK");
    // The directory must exist for this path to lead back to A.QMK; the spelling differs but the
    // file is the same.
    EXPECT_EQ(collision({"A", "sub/../A"}, &later), "Document named twice");
    // The documents differ, but both would have A.OLD as backup, and the second would destroy the
    // first. Neither file exists, so names must also be comparable without a file behind them.
    EXPECT_EQ(collision({"A.X", "A.Y"}, &later), "File used twice");
    EXPECT_EQ(later, "A.OLD");
    EXPECT_EQ(collision({"A", "A.OLD"}, &later), "File used twice");
    // The reference file takes its stem from the first document, which here already ends in .NUM,
    // so the two coincide.
    EXPECT_EQ(collision({"A.NUM"}, &later), "File used twice");
    EXPECT_EQ(later, "A.NUM");
    settings.refFileName = "B.OLD";
    EXPECT_EQ(collision({"A", "B"}, &later), "File used twice");
    EXPECT_EQ(later, "B.OLD");
    settings.refFileName = "";
    settings.tocCounters = "E";
    settings.refFileName = "a.tbl";
    dir.write("a.tbl", "");
    EXPECT_EQ(collision({"A", "B"}, &later), "File used twice");
    EXPECT_EQ(later, "a.tbl"); // the table of contents, resolved to the same file
    settings.tocCounters = "";
    settings.refFileName = "";
    settings.removeVars = true;
    EXPECT_EQ(collision({"X.NEW"}, &later), "Document would be its own backup");
    EXPECT_EQ(collision({"A.X", "A.Y"}, &later), "File used twice");
    EXPECT_EQ(later, "A.NEW");
    EXPECT_EQ(collision({"A", "B"}), "");
}

// The style file is read before anything is written; a run that would then
// write or move it (as its reference file, a document, a backup, the
// contents) would leave the next run without its styles.
TEST_F(Names, TheStyleFileIsNoneOfTheFilesTheRunWrites) {
    dir.write("CONFIG.NUM", "E - 1\n");
    dir.write("A.QMK", "a");
    std::string later;
    // The document becomes CONFIG.QMK and its reference file CONFIG.NUM, which is the style file.
    // The style file is checked last and is therefore the later name.
    EXPECT_EQ(collision({"CONFIG"}, &later), "File used twice");
    EXPECT_EQ(later, "CONFIG.NUM");
    struct Case {
        const char* styles;
        const char* ref;
        const char* toc;
    } cases[] = {
        {"A.OLD", "", ""}, {"A.QMK", "", ""}, {"REFS.NUM", "REFS", ""}, {"A.TBL", "", "E"}};
    for (const Case& c : cases) {
        // The file has to exist, because findCollision skips a style file that is missing.
        dir.write(c.styles, "E - 1\n");
        settings.styleFileName = c.styles;
        settings.refFileName = c.ref;
        settings.tocCounters = c.toc;
        EXPECT_EQ(collision({"A"}, &later), "File used twice") << c.styles;
        EXPECT_EQ(later, c.styles);
    }
    settings.styleFileName = "CONFIG.NUM";
    settings.refFileName = "";
    settings.tocCounters = "";
    EXPECT_EQ(collision({"A"}), "");
    // Missing, it is reported when it is read ("Can't open file").
    settings.styleFileName = "NONE.NUM";
    // The reference file would also be NONE.NUM, yet no clash is reported while that file does not
    // exist.
    EXPECT_EQ(collision({"NONE"}), "");
}

TEST_F(Names, TwoNamesOfOneFileAreOneFile) {
    dir.write("A.QMK", "a");
    // A hard link gives one file two unrelated names, so comparing resolved paths would not find
    // this clash.
    ASSERT_EQ(link("A.QMK", "L.QMK"), 0);
    std::string later;
    EXPECT_EQ(collision({"A", "L"}, &later), "Document named twice");
    EXPECT_EQ(later, "L.QMK");
}

} // namespace

} // namespace tallix
