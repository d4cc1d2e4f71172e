#include "index/cd_collect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "index/cd_build.h"
#include "index/cd_dict.h"
#include "index/cd_format.h"
#include "index/cd_run.h"
#include "index/cd_write.h"
#include "index/wd_entry.h"
#include "platform/tx_text.h"
#include "screen/ft_fonts.h"
#include "tests/e2e_support.h"

namespace vorlex {

namespace {

const char* const VOCABULARY[] = {"alpha",  "beta", "gamma", "Alpha", "linear", "algebra",
                                  "vector", "x",    "iv",    "12",    "co-op",  "you",
                                  "work",   "here", "ab",    "Beta"};

// Random documents and dictionaries whose words often tie into phrases,
// flipped or not, around page ends and other fonts; structured ones with
// boxes and notes, line-format ones with upper and lower rows, rows joined
// at a hyphen and ends of the text.
class BookMaker {
  public:
    BookMaker(unsigned seed, bool line) : random_(seed), line_(line) {}

    std::string font(int f) {
        return line_ ? "\\" + std::to_string(f) : "(F " + std::to_string(f) + ")";
    }
    std::string tie() { return font(6) + "~" + font(1); }
    std::string word() {
        std::string w = VOCABULARY[pick(std::size(VOCABULARY))];
        if (pick(8) == 0) w += ",";
        if (pick(10) == 0) w = font(3) + w + font(1);
        return w;
    }
    std::string phrase() {
        if (!phrases) return word();
        std::string p = word();
        for (size_t n = 1 + pick(3); n > 0; --n)
            p += std::string(pick(4) == 0 ? "," : "") + tie() + word();
        if (pick(10) == 0) p = tie() + p;
        if (pick(10) == 0) p += tie();
        return p;
    }
    std::string text(int depth) {
        std::string t;
        for (size_t n = pick(14); n > 0; --n) {
            switch (pick(depth < 2 ? 9 : 7)) {
            case 0:
            case 1:
                t += phrase() + " ";
                break;
            case 2:
                t += line_ ? "\f" : "(E S)";
                break;
            case 7:
                if (line_) {
                    t += "\n" + std::string(pick(2) ? "\\+" : "\\-") + text(depth + 1) + "\n";
                    break;
                }
                t += "(BOX (DIM " + std::to_string(pick(3)) + " " + std::to_string(pick(3)) + ")";
                for (size_t c = pick(4); c > 0; --c)
                    t += "(T " + text(depth + 1) + ")";
                t += ")";
                break;
            case 8:
                if (line_) {
                    t += pick(6) == 0 ? "\\=" : pick(2) ? "-\\A\n" : "\n";
                    break;
                }
                t += "(N (BLOCK (NPARS 1)(PAR (T " + text(depth + 1) + "))))";
                break;
            default:
                t += word() + " ";
            }
        }
        return t;
    }
    // A document of `paragraphs` paragraphs made anew, then repeated
    // `times` times: long, with no more words than the table holds.
    std::string repeated(size_t paragraphs, size_t times) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < paragraphs; ++i) {
            std::string t = text(0);
            // An end of the text would leave the rest unread.
            for (size_t at; (at = t.find("\\=")) != std::string::npos;)
                t.replace(at, 2, " ");
            texts.push_back(t);
        }
        std::string d = line_ ? "\\1qm\n\\U1STANDARD\n\\U3GREEK\n\\U6SYMBOL\n"
                              : "(QUILLMARK 4)\n(FONT 1 STANDARD 3 GREEK 6 SYMBOL)\n(MAIN (BLOCK (NPARS " +
                                    std::to_string(paragraphs * times) + ")\n";
        for (size_t n = 0; n < times; ++n)
            for (const std::string& t : texts)
                d += line_ ? t + "\n" : "(PAR (T " + t + "))\n";
        return line_ ? d : d + "))\n";
    }
    std::string document(size_t paragraphs, bool dictionary) {
        const char* const markers[] = {"-MAYBE-", "-BORING-", "-INCLUDE-"};
        const char* const lineMarkers[] = {"MAYBE", "BORING", "INCLUDE"};
        std::string d =
            line_ ? "\\1qm\n\\U1STANDARD\n\\U3GREEK\n\\U6SYMBOL\n"
                  : "(QUILLMARK 4)\n(FONT 1 STANDARD 3 GREEK 6 SYMBOL)\n(MAIN (BLOCK (NPARS " +
                        std::to_string(paragraphs) + ")\n";
        for (size_t i = 0; i < paragraphs; ++i) {
            const size_t marker = pick(3);
            std::string t = dictionary ? (pick(6) == 0 ? (line_ ? lineMarkers : markers)[marker]
                                          : pick(2)    ? phrase()
                                                       : word())
                                       : text(0);
            // Now and then a paragraph long enough for its count of words
            // read to be said on the way.
            if (!dictionary && pick(8) == 0)
                for (size_t n = 0; n < longTexts; ++n)
                    t += " " + text(0);
            d += line_ ? t + "\n" : "(PAR " + header() + "(T " + t + "))\n";
        }
        return line_ ? d : d + "))\n";
    }
    // The groups before a structured paragraph's run: mostly the same ones.
    std::string header() {
        switch (pick(4)) {
        case 0:
            return "";
        case 1:
            return "(CSIZE SMALL)";
        default:
            return "(CSIZE NORMAL)(ALIGN T)\n";
        }
    }
    // The document with its body damaged as a broken file is: cut off, a
    // byte changed, a stray parenthesis or backslash. (A damaged font
    // declaration could end the run.)
    std::string damaged(std::string d) {
        const size_t body = d.find(line_ ? "SYMBOL\n" : "(NPARS") + 6;
        for (size_t n = 1 + pick(3); n > 0 && d.size() > body; --n) {
            const size_t at = body + pick(d.size() - body);
            switch (pick(4)) {
            case 0:
                d.resize(at);
                break;
            case 1:
                d[at] = static_cast<char>(pick(256));
                break;
            case 2:
                d.insert(at, pick(2) ? "(" : ")");
                break;
            default:
                d.insert(at, "\\");
            }
        }
        return d;
    }

