// The interactive screen on a real terminal: the programs run in a private
// tmux server of a fixed size, the test types keys and polls the screen
// for the texts it expects.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "tests/e2e_support.h"
#include "tests/e2e_terminal.h"

namespace {

using e2e::Terminal;

// A book directory whose files the dialog may look at but must not read or
// change: their access and change times are set into the past.
class Book {
  public:
    // The files are written first and dated afterwards, because writing would set their times to
    // the present.
    Book() {
        dir.write("CHAP1.QMK", "(QUILLMARK 4)\n");
        dir.write("BORING.NDX", "(QUILLMARK 4)\n");
        for (const std::string& name : dir.list()) {
            // Access is set two days back and modification one day back, 86400 being the seconds
            // in a day. Access must be the older of the two: Linux file systems mounted with
            // relatime then still record the next read.
            struct utimbuf times = {time(nullptr) - 2 * 86400, time(nullptr) - 86400};
            utime(dir.file(name).c_str(), &times);
            // Taken after utime, so the snapshot holds the times as the file system stored them.
            stat(dir.file(name).c_str(), &before[name]);
        }
    }
    // Nothing was created, removed or changed, and (where the file system
    // keeps access times) nothing was read.
    void expectUntouched() const {
        // Comparing the complete listing catches a new index or a renamed old one as well as a
        // missing file.
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"BORING.NDX", "CHAP1.QMK"}));
        bool atimes = recordsReads();
        for (const auto& [name, st] : before) {
            struct stat now;
            // An ASSERT leaves only this function, so the calling test goes on after a failure
            // here.
            ASSERT_EQ(stat(dir.file(name).c_str(), &now), 0);
            // Whole seconds are enough, as the stored time is a day old and a write would move it
            // to the present.
            EXPECT_EQ(now.st_mtime, st.st_mtime) << name;
            if (atimes) {
                EXPECT_EQ(now.st_atime, st.st_atime) << name << " was read";
            }
        }
    }
    e2e::ScratchDir dir;

  private:
    // Finds out by trial whether reads leave a trace: a probe file gets the same old times as the
    // book's files and is read once. Where access times are not kept, expectUntouched skips that
    // comparison instead of passing on it unnoticed.
    bool recordsReads() const {
        e2e::ScratchDir probe;
        probe.write("probe", "x");
        struct utimbuf times = {time(nullptr) - 2 * 86400, time(nullptr) - 86400};
        utime(probe.file("probe").c_str(), &times);
        // Only the act of reading counts, so the text is dropped.
        probe.read("probe");
        struct stat st;
        stat(probe.file("probe").c_str(), &st);
        // The limit lies between the two outcomes: an unrecorded read leaves the access time
        // 172800 seconds back, a recorded one moves it to about now, and the limit is 86400
        // seconds back.
        return st.st_atime > time(nullptr) - 86400;
    }
    std::map<std::string, struct stat> before;
};

// Names the directory in which vorlex3 looks for its screen files. With an empty setting it stops
// with a report about CONFIG.SCR, as AStartUpFailureIsReported expects.
std::string vorlex3Env() {
    std::string env = "QMKFILES=";
    return env.append(QT_BIN_DIR);
}

class Screen : public ::testing::TestWithParam<const char*> {
  protected:
    std::string program() const { return e2e::program(GetParam()); }
    // The parameter is made a std::string because comparing two const char* would compare
    // addresses.
    std::string env() const { return std::string(GetParam()) == "vorlex3" ? vorlex3Env() : ""; }
};

