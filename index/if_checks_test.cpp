/*
 * Runs the file dialog's field checks against real files in a scratch directory and compares both
 * the result and the text left in the field. The fixture makes that directory current, so the
 * relative names in the tables resolve there, and returns to the old one afterwards. Most names
 * differ from the files in case or extension, which tells text accepted as typed from text that
 * had to change. The page-number check touches no files and needs no fixture.
 */
#include "index/if_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/pl_files.h"
#include "tests/e2e_support.h"
#include "tests/fault_fs.h"

namespace vorlex {

namespace {

// `after` is the field's text once the check has run. For a refused text it equals the input,
// since a refusal must leave the field alone.
struct CheckCase {
    std::string text;
    int result;
    std::string after;
};

class FieldChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved before the change of directory, so that TearDown can go back before the scratch
        // directory is destroyed with the fixture.
        saved = pl_getcwd();
        ASSERT_EQ(pl_chdir(dir.path()), 0);
        dir.write("chap1.qmk", "");
        // Both "notes" and "notes.QMK" exist, to show that the name as typed is tried first.
        dir.write("notes", "");
        dir.write("notes.QMK", "");
        dir.write("boring.ndx", "");
        // A name that exists but is not a regular file, for the case of a previous index that
        // cannot be read.
        mkfifo("queue.ndx", 0600);
        // The dot is in the directory's name. An output name below it counts as having a "." and
        // gets no extension.
        mkdir("book.v2", 0700);
        dir.write("book.v2/ch2.QMK", "");
    }
    void TearDown() override { ASSERT_EQ(pl_chdir(saved), 0); }

    // Each check edits its argument, so it works on a copy and the failure message can still quote
    // the original text.
    void expectAll(int (*check)(std::string&), const std::vector<CheckCase>& cases) {
        for (const CheckCase& c : cases) {
            std::string text = c.text;
            EXPECT_EQ(check(text), c.result) << '"' << c.text << '"';
            EXPECT_EQ(text, c.after) << '"' << c.text << '"';
        }
    }

    e2e::ScratchDir dir;
    std::string saved;
};

// "Chap1" is not found as typed, so ".QMK" is added and "Chap1.QMK" resolves to the existing
// "chap1.qmk": accepted, but changed, hence 2.
TEST_F(FieldChecks, InputFiles) {
    expectAll(infilecheck, {
                               {"", 1, ""},
                               {"chap1.qmk", 1, "chap1.qmk"},
                               {"CHAP1.QMK", 2, "chap1.qmk"},
                               {"chap1", 2, "chap1.qmk"},
                               {"Chap1", 2, "chap1.qmk"},
                               {"notes", 1, "notes"}, // exists as typed: no extension added
                               {"book.v2/ch2", 2, "book.v2/ch2.QMK"},
                               {"BOOK.V2/CH2.qmk", 2, "book.v2/ch2.QMK"},
                               {"chap2", 0, "chap2"},
                               {"chap2.qmk", 0, "chap2.qmk"},
                           });
}

// "INDEX" becomes "INDEX.NDX" and stays so, as no such file exists. "BORING" becomes "BORING.NDX",
// which resolves to the file already there.
TEST_F(FieldChecks, OutputFiles) {
    expectAll(outfilecheck,
              {
                  {"INDEX", 2, "INDEX.NDX"},
                  {"index.ndx", 1, "index.ndx"},
                  {"BORING", 2, "boring.ndx"}, // an existing file is replaced, not doubled
                  {"book.v2/index", 1, "book.v2/index"}, // a "." anywhere will do
                  {"/srv/book/index.ndx", 1, "/srv/book/index.ndx"},
                  {"", 0, ""},
                  {"IN*.NDX", 0, "IN*.NDX"},
                  {"a=b", 0, "a=b"},
                  // A previous index that cannot be read would be lost.
                  {"QUEUE", 0, "QUEUE"},
                  {"queue.ndx", 0, "queue.ndx"},
                  {"book.v2", 1, "book.v2"}, // a directory is no previous index
              });
}

TEST_F(FieldChecks, APreviousIndexThatCannotBeOpenedIsRefused) {
    faults::FaultyFileSystem fs;
    // The file exists but opening it fails, which is not the same as its being absent. The refusal
    // comes before the field is rewritten, so even "BORING.NDX" keeps its capitals.
    fs.refuse(faults::Call::Open, EACCES);
    faults::UsingFileSystem using_(fs);
    expectAll(outfilecheck, {{"boring", 0, "boring"}, {"BORING.NDX", 0, "BORING.NDX"}});
}

TEST_F(FieldChecks, Dictionaries) {
    expectAll(borfilecheck, {
                                {"", 1, ""},
                                {"boring.ndx", 1, "boring.ndx"},
                                {"BORING.NDX", 2, "boring.ndx"},
                                {"BORING", 0, "BORING"}, // no extension is added
                                {"other.ndx", 0, "other.ndx"},
                            });
}

// Nineteen digits pass and twenty are refused for length alone. The check never rewrites the
// field, so its result is 0 or 1, never 2.
TEST(PageNumberCheck, AcceptsTheThreeFormsInNineteenCharacters) {
    const CheckCase cases[] = {
        {"1", 1, "1"},
        {"3-12", 1, "3-12"},
        {"iv-12", 1, "iv-12"},
        {"IV-12", 1, "IV-12"},
        {"1234567890123456789", 1, "1234567890123456789"},
        {"12345678901234567890", 0, "12345678901234567890"},
        {"", 0, ""},
        {"iv", 0, "iv"},
        {"3-", 0, "3-"},
        {"-12", 0, "-12"},
        {"12a", 0, "12a"},
        {" 12", 0, " 12"},
    };
    for (const CheckCase& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(pagenumcheck(text), c.result) << c.text;
        EXPECT_EQ(text, c.after);
    }
}

} // namespace

} // namespace vorlex
