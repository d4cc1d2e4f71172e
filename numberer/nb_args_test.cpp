/*
 * Drives the command line in two steps, as a run does: expand builds an argv and calls
 * expandArguments, and parse hands a word list to parseArguments and keeps the documents in the
 * fixture. Results are read from that list and from the shared settings, which are cleared before
 * and after each test. Argument files are written into a scratch directory, and fatal cases are
 * checked by the exact report.
 */
#include "numberer/nb_args.h"

#include <gtest/gtest.h>

#include "numberer/nb_run.h"
#include "numberer/nb_test_support.h"

namespace tallix {

namespace {

using Words = std::vector<std::string>;

std::vector<std::string> expand(const Words& words) {
    // Stands in the program name's place, which expandArguments skips. The other pointers lead
    // into words, which outlives the call.
    std::vector<const char*> argv{"tallix"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    return expandArguments(static_cast<int>(argv.size()), argv.data());
}

class Args : public testing::Test {
  protected:
    void SetUp() override { runStateClear(); }
    void TearDown() override { runStateClear(); }
    bool parse(const Words& args) {
        // parseArguments only appends, so a second parse in one test would keep the first one's
        // documents.
        documents.clear();
        return parseArguments(args, documents);
    }
    Words documents;
};

TEST_F(Args, ArgumentFilesAreExpandedInPlace) {
    nbtest::ScratchCwd dir;
    // The value of -T stands on the next row, since a line break separates words like a blank.
    // "@inner" is not expanded again and ends up as a document.
    dir.write("THESIS", "ch1  ch2\r\n\t-T\nCS @inner\n");
    dir.write("inner", "never read");
    EXPECT_EQ(expand({"-R", "@THESIS", "x"}),
              (Words{"-R", "ch1", "ch2", "-T", "CS", "@inner", "x"}));
    // The five words are ch1, ch2, -T, CS and @inner.
    EXPECT_EQ(expand({"@thesis"}).size(), 5u); // letter case forgiven
    ASSERT_TRUE(parse(expand({"@THESIS"})));
    EXPECT_EQ(documents, (Words{"ch1", "ch2", "@inner"}));
    EXPECT_EQ(settings.tocCounters, "CS");
}

TEST_F(Args, MissingArgumentFileIsFatal) {
    nbtest::ScratchCwd dir;
    EXPECT_REPORT(expand({"a", "@NOFILE"}), "\nTALLIX ERROR: Can't open file NOFILE.\n");
    EXPECT_REPORT(expand({"@"}), "\nTALLIX ERROR: Can't open file .\n");
}

// A name holding a NUL byte would be cut at it and name another file: the
// word is refused whole, the NUL shown as "^@", before anything is read.
TEST_F(Args, AWordHoldingANulByteIsRefused) {
    nbtest::ScratchCwd dir;
    // The length has to be given, because a string built from the bare literal would end at the
    // NUL: 3+1+3+1+5+1+3+1 makes 18 bytes.
    dir.write("LIST", std::string("ch1 CH2\0X.QMK ch3\n", 18));
    dir.write("CH2", "a document");
    EXPECT_REPORT(expand({"@LIST"}), "\nTALLIX ERROR: Can't open file CH2^@X.QMK.\n");
    // An option word is refused as well, before it is ever parsed.
    dir.write("OPTS", std::string("ch1 -T\0\n", 8));
    EXPECT_REPORT(expand({"@OPTS"}), "\nTALLIX ERROR: Can't open file -T^@.\n");
    Words words;
    std::string refused;
    EXPECT_TRUE(argumentWords(" a\tb\r\nc ", words, refused));
    EXPECT_EQ(words, (Words{"a", "b", "c"}));
    EXPECT_FALSE(argumentWords(std::string("\0", 1), words, refused));
    EXPECT_EQ(refused, std::string("\0", 1));
}

TEST_F(Args, OptionsWithValuesAttachedOrNext) {
    ASSERT_TRUE(parse(
        {"A", "-C40", "B.QMK", "-ffancyfontname", "-N", "REFS", "/r", "-Sstyles.num", "-tcs"}));
    EXPECT_EQ(documents, (Words{"A", "B.QMK"}));
    EXPECT_EQ(settings.tocColumn, 40);
    EXPECT_EQ(settings.counterFontName, "fancyfon");
    EXPECT_EQ(settings.refFileName, "REFS");
    EXPECT_TRUE(settings.removeVars);
    EXPECT_EQ(settings.styleFileName, "styles.num");
    EXPECT_EQ(settings.tocCounters, "CS");
    // The next word is the value whatever it looks like; a later option wins.
    ASSERT_TRUE(parse({"-T", "-R", "A", "-T", "e", "-Rubbish"}));
    EXPECT_EQ(settings.tocCounters, "E");
    EXPECT_EQ(documents, (Words{"A"}));
}

TEST_F(Args, ColumnValues) {
    struct Case {
        const char* value;
        int16_t column;
    } cases[] = {{"40", 40}, {"2", 2},     {"1", 2},      {"0", 2},   {"-7", 2},
                 {"abc", 2}, {"65537", 2}, {"65610", 74}, {"12x", 12}};
    // The value is attached to the letter, so "-7" arrives as "-C-7" and is not taken for an
    // option of its own.
    for (const Case& c : cases) {
        ASSERT_TRUE(parse({"A", std::string("-C") + c.value})) << c.value;
        EXPECT_EQ(settings.tocColumn, c.column) << c.value;
    }
}

TEST_F(Args, UsageCases) {
    // The second row sets both options and still fails, because no document is named.
    const Words cases[] = {
        {},             // nothing
        {"-R", "-C40"}, // only options
        {"A", "-C"},    // value missing at the end
        {"A", "-N"},
        {"A", "-X"}, // unknown letter
        {"A", "-"},  // a lone dash
        {"A", "/"},  // a lone slash
        {"A", "/Q"}, // slash option of an unknown letter
    };
    for (const Words& args : cases)
        EXPECT_FALSE(parse(args)) << testing::PrintToString(args);
}

TEST_F(Args, SlashWordsArePathsOrOptions) {
    nbtest::ScratchCwd dir;
    ASSERT_TRUE(parse({"/srv/book/ch1.qmk", "/R"}));
    EXPECT_EQ(documents, (Words{"/srv/book/ch1.qmk"}));
    EXPECT_TRUE(settings.removeVars);
}

TEST_F(Args, UsagePrintsTheExactText) {
    std::string text = std::string("\n") + usageText();
    EXPECT_REPORT(usage(), text);
    EXPECT_NE(text.find("Usage:    TALLIX  docfile1 docfile2 ... option1 option2 ...\n"),
              std::string::npos);
    // One newline comes from usage itself and eleven from the lines of usageText.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
}

} // namespace

} // namespace tallix
