// Whole runs of both programs with the nth file-system call, or the nth
// allocation, failing, for n = 1, 2, ... until the run no longer meets the
// fault: every trial ends in a complete run or in the right report with
// exit code 1, every file is as it was or complete, and no temporary file
// is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "index/cd_build.h"
#include "index/cd_driver.h"
#include "numberer/nb_build.h"
#include "numberer/nb_main.h"
#include "tests/e2e_support.h"
#include "tests/fault_support.h"

namespace {

using faults::Fault;
using faults::Files;
using faults::Trial;
using Words = std::vector<std::string>;

// How an index document of a build is told complete, and its decisions.
struct IndexForm {
    bool (*whole)(const std::string& text);
    // The entries outside the maybe section, with their sections, as
    // lower-case "section word" lines.
    std::set<std::string> (*decided)(const std::string& text);
};

struct Scenario {
    const char* name;
    Files before;
    std::function<int()> run;
    std::vector<std::pair<std::string, std::string>> backups; // a file and its backup
    std::string index; // an index the fatal path may write from what it had read
    Words reports;     // what a failed run may report
    const IndexForm* form = nullptr;
};

std::string example(const std::string& name) {
    return e2e::readFile(std::string(QT_SOURCE_DIR) + "/examples/" + name);
}

// The command line `words` as the program's entry point gets it.
template <class Main> int runMain(Main main, const Words& words) {
    std::vector<std::string> args = words;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    faults::startFaults();
    return main(static_cast<int>(args.size()), argv.data());
}

// The builds of both programs, and where their example books are.
struct Builds {
    const char* index;    // "vorlex" or "vorlex3"
    const char* numberer; // "tallix" or "tallix3"
    const vorlex::IndexBuild* indexBuild;
    const tallix::NumbererBuild* numbererBuild;
    const char* indexBook;    // the example book's folder in examples/
    const char* numberedBook; // the numbering example's
    const IndexForm* form;
};

std::function<int()> vorlex(const Builds& b, const Words& args) {
    return [&b, args] {
        vorlex::setBuild(*b.indexBuild);
        Words words = {b.index};
        words.insert(words.end(), args.begin(), args.end());
        return runMain(vorlex::cd_main, words);
    };
}

std::function<int()> tallix(const Builds& b, const Words& args) {
    return [&b, args] {
        tallix::setBuild(*b.numbererBuild);
        Words words = {b.numberer};
        words.insert(words.end(), args.begin(), args.end());
        return runMain([](int argc, char** argv) { return tallix::runNumberer(argc, argv); },
                       words);
    };
}

const Words VORLEX_FILE_REPORTS = {"VORLEX ERROR: Can't open file ",
                                   "VORLEX ERROR: Error writing file "};
const Words VORLEX_MEMORY_REPORTS = {"VORLEX ERROR: Out of memory", "Out of memory error!\a\n"};
const Words TALLIX_FILE_REPORTS = {"TALLIX ERROR: Can't open file ",
                                   "TALLIX ERROR: Error reading file ",
                                   "TALLIX ERROR: Error writing file "};
const Words TALLIX_MEMORY_REPORTS = {"TALLIX ERROR: Out of memory", "Out of memory error!\a\n"};

bool framed(const std::string& text, const std::string& head, const std::string& end) {
    return text.size() > head.size() + end.size() && text.compare(0, head.size(), head) == 0 &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string lowered(std::string word) {
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

bool wholeStructuredIndex(const std::string& text) {
    return framed(text, "(QUILLMARK 4)\n", ")\n)\n");
}

bool wholeLineIndex(const std::string& text) {
    return framed(text, "\\1qm", "\n\\=\n");
}

// The entries of a structured index document that stand outside its maybe
// section.
std::set<std::string> structuredDecisions(const std::string& index) {
    std::set<std::string> entries;
    std::string section = "include";
    for (size_t at = index.find("(T "); at != std::string::npos; at = index.find("(T ", at + 3)) {
        // The word ends at the first blank outside its font groups.
        size_t end = at + 3;
        while (end < index.size() && index[end] != ' ' && index[end] != '\n') {
            if (index.compare(end, 3, "(F ") == 0)
                end = index.find(')', end);
            else if (index.compare(end, 2, "))") == 0)
                break;
            end = end == std::string::npos ? index.size() : end + 1;
        }
        std::string word = lowered(index.substr(at + 3, end - at - 3));
        if (word.find("-maybe-") != std::string::npos)
            section = "maybe";
        else if (word.find("-boring-") != std::string::npos)
            section = "boring";
        else if (section != "maybe")
            entries.insert(section + " " + word);
    }
    return entries;
}

// The same of a line-format index: an entry is a row up to its first hard
// blank or page reference; a section begins at its marker row.
std::set<std::string> lineDecisions(const std::string& index) {
    std::set<std::string> entries;
    std::string section = "include";
    for (size_t at = 0; at < index.size();) {
        size_t end = index.find('\n', at);
        if (end == std::string::npos) end = index.size();
        std::string row = index.substr(at, end - at);
        at = end + 1;
        if (row.empty() || row[0] == '\\') continue;
        std::string word = lowered(row.substr(0, std::min(row.find("\\ "), row.find("\\["))));
        if (word.find(" maybe ") != std::string::npos)
            section = "maybe";
        else if (word.find(" boring ") != std::string::npos)
            section = "boring";
        else if (section != "maybe")
            entries.insert(section + " " + word);
    }
    return entries;
}

const IndexForm STRUCTURED_INDEX = {wholeStructuredIndex, structuredDecisions};
const IndexForm LINE_INDEX = {wholeLineIndex, lineDecisions};

const Builds STRUCTURED = {"vorlex",     "tallix",      &vorlex::vorlexBuild, &tallix::tallixBuild,
                           "",           "numbering/",  &STRUCTURED_INDEX};
const Builds LINE = {"vorlex3", "tallix3",      &vorlex::vorlex3Build, &tallix::tallix3Build,
                     "line/",   "numbering3/", &LINE_INDEX};

// The book of the index runs: two chapters, the dictionary, and an index
// of the third chapter as the previous index.
Files indexBook(const Builds& b) {
    const std::string dir = b.indexBook;
    Files files = {{"CHAP1.QMK", example(dir + "CHAP1.QMK")},
                   {"CHAP2.QMK", example(dir + "CHAP2.QMK")},
                   {"CHAP3.QMK", example(dir + "CHAP3.QMK")},
                   {"BORING.NDX", example(dir + "BORING.NDX")}};
    Trial previous =
        faults::runTrial(files, vorlex(b, {"CHAP3", "-i", "PREV", "-a"}), Fault::None, 0);
    EXPECT_EQ(previous.exitCode, 0) << previous.out;
    files.erase("CHAP3.QMK");
    files["PREV.NDX"] = previous.files["PREV.NDX"];
    return files;
}

// Kept for the loop's log: "vorlex -a ...", "vorlex3 -a ...".
const char* named(const Builds& b, const std::string& rest) {
    static std::set<std::string> names;
    return names.insert(std::string(b.index) + rest).first->c_str();
}

Scenario withPreviousIndex(const Builds& b, const Words& reports) {
    Files files = indexBook(b);
    files["BOOK.NDX"] = files["PREV.NDX"];
    files["BOOK.OLD"] = "the backup of an earlier run\n";
    files.erase("PREV.NDX");
    return {named(b, " -a with a previous index"),
            files,
            vorlex(b, {"CHAP1", "CHAP2", "-i", "BOOK", "-a"}),
            {{"BOOK.NDX", "BOOK.OLD"}},
            "BOOK.NDX",
            reports,
            b.form};
}

Scenario indexNamedLikeItsBackup(const Builds& b, const Words& reports) {
    Files files = indexBook(b);
    files["BOOK.OLD"] = files["PREV.NDX"];
    files.erase("PREV.NDX");
    return {named(b, " -a -i BOOK.OLD"),
            files,
            vorlex(b, {"CHAP1", "CHAP2", "-i", "BOOK.OLD", "-a"}),
            {},
            "BOOK.OLD",
            reports,
            b.form};
}

Scenario numbering(const Builds& b, const Words& reports) {
    const std::string dir = b.numberedBook;
    Files files = {{"CHAP1.QMK", example(dir + "CHAP1.QMK")},
                   {"CHAP2.QMK", example(dir + "CHAP2.QMK")},
                   {"CONFIG.NUM", example(dir + "CONFIG.NUM")},
                   {"CHAP1.OLD", "the backup of an earlier run\n"},
                   {"CHAP1.NUM", "external E 7\n"}};
    return {b.numberer == std::string("tallix") ? "tallix -T" : "tallix3 -T",
            files,
            tallix(b, {"CHAP1", "CHAP2", "-THS"}),
            {{"CHAP1.QMK", "CHAP1.OLD"}, {"CHAP2.QMK", "CHAP2.OLD"}},
            "",
            reports};
}

enum class State { Before, After, Partial, Other };

// How a file of a trial stands against the files before the run and after
// the complete run.
State stateOf(const Scenario& s, const Files& after, const Trial& t, const std::string& name) {
    auto now = faults::fileIn(t.files, name);
    if (now == faults::fileIn(s.before, name)) return State::Before;
    if (now == faults::fileIn(after, name)) return State::After;
    if (name == s.index && now && s.form->whole(*now)) return State::Partial;
    return State::Other;
}

void checkFailedTrial(const Scenario& s, const Trial& reference, const Trial& t) {
    EXPECT_EQ(t.exitCode, 1) << t.out << t.err;
    bool reported = false;
    for (const std::string& report : s.reports)
        reported = reported || t.out.find(report) != std::string::npos;
    EXPECT_TRUE(reported) << t.out;
    Files names = s.before;
    names.insert(reference.files.begin(), reference.files.end());
    names.insert(t.files.begin(), t.files.end());
    for (const auto& [name, bytes] : names) {
        if (faults::isTemporary(name)) continue;
        State state = stateOf(s, reference.files, t, name);
        EXPECT_NE(state, State::Other) << name << " holds:\n"
                                       << faults::fileIn(t.files, name).value_or("<missing>");
        // With no backup, an index written from what was read keeps every
        // decision of the index it replaced.
        if (state == State::Partial && s.backups.empty()) {
            std::set<std::string> kept = s.form->decided(*faults::fileIn(t.files, name));
            for (const std::string& entry : s.form->decided(*faults::fileIn(s.before, name)))
                EXPECT_TRUE(kept.count(entry)) << entry << " lost from " << name << "\n" << t.out;
        }
    }
    // A file and its backup move together.
    for (const auto& [file, backup] : s.backups) {
        State target = stateOf(s, reference.files, t, file);
        if (target == State::Before && s.before.count(file) &&
            faults::fileIn(s.before, file) != faults::fileIn(reference.files, file)) {
            EXPECT_EQ(faults::fileIn(t.files, backup), faults::fileIn(s.before, backup)) << backup;
        }
        if (target == State::After || target == State::Partial) {
            EXPECT_EQ(faults::fileIn(t.files, backup), faults::fileIn(reference.files, backup))
                << backup;
        }
    }
}

// The first report a trial printed, or how it ended without one.
std::string outcome(const Scenario& s, const Trial& t) {
    for (const std::string& report : s.reports) {
        size_t at = t.out.find(report);
        if (at == std::string::npos) continue;
        size_t start = t.out.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        return t.out.substr(start, t.out.find('\n', at) - start);
    }
    return t.exitCode == 0 ? (t.err.empty() ? "complete" : "complete, warned: " + t.err)
                           : "exit " + std::to_string(t.exitCode);
}

// Runs the scenario with the nth call of `fault` failing, n = 1, 2, ...,
// until a run no longer meets it; returns the number of trials.
long faultLoop(const Scenario& s, Fault fault) {
    const Trial reference = faults::runTrial(s.before, s.run, Fault::None, 0);
    EXPECT_EQ(reference.exitCode, 0) << reference.out << reference.err;
    std::map<std::string, int> outcomes; // how the trials ended, for the log
    long n = 1;
    for (;; ++n) {
        SCOPED_TRACE(std::string(s.name) + ", failing call " + std::to_string(n));
        const Trial t = faults::runTrial(s.before, s.run, fault, n);
        for (const auto& [name, bytes] : t.files)
            EXPECT_FALSE(faults::isTemporary(name)) << name << "\n" << t.out << t.err;
        if (!t.injected) {
            EXPECT_EQ(t.exitCode, 0) << t.out << t.err;
            EXPECT_EQ(t.files, reference.files);
            EXPECT_EQ(t.out, reference.out);
            break;
        }
        ++outcomes[outcome(s, t)];
        if (t.exitCode == 0) {
            // A fault the run could do without: the same complete run.
            EXPECT_EQ(t.files, reference.files);
            EXPECT_EQ(t.out, reference.out);
        } else {
            checkFailedTrial(s, reference, t);
        }
        if (testing::Test::HasFailure()) break;
    }
    std::printf("%s, %s: %ld trials\n", s.name,
                fault == Fault::FileSystem ? "file-system calls" : "allocations", n);
    for (const auto& [how, count] : outcomes)
        std::printf("  %5d %s\n", count, how.c_str());
    return n;
}

// The index writer's replacement at the calls that used to lose an index:
// the rename of an index named like its backup, the renames of the backup,
// and the sync of the directory after them.
TEST(IndexReplacement, EachFailingStepLeavesTheIndexOrWarns) {
    const Files book = indexBook(STRUCTURED);
    struct Case {
        const char* name;
        const char* index; // the previous index's name
        faults::Call kind;
        long n;          // which call of that kind fails
        bool written;    // the new index is in place
        const char* say; // on standard output (failed) or standard error (written)
    } cases[] = {
        {"index named like its backup, its rename", "BOOK.OLD", faults::Call::Rename, 1, false,
         "[cd_write] VORLEX ERROR: Error writing file BOOK.OLD.\n"},
        {"the new index's rename", "BOOK.NDX", faults::Call::Rename, 1, false,
         "[cd_write] VORLEX ERROR: Error writing file BOOK.NDX.\n"},
        {"the backup's rename", "BOOK.NDX", faults::Call::Rename, 2, false,
         "[cd_write] VORLEX ERROR: Error writing file BOOK.NDX.\n"},
        {"the new index's sync", "BOOK.NDX", faults::Call::Sync, 1, false,
         "[cd_write] VORLEX ERROR: Error writing file BOOK.NDX.\n"},
        {"the directory's sync", "BOOK.NDX", faults::Call::Sync, 2, true,
         "warning: the directory of BOOK.NDX could not be synced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files before = book;
        before[c.index] = before["PREV.NDX"];
        before.erase("PREV.NDX");
        if (std::string(c.index) != "BOOK.OLD") before["BOOK.OLD"] = "an earlier backup\n";
        auto run = vorlex(STRUCTURED, {"CHAP1", "CHAP2", "-i", c.index, "-a"});
        const Trial complete = faults::runTrial(before, run, Fault::None, 0);
        const Trial t = faults::runTrial(before, run, Fault::FileSystem, c.n, c.kind);
        EXPECT_TRUE(t.injected);
        if (c.written) {
            EXPECT_EQ(t.exitCode, 0);
            EXPECT_EQ(t.files, complete.files);
            EXPECT_NE(t.err.find(c.say), std::string::npos) << t.err;
        } else {
            EXPECT_EQ(t.exitCode, 1);
            EXPECT_EQ(t.files, before);
            EXPECT_NE(t.out.find(c.say), std::string::npos) << t.out;
        }
    }
}

class FaultLoop : public testing::TestWithParam<const Builds*> {};

TEST_P(FaultLoop, IndexWithAPreviousIndexFileSystem) {
    EXPECT_GT(faultLoop(withPreviousIndex(*GetParam(), VORLEX_FILE_REPORTS), Fault::FileSystem),
              10);
}

TEST_P(FaultLoop, IndexWithAPreviousIndexAllocation) {
    EXPECT_GT(faultLoop(withPreviousIndex(*GetParam(), VORLEX_MEMORY_REPORTS), Fault::Allocation),
              10);
}

TEST_P(FaultLoop, IndexNamedLikeItsBackupFileSystem) {
    EXPECT_GT(
        faultLoop(indexNamedLikeItsBackup(*GetParam(), VORLEX_FILE_REPORTS), Fault::FileSystem),
        10);
}

TEST_P(FaultLoop, IndexNamedLikeItsBackupAllocation) {
    EXPECT_GT(faultLoop(indexNamedLikeItsBackup(*GetParam(), VORLEX_MEMORY_REPORTS),
                        Fault::Allocation),
              10);
}

TEST_P(FaultLoop, NumberingWithTableOfContentsFileSystem) {
    EXPECT_GT(faultLoop(numbering(*GetParam(), TALLIX_FILE_REPORTS), Fault::FileSystem), 10);
}

TEST_P(FaultLoop, NumberingWithTableOfContentsAllocation) {
    EXPECT_GT(faultLoop(numbering(*GetParam(), TALLIX_MEMORY_REPORTS), Fault::Allocation), 10);
}

INSTANTIATE_TEST_SUITE_P(Builds, FaultLoop, testing::Values(&STRUCTURED, &LINE),
                         [](const testing::TestParamInfo<const Builds*>& info) {
                             return std::string(info.param->index == std::string("vorlex")
                                                    ? "Structured"
                                                    : "Line");
                         });

} // namespace