TEST_P(Screen, TheFileDialogAndTheQuitDialog) {
    Book book;
    Terminal t(program(), book.dir.path(), 80, 24, env());
    ASSERT_TRUE(t.usable()) << "tmux is needed";
    ASSERT_TRUE(t.waitFor("Input file 1:")) << t.screen();
    EXPECT_NE(t.screen().find("Vorlex: An Index Generator for Quillmark Files. Version 1.03"),
              std::string::npos);
    EXPECT_NE(t.screen().find("Enter input file name."), std::string::npos);
    t.keys({"CHAP1", "Enter"});
    ASSERT_TRUE(t.waitFor("Input file 1: CHAP1.QMK")) << t.screen();
    ASSERT_TRUE(t.waitFor("Hit [Return] if no more input files."));
    t.keys({"NOPE", "Enter"}); // refused: the field stays
    t.keys({"C-u", "Enter"});  // cleared: the list ends
    // The index name is proposed from the first input, CHAP1, with its extension replaced.
    ASSERT_TRUE(t.waitFor("Index file:   CHAP1.NDX")) << t.screen();
    EXPECT_NE(t.screen().find("Enter output file name."), std::string::npos);
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?")) << t.screen();
    EXPECT_NE(t.screen().find("Yes   No"), std::string::npos);
    t.keys({"n"});
    // With false the wait is for the text to disappear. The next check could otherwise be met
    // while the dialog is still closing.
    ASSERT_TRUE(t.waitFor("Do you want to quit?", false)) << t.screen();
    // Declining to quit leads back to the first field, although Escape was pressed in the index
    // field.
    ASSERT_TRUE(t.waitFor("Input file 1: CHAP1.QMK")) << t.screen(); // the texts are kept
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Input file 2:")) << t.screen();
    EXPECT_EQ(t.line("Input file 2:"), "Input file 2:"); // as it was cleared
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?")) << t.screen();
    t.keys({"y"});
    ASSERT_TRUE(t.waitFor("FINISHED")) << t.screen();
    EXPECT_EQ(t.exitCode(), 0);
    EXPECT_TRUE(t.terminalRestored());
    // The dialog may look up names, but a run that is quit there must not have opened a document
    // or written an index.
    book.expectUntouched();
}

// The names the dialog took are checked against each other before anything
// is read: an index named like an input would be written over it.
TEST_P(Screen, AnIndexNamedLikeAnInputIsRefusedAfterTheDialog) {
    Book book;
    // The index is given in small letters and with an input's extension. The dialog shows it as
    // CHAP1.QMK, the name of the existing file, which is what makes the clash visible.
    Terminal t(program() + " CHAP1 -i chap1.qmk", book.dir.path(), 80, 24, env());
    ASSERT_TRUE(t.waitFor("Input file 1:")) << t.screen();
    // Each Enter accepts the text of one field, and the text waited for belongs to the next one.
    // Input file 2 is empty, so Enter there ends the list of inputs.
    for (const char* next : {"Input file 2:", "Index file:   CHAP1.QMK", "Boring words: BORING.NDX",
                             "First page#:  1"}) {
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor(next)) << next << "\n" << t.screen();
    }
    // Accepts the page number, the last field; only now are the names compared.
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("FINISHED")) << t.screen();
    EXPECT_NE(t.screen().find("[if_getfiles] VORLEX ERROR: File used twice CHAP1.QMK."),
              std::string::npos)
        << t.screen();
    EXPECT_EQ(t.exitCode(), 1);
    EXPECT_TRUE(t.terminalRestored());
    book.expectUntouched();
}

TEST_P(Screen, InterruptAndTerminationRestoreTheTerminal) {
    struct Case {
        int signal;
        bool typed; // Ctrl+C typed rather than the signal sent
    } cases[] = {{SIGINT, true}, {SIGTERM, false}};
    for (const Case& c : cases) {
        Book book;
        Terminal t(program(), book.dir.path(), 80, 24, env());
        // The screen must be up before the signal comes, or there would be no changed terminal to
        // restore.
        ASSERT_TRUE(t.waitFor("Input file 1:")) << t.screen();
        if (c.typed) {
            t.keys({"C-c"});
        } else {
            pid_t pid = t.programPid();
            // Guards the call below: kill with 0 would signal the test's own process group, and
            // with -1 every process it may signal.
            ASSERT_GT(pid, 0);
            kill(pid, c.signal);
        }
        ASSERT_TRUE(t.waitFor("FINISHED")) << c.signal << "\n" << t.screen();
        // The usual shell form for an end by signal: 130 for SIGINT, which is 2, and 143 for
        // SIGTERM, which is 15.
        EXPECT_EQ(t.exitCode(), 128 + c.signal);
        EXPECT_TRUE(t.terminalRestored()) << c.signal;
        book.expectUntouched();
    }
}

// The ScreenSizes tests below are not part of this and name the build they run themselves.
INSTANTIATE_TEST_SUITE_P(BothBuilds, Screen, ::testing::Values("vorlex", "vorlex3"));