    bool phrases = true; // off, words are never tied
    size_t longTexts = 12; // the texts of a long paragraph

  private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::mt19937 random_;
    bool line_;
};

// One automatic run over `book` with `dictionary`, its index and progress.
struct Paths {
    bool shortcuts = true;
    bool fastPaths = true;
    bool readAhead = false;
};

std::string indexOf(const e2e::ScratchDir& dir, Paths paths, bool flip, std::string& progress) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    std::string index;
    {
        Run run;
        run.reporter = Reporter(out);
        run.reporter.progress = true;
        run.shortcuts = paths.shortcuts;
        run.fastPaths = paths.fastPaths;
        run.readAhead = paths.readAhead;
        run.settings.automatic = true;
        run.settings.flipPhrases = flip;
        squiggle[1] = symbolFont;
        cd_readDict(run, dir.file("DICT.NDX"), DICT_BORING);
        TextInput in;
        in.openBytes(dir.read("CH.QMK"));
        run.format().readDocument(in, "CH.QMK", 1, 1, run);
        cd_write(run, dir.file("BOOK.NDX"));
        if (dir.exists("BOOK.NDX")) index = dir.read("BOOK.NDX");
        std::remove(dir.file("BOOK.NDX").c_str());
        std::remove(dir.file("BOOK.OLD").c_str());
    }
    std::fclose(out);
    progress.assign(text, size);
    std::free(text);
    return index;
}

// The book in `dir` read by the `general` paths, its index and progress
// kept; a failure unless the fast paths, with and without reading ahead,
// give the same index and progress.
::testing::AssertionResult fastAsGeneral(const e2e::ScratchDir& dir, Paths general, bool flip,
                                         std::string& index, std::string& progress) {
    std::string fastProgress, aheadProgress;
    index = indexOf(dir, general, flip, progress);
    const std::string fast = indexOf(dir, {true, true, false}, flip, fastProgress);
    const std::string ahead = indexOf(dir, {true, true, true}, flip, aheadProgress);
    if (fast != index) return ::testing::AssertionFailure() << "index read fast";
    if (fastProgress != progress) return ::testing::AssertionFailure() << "progress read fast";
    if (ahead != index) return ::testing::AssertionFailure() << "index read ahead";
    if (aheadProgress != progress) return ::testing::AssertionFailure() << "progress read ahead";
    return ::testing::AssertionSuccess();
}

// Books of each format under its build.
class Collection : public ::testing::TestWithParam<const IndexBuild*> {
  protected:
    void SetUp() override { setBuild(*GetParam()); }
    void TearDown() override {
        setBuild(vorlexBuild);
        ft_reset();
    }
};

