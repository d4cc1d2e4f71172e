// Line-format twins of the books that the numberer must be able to number
// again and again: each case is run three times; the first run gives the
// text worked out by hand, and the later runs reproduce it byte for byte.
#include "tests/tallix3_fixture.h"

#include <string>
#include <vector>

namespace {

using tallix3test::ldoc;
using tallix3test::LineBook;

// Chapters whose own level is never written (depth 0), equations in them.
const char* kChapters = "H - I . 0\nE H 1 . 1\n";

struct Case {
    const char* name;
    const char* styles;
    std::vector<std::vector<std::string>> input; // documents, each its rows
    std::vector<std::vector<std::string>> output;
};

const std::vector<Case> kCases = {
    {"chapters without written numbers keep their equations apart",
     kChapters,
     {{"{H}, {E}, {E}."}, {"{H}, {E}, {E}."}},
     {{"{H}, {E}1, {E}2."}, {"{H}, {E}1, {E}2."}}},
    {"references inside and across such chapters keep resolving",
     kChapters,
     {{"{H}, {E}1, {E}2; see {e}2."}, {"{H}, {E}1; see {e}1 and {e}I.2."}},
     {{"{H}, {E}1, {E}2; see {e}2."}, {"{H}, {E}1; see {e}1 and {e}I.2."}}},
    {"a separator and the next variable are not a number text",
     "H - I\nE H\n",
     {{"{E}.{H}.", "{E}1, {E}2; see {e}1-{e}2."}},
     {{"{E}1.{H}I.", "{E}1, {E}2; see {e}1-{e}2."}}},
    {"a number left out before an = is kept",
     kChapters,
     {{"{H}2=x, {P}12= y, {H}, {>a=H}, {<a=}5=z."}},
     {{"{H}I=x, {P}1= y, {H}, {>a=H}, {<a=}II=z."}}},
    {"numbers past 32767 are written without a sign",
     "",
     {{"{E=32767}, {E}, {E}.", "{E=32767}, {E}32768, {E}32769; see {e}32768."}},
     {{"{E=32767}, {E}32768, {E}32769.", "{E=32767}, {E}32768, {E}32769; see {e}32768."}}},
    {"a page setting restarts the counters under P",
     "F P a\n",
     {{"{F}, {P=1}x, {F}."}, {"{F}."}},
     {{"{F}a, {P=1}x, {F}a."}, {"{F}a."}}},
};

std::string name(size_t i) {
    return "D" + std::to_string(i + 1);
}

class LineRerun : public LineBook {};

TEST_F(LineRerun, EachBookIsNumberedAndThenStaysAsItIs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        dir.write("CONFIG.NUM", c.styles);
        std::vector<std::string> args;
        for (size_t i = 0; i < c.input.size(); ++i) {
            dir.write(name(i) + ".QMK", ldoc(c.input[i]));
            args.push_back(name(i));
        }
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            runOk(args);
            for (size_t i = 0; i < c.output.size(); ++i)
                EXPECT_EQ(dir.read(name(i) + ".QMK"), ldoc(c.output[i]));
        }
    }
}

} // namespace