TEST(ScreenSizes, ALargerTerminalShowsTheLayoutAtItsTopLeft) {
    Book book;
    Terminal t(e2e::program("vorlex3"), book.dir.path(), 100, 40, vorlex3Env());
    ASSERT_TRUE(t.waitFor("Input file 1:")) << t.screen();
    std::string s = t.screen();
    std::vector<std::string> rows;
    // Splits the screen into rows. For a last row without a line feed, substr stops at the end of
    // the text and at is set to the size, which ends the loop.
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find('\n', at);
        rows.push_back(s.substr(at, end - at));
        at = end == std::string::npos ? s.size() : end + 1;
    }
    // Must be an ASSERT, since the rows are indexed up to 22 below.
    ASSERT_GE(rows.size(), 24u);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(rows[1].rfind("Vorlex: An Index Generator", 0), 0u);
    EXPECT_EQ(rows[5].rfind("Input file 1:", 0), 0u);
    // The prompt stays in row 23 of the 24-row layout and does not move down to the bottom of the
    // 40 rows.
    EXPECT_EQ(rows[22], "Enter input file name.");
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?"));
    t.keys({"y"});
    ASSERT_TRUE(t.waitFor("FINISHED"));
    EXPECT_EQ(t.exitCode(), 0);
    EXPECT_TRUE(t.terminalRestored());
}

