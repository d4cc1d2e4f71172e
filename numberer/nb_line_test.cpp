// The line pass's shortcuts against its general path: generated books,
// sound and damaged, numbered once each way give the same documents,
// backups, reference file, table of contents, messages and exit code.
#include "numberer/nb_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numberer/nb_build.h"
#include "numberer/nb_main.h"
#include "numberer/nb_test_shortcuts.h"
#include "tests/e2e_support.h"

namespace tallix {

namespace {

// Line-format documents that meet every path of the reader and the writer:
// runs of plain rows (long enough to cross the reader's blocks), rows with
// every escape, font switches that run on or end a row, rows in the counter
// font, rows above and below, marks, form feeds, blocks, page starts and
// counter variables; then, for some, a few bytes changed at random.
class LineBook {
  public:
    explicit LineBook(unsigned seed) : rng_(seed) {}

    std::string document() {
        std::string s;
        if (pick(20)) s += "\\1qm\n";
        s += "\\U1STANDARD\n";
        s += pick(8) ? "\\U2COUNTER\n" : pick(2) ? "\\U3COUNTER\n" : "\\U2counter\n";
        s += "\\U3ITALIC\n";
        if (pick(2)) s += "\\pPS" + std::to_string(pick(9)) + "\n";
        if (pick(3) == 0) s += "\\H\n" + row(false) + "\n\\=\n";
        s += "\\=\n";
        const int groups = pick(10) == 0 ? 3000 : pick(60);
        for (int i = 0; i < groups; ++i)
            s += group();
        if (pick(4) == 0) s += row(true); // no line feed at the end
        if (pick(6) == 0) s = nbtest::withCrLf(s);
        if (pick(3) == 0) damage(s);
        return s;
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string label() {
        static const char* const labels[] = {"alpha", "beta", "gamma"};
        return labels[pick(3)];
    }
    std::string plain() {
        static const char* const words[] = {"the", "space", "E", "a", "x-y", "Vector", "12"};
        std::string s = pick(8) == 0 ? " " : "";
        for (int i = 0, n = pick(14); i < n; ++i)
            s += std::string(i ? " " : "") + words[pick(7)];
        return s;
    }
    // A piece of a row: with `variables`, a counter variable one time in
    // three; `kind` picks a piece.
    std::string token(bool variables, int kind = -1) {
        switch (kind >= 0 ? kind : pick(variables ? 34 : 22)) {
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
            return "\\/";
        case 8:
            return "\f";
        case 9:
            return "\\3it\\1 ";
        case 10:
            return "\\3"; // runs on into the next rows
        case 11:
            return "\\1";
        case 12:
            return "\\2x\\1 ";
        case 13:
            return "\\+";
        case 14:
            return "\\-";
        case 15:
            return "\\@\\B\\^";
        case 22:
            return "\\2H\\1 ";
        case 23:
            return "\\2S\\1 ";
        case 24:
        case 25:
        case 26:
            return "\\2E\\1 ";
        case 27:
            return "\\2E" + std::to_string(pick(30)) + "\\1 ";
        case 28:
            return "\\2E>" + label() + "=E\\1 ";
        case 29:
            return "\\2<" + label() + "\\1 ";
        case 30:
            return "\\2?\\1";
        case 31:
            return "\\2e\\1 ";
        case 32:
            return "\\2"; // the counter font runs on
        default:
            return plain();
        }
    }
    std::string row(bool variables) {
        std::string s;
        for (int i = 0, n = pick(6); i < n; ++i)
            s += token(variables);
        return s;
    }
    std::string group() {
        switch (pick(24)) {
        case 0:
            return "\\N\n" + row(true) + "\n\\=\n";
        case 1:
            return "\\pPS" + std::to_string(pick(30)) + "\n";
        case 2:
            return "\\=\n";
        case 3:
            return "\\-" + row(false) + "\n"; // a lower row of no main row
        case 4:
            return "\\+" + row(false) + "\n\\=\n";
        case 5:
            return "\\U" + std::string(pick(2) ? "2" : "3") + "COUNTER\n";
        case 6:
        case 7:
            return row(true) + "\n";
        case 8:
        case 9: {
            // A variable right after text and an escape, a mark or a form
            // feed, which the writer may move or drop.
            static const char* const edges[] = {"\\ ", "\\ \\ ", "\\,", "\\/", "\f",
                                                "\\3", "\\\\",   "\\@", "",    " "};
            return plain() + edges[pick(10)] + token(true, 22 + pick(11)) +
                   (pick(2) ? token(true) : "") + "\n";
        }
        default:
            break;
        }
        // Mostly plain rows, a run of them at a time.
        if (pick(3) != 0) {
            std::string s;
            for (int i = 0, n = 1 + pick(30); i < n; ++i)
                s += plain() + (pick(30) == 0 ? "\f" : pick(60) == 0 ? "\f\f" : "") + "\n";
            return s;
        }
        std::string s;
        for (int i = 0, n = pick(4) == 0 ? 1 + pick(2) : 0; i < n; ++i)
            s += "\\+" + row(false) + "\n";
        s += plain() + row(true) + "\n";
        for (int i = 0, n = pick(4) == 0 ? 1 + pick(2) : 0; i < n; ++i)
            s += "\\-" + row(false) + "\n";
        return s;
    }
    // A few bytes replaced, inserted or removed: broken escapes, stray line
    // ends, form feeds, carriage returns and end-of-file marks among them.
    void damage(std::string& s) {
        static const char bytes[] = {'\\', '\\', '\n', '\f', '2', '-', '+', ' ', '=', 'E',
                                     ',',  'q',  '\r', 26,   0,   'U', '1', 'F', ']'};
        nbtest::damage(s, std::string_view(bytes, sizeof bytes), rng_);
    }

    std::mt19937 rng_;
};

TEST(LineShortcuts, GiveWhatTheGeneralPathGivesOnSoundAndDamagedBooks) {
    nbtest::expectShortcutsChangeNothing<LineBook>("tallix3", tallix3Build, lineShortcuts, 160);
}

} // namespace

} // namespace tallix
