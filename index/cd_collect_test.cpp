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

// Random structured documents and dictionaries whose words often tie into
// phrases, flipped or not, around boxes, notes, page ends and other fonts.
class BookMaker {
  public:
    explicit BookMaker(unsigned seed) : random_(seed) {}

    std::string word() {
        std::string w = VOCABULARY[pick(std::size(VOCABULARY))];
        if (pick(8) == 0) w += ",";
        if (pick(10) == 0) w = "(F 3)" + w + "(F 1)";
        return w;
    }
    std::string phrase() {
        std::string p = word();
        for (size_t n = 1 + pick(3); n > 0; --n)
            p += std::string(pick(4) == 0 ? "," : "") + "(F 6)~(F 1)" + word();
        if (pick(10) == 0) p = "(F 6)~(F 1)" + p;
        if (pick(10) == 0) p += "(F 6)~(F 1)";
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
                t += "(E S)";
                break;
            case 7:
                t += "(BOX (DIM " + std::to_string(pick(3)) + " " + std::to_string(pick(3)) + ")";
                for (size_t c = pick(4); c > 0; --c)
                    t += "(T " + text(depth + 1) + ")";
                t += ")";
                break;
            case 8:
                t += "(N (BLOCK (NPARS 1)(PAR (T " + text(depth + 1) + "))))";
                break;
            default:
                t += word() + " ";
            }
        }
        return t;
    }
    std::string document(size_t paragraphs, bool dictionary) {
        std::string d = "(QUILLMARK 4)\n(FONT 1 STANDARD 3 GREEK 6 SYMBOL)\n(MAIN (BLOCK (NPARS " +
                        std::to_string(paragraphs) + ")\n";
        const char* const markers[] = {"-MAYBE-", "-BORING-", "-INCLUDE-"};
        for (size_t i = 0; i < paragraphs; ++i) {
            std::string t = dictionary ? (pick(6) == 0 ? markers[pick(3)]
                                          : pick(2)    ? phrase()
                                                       : word())
                                       : text(0);
            d += "(PAR (T " + t + "))\n";
        }
        return d + "))\n";
    }

  private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::mt19937 random_;
};

// One automatic run over `book` with `dictionary`, its index and progress.
std::string indexOf(const e2e::ScratchDir& dir, bool shortcuts, bool flip, std::string& progress) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    std::string index;
    {
        Run run;
        run.reporter = Reporter(out);
        run.reporter.progress = true;
        run.shortcuts = shortcuts;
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

TEST(Collection, ShortcutsNeverChangeTheIndex) {
    e2e::ScratchDir dir;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        BookMaker maker(seed);
        dir.write("CH.QMK", maker.document(6, false));
        dir.write("DICT.NDX", maker.document(8, true));
        const bool flip = seed % 2 == 0;
        std::string fastProgress, generalProgress;
        std::string fast = indexOf(dir, true, flip, fastProgress);
        std::string general = indexOf(dir, false, flip, generalProgress);
        ASSERT_EQ(fast, general) << "seed " << seed << "\n" << dir.read("CH.QMK");
        ASSERT_EQ(fastProgress, generalProgress) << "seed " << seed;
    }
    ft_reset();
}

} // namespace

} // namespace vorlex