TEST(ScreenSizes, ATooSmallTerminalSaysSoAndTheScreenReturnsWhenItGrows) {
    Book book;
    Terminal t(e2e::program("vorlex"), book.dir.path(), 80, 24);
    ASSERT_TRUE(t.waitFor("Input file 1:")) << t.screen();
    // Typed without Enter, so that an unfinished entry has to survive both changes of size.
    t.keys({"CHAP1"});
    ASSERT_TRUE(t.waitFor("Input file 1: CHAP1")) << t.screen();
    t.tmux({"resize-window", "-t", "qt", "-x", "60", "-y", "20"});
    ASSERT_TRUE(t.waitFor("The terminal is too small")) << t.screen();
    EXPECT_NE(t.screen().find("80 columns by 24 rows"), std::string::npos) << t.screen();
    // Exactly the smallest size the message names, so the limit itself must be accepted.
    t.tmux({"resize-window", "-t", "qt", "-x", "80", "-y", "24"});
    ASSERT_TRUE(t.waitFor("Input file 1: CHAP1")) << t.screen();
    EXPECT_NE(t.screen().find("Vorlex: An Index Generator"), std::string::npos);
    t.keys({"Enter", "Escape"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?")) << t.screen();
    t.keys({"y"});
    ASSERT_TRUE(t.waitFor("FINISHED"));
    EXPECT_EQ(t.exitCode(), 0);
    EXPECT_TRUE(t.terminalRestored());
    book.expectUntouched();
}

// Installed, the program lies in PREFIX/bin and its system directory in
// PREFIX/share/quillmark.
TEST(ScreenSizes, AnInstalledProgramFindsItsShareDirectory) {
    e2e::ScratchDir prefix;
    // mkdir makes one level at a time, so share has to exist before share/quillmark.
    ASSERT_EQ(mkdir(prefix.file("bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(prefix.file("share").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(prefix.file("share/quillmark").c_str(), 0755), 0);
    prefix.write("bin/vorlex", e2e::readFile(e2e::program("vorlex")));
    // The copy is written as plain data, and the execute permission has to be added before it can
    // be started.
    chmod(prefix.file("bin/vorlex").c_str(), 0755);
    for (const char* f : {"qm.cs", "CONFIG.SCR", "TERMINAL.DRV", "SYSTEM.SFN", "STANDARD.SFN"})
        prefix.write(std::string("share/quillmark/") + f,
                     e2e::readFile(std::string(QT_SOURCE_DIR) + "/sys/" + f));
    Book book;
    // Starts the copy without passing QMKFILES. Reaching the first field shows that the start-up
    // files were found.
    Terminal t(prefix.file("bin/vorlex"), book.dir.path(), 80, 24);
    ASSERT_TRUE(t.waitFor("Input file 1:")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("Do you want to quit?"));
    t.keys({"y"});
    ASSERT_TRUE(t.waitFor("FINISHED"));
    EXPECT_EQ(t.exitCode(), 0);
}

// A failure of the display start-up is fatal and reported in the
// program's form; the terminal is left as it was.
TEST(ScreenSizes, AStartUpFailureIsReported) {
    e2e::ScratchDir sys;
    // SYSTEM.SFN is left out on purpose: the second case gets past CONFIG.SCR and fails at the
    // font.
    for (const char* f : {"CONFIG.SCR", "TERMINAL.DRV", "STANDARD.SFN"})
        sys.write(f, e2e::readFile(std::string(QT_SOURCE_DIR) + "/sys/" + f));
    struct Case {
        std::string env, report;
    } cases[] = {
        {"", "[dr_config] VORLEX ERROR: Can't open file CONFIG.SCR."},
        {"QMKFILES=" + sys.path(), "[ft_read] VORLEX ERROR: Can't open file SYSTEM.SFN."},
    };
    for (const Case& c : cases) {
        Book book;
        Terminal t(e2e::program("vorlex3"), book.dir.path(), 80, 24, c.env);
        ASSERT_TRUE(t.waitFor("FINISHED")) << t.screen();
        // The second line shows that even a failed start goes through the end of the run, where an
        // empty word table means that no index is written.
        EXPECT_NE(t.screen().find(c.report + "\nNo words in table--index file not written."),
                  std::string::npos)
            << t.screen();
        EXPECT_EQ(t.exitCode(), 1);
        EXPECT_TRUE(t.terminalRestored());
        book.expectUntouched();
    }
}

// A FIFO among the screen's files is refused at once as a file that cannot
// be opened, as a missing one is.
TEST(ScreenSizes, AFifoAmongTheScreenFilesIsRefused) {
    struct Case {
        const char* fifo;
        const char* report;
    } cases[] = {
        {"CONFIG.SCR", "[dr_config] VORLEX ERROR: Can't open file CONFIG.SCR."},
        {"TERMINAL.DRV", "[dr_config] VORLEX ERROR: Can't open file TERMINAL.DRV."},
        {"SYSTEM.SFN", "[ft_read] VORLEX ERROR: Can't open file SYSTEM.SFN."},
        {"STANDARD.SFN", "[ft_read] VORLEX ERROR: Can't open file STANDARD.SFN."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fifo);
        e2e::ScratchDir sys;
        // Every file but the one under test is a good copy, so the report can only concern the
        // FIFO.
        for (const char* f : {"qm.cs", "CONFIG.SCR", "TERMINAL.DRV", "SYSTEM.SFN", "STANDARD.SFN"})
            if (std::string(f) != c.fifo)
                sys.write(f, e2e::readFile(std::string(QT_SOURCE_DIR) + "/sys/" + f));
        // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
        // program that simply opened it would hang, and the wait for FINISHED would fail.
        ASSERT_EQ(mkfifo(sys.file(c.fifo).c_str(), 0600), 0);
        Book book;
        Terminal t(e2e::program("vorlex3"), book.dir.path(), 80, 24, "QMKFILES=" + sys.path());
        ASSERT_TRUE(t.waitFor("FINISHED")) << t.screen();
        EXPECT_NE(t.screen().find(c.report), std::string::npos) << t.screen();
        EXPECT_EQ(t.exitCode(), 1);
        EXPECT_TRUE(t.terminalRestored());
        book.expectUntouched();
    }
}

TEST(ScreenSizes, AnUnusableTerminalTypeSaysSo) {
    // The environment argument carries TERM here: a terminal type without cursor movement, and one
    // that the terminal database does not know.
    for (const char* term : {"TERM=dumb", "TERM=no-such-terminal"}) {
        Book book;
        Terminal t(e2e::program("vorlex"), book.dir.path(), 80, 24, term);
        ASSERT_TRUE(t.waitFor("FINISHED")) << t.screen();
        // The same message as for a run on pipes, so both cases point the user to -a.
        EXPECT_NE(t.screen().find("VORLEX needs a terminal for its interactive screen; use -a"),
                  std::string::npos)
            << term << "\n"
            << t.screen();
        EXPECT_EQ(t.exitCode(), 1);
        book.expectUntouched();
    }
}

} // namespace