TEST_P(Collection, ShortcutsNeverChangeTheIndex) {
    e2e::ScratchDir dir;
    const bool line = GetParam() == &vorlex3Build;
    int written = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        BookMaker maker(seed, line);
        dir.write("CH.QMK", maker.document(6, false));
        dir.write("DICT.NDX", maker.document(8, true));
        const bool flip = seed % 2 == 0;
        std::string fastProgress, generalProgress;
        std::string fast = indexOf(dir, {true, true}, flip, fastProgress);
        std::string general = indexOf(dir, {false, true}, flip, generalProgress);
        written += !fast.empty();
        ASSERT_EQ(fast, general) << "seed " << seed << "\n" << dir.read("CH.QMK");
        ASSERT_EQ(fastProgress, generalProgress) << "seed " << seed;
    }
    EXPECT_GT(written, 290);
}

// The readers' fast paths, with and without reading ahead, against their
// general paths, on generated documents and on damaged ones.
TEST_P(Collection, FastPathsNeverChangeTheIndex) {
    e2e::ScratchDir dir;
    const bool line = GetParam() == &vorlex3Build;
    int written = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        BookMaker maker(seed, line);
        std::string book = maker.document(8, false);
        if (seed % 2 == 0) book = maker.damaged(book);
        dir.write("CH.QMK", book);
        dir.write("DICT.NDX", maker.document(8, true));
        const bool flip = seed % 3 == 0;
        std::string general, progress;
        ASSERT_TRUE(fastAsGeneral(dir, {true, false, false}, flip, general, progress))
            << "seed " << seed << "\n" << book;
        written += !general.empty();
    }
    EXPECT_GT(written, 350);
}

// The words of a batch that the table holds are taken a stretch at a
// time: case variants, words in other fonts, page ends, the counts said
// every hundred words, and the phrases that appear in the text (unflipped
// or not), whose first words end the stretches once known, come out as
// one at a time. (The books with phrases in the dictionary are the other
// tests'.)
TEST_P(Collection, KnownWordsTakenInStretchesAsOneAtATime) {
    e2e::ScratchDir dir;
    const bool line = GetParam() == &vorlex3Build;
    int said = 0;
    for (unsigned seed = 1; seed <= 120; ++seed) {
        BookMaker maker(seed, line);
        maker.phrases = false;
        maker.longTexts = 40;
        dir.write("DICT.NDX", maker.document(8, true));
        maker.phrases = seed % 3 != 0;
        std::string book = seed % 2 ? maker.document(30, false) : maker.repeated(20, 10);
        if (seed % 4 == 0) book = maker.damaged(book);
        dir.write("CH.QMK", book);
        const bool flip = seed / 2 % 2 == 0;
        std::string general, progress;
        ASSERT_TRUE(fastAsGeneral(dir, {false, true, false}, flip, general, progress))
            << "seed " << seed << "\n" << book;
        said += progress.find(" words read.\r") != std::string::npos;
    }
    EXPECT_GT(said, 5); // counts said inside a paragraph
}

// Books long enough to be read ahead in many chunks, with paragraphs that
// run across the input's blocks.
TEST_P(Collection, LongBooksReadAheadAsInTurn) {
    e2e::ScratchDir dir;
    const bool line = GetParam() == &vorlex3Build;
    for (unsigned seed = 1; seed <= 2; ++seed) {
        BookMaker maker(seed, line);
        std::string book = maker.repeated(300, 40);
        if (seed == 2) book = maker.damaged(book);
        dir.write("CH.QMK", book);
        dir.write("DICT.NDX", maker.document(8, true));
        std::string generalProgress, aheadProgress;
        std::string general = indexOf(dir, {true, false, false}, false, generalProgress);
        std::string ahead = indexOf(dir, {true, true, true}, false, aheadProgress);
        ASSERT_GT(book.size(), 600000u);
        ASSERT_GT(general.size(), 100000u); // pages of the whole book
        ASSERT_EQ(ahead, general) << "seed " << seed;
        ASSERT_EQ(aheadProgress, generalProgress) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, Collection, ::testing::Values(&vorlexBuild, &vorlex3Build),
                         [](const auto& info) { return std::string(info.param->programName); });

} // namespace

} // namespace vorlex
