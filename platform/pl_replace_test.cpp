#include "platform/pl_replace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "tests/e2e_support.h"
#include "tests/fault_fs.h"

namespace {

using Names = std::vector<std::string>;
using faults::Call;
using faults::FaultyFileSystem;
using faults::UsingFileSystem;

const char* const PREFIX = ".test-";

class Replace : public testing::Test {
  protected:
    e2e::ScratchDir dir;

    std::string file(const std::string& name) const { return dir.file(name); }
    std::string read(const std::string& name) const {
        return dir.exists(name) ? dir.read(name) : "<missing>";
    }
    mode_t modeOf(const std::string& name) const {
        struct stat st;
        return stat(file(name).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    // Writes `text` as the new `target` and commits it with `backup`.
    bool replace(const std::string& target, const std::string& text, const std::string& backup,
                 LineEnd ends = LineEnd::LF) {
        Replacement out;
        if (!out.create(file(target), ends, file(target), PREFIX)) return false;
        out.text().write(text);
        return out.commit(backup.empty() ? "" : file(backup));
    }
};

TEST_F(Replace, CommitWithBackupKeepsThePreviousText) {
    dir.write("D.QMK", "old text\n");
    dir.write("D.OLD", "older text\n");
    chmod(file("D.QMK").c_str(), 0640);
    Replacement out;
    ASSERT_TRUE(out.create(file("D.QMK"), LineEnd::CRLF, file("D.QMK"), PREFIX));
    out.text().write("new\ntext\n");
    EXPECT_EQ(read("D.QMK"), "old text\n"); // untouched while writing
    ASSERT_TRUE(out.commit(file("D.OLD")));
    EXPECT_EQ(read("D.QMK"), "new\r\ntext\r\n");
    EXPECT_EQ(read("D.OLD"), "old text\n");
    EXPECT_EQ(modeOf("D.QMK"), 0640u);
    EXPECT_EQ(dir.list(), (Names{"D.OLD", "D.QMK"}));
}

TEST_F(Replace, CommitWithoutBackupReplacesOrCreates) {
    ASSERT_TRUE(replace("R.NUM", "a E 1\n", ""));
    EXPECT_EQ(read("R.NUM"), "a E 1\n");
    ASSERT_TRUE(replace("R.NUM", "b E 2\n", ""));
    EXPECT_EQ(read("R.NUM"), "b E 2\n");
    EXPECT_EQ(dir.list(), (Names{"R.NUM"}));
}

TEST_F(Replace, BackupNamedLikeTheTargetIsAPlainReplacement) {
    dir.write("I.OLD", "previous\n");
    ASSERT_TRUE(replace("I.OLD", "new\n", "I.OLD"));
    EXPECT_EQ(read("I.OLD"), "new\n");
    EXPECT_EQ(dir.list(), (Names{"I.OLD"}));
}

// A backup that is a second name of the previous file already keeps it (a
// rename between two names of one file would do nothing, and leave the
// temporary name).
TEST_F(Replace, ABackupThatIsASecondNameOfThePreviousFileKeepsIt) {
    dir.write("D.QMK", "old\n");
    ASSERT_EQ(link(file("D.QMK").c_str(), file("D.OLD").c_str()), 0);
    ASSERT_TRUE(replace("D.QMK", "new\n", "D.OLD"));
    EXPECT_EQ(read("D.QMK"), "new\n");
    EXPECT_EQ(read("D.OLD"), "old\n");
    EXPECT_EQ(dir.list(), (Names{"D.OLD", "D.QMK"}));
}

TEST_F(Replace, WithoutAPreviousFileAnOlderBackupGoes) {
    dir.write("I.OLD", "a backup of something else\n");
    ASSERT_TRUE(replace("I.NDX", "new\n", "I.OLD"));
    EXPECT_EQ(read("I.NDX"), "new\n");
    EXPECT_EQ(dir.list(), (Names{"I.NDX"}));
}

// The ways a file system can take the new file: unnamed and linked into
// place, unnamed and copied (no links to unnamed files), named from the
// start (no unnamed files).
enum class Way { Unnamed, Copied, Named };
const Way WAYS[] = {Way::Unnamed, Way::Copied, Way::Named};

void refuseFor(FaultyFileSystem& fs, Way way) {
    if (way == Way::Copied) fs.refuse(Call::LinkUnnamed, EPERM);
    if (way == Way::Named) fs.refuse(Call::CreateUnnamed, EOPNOTSUPP);
}

// The new file keeps the permission bits of the old one, also those the
// umask would take away; a fresh one gets what the umask leaves.
TEST_F(Replace, PermissionBitsOfTheOldFile) {
    mode_t saved = umask(022);
    for (Way way : WAYS) {
        FaultyFileSystem fs;
        refuseFor(fs, way);
        UsingFileSystem using_(fs);
        std::remove(file("F.NDX").c_str());
        dir.write("P.NDX", "old\n");
        chmod(file("P.NDX").c_str(), 0600);
        EXPECT_TRUE(replace("P.NDX", "new\n", "P.OLD"));
        EXPECT_EQ(modeOf("P.NDX"), 0600u);
        EXPECT_EQ(modeOf("P.OLD"), 0600u);
        chmod(file("P.NDX").c_str(), 0664);
        EXPECT_TRUE(replace("P.NDX", "newer\n", "P.OLD"));
        EXPECT_EQ(modeOf("P.NDX"), 0664u);
        EXPECT_TRUE(replace("F.NDX", "fresh\n", ""));
        EXPECT_EQ(modeOf("F.NDX"), 0644u);
        EXPECT_EQ(read("P.NDX"), "newer\n");
        EXPECT_EQ(dir.list(), (Names{"F.NDX", "P.NDX", "P.OLD"}));
    }
    umask(saved);
}

// Killed while it writes, a process leaves no file where the file system
// offers unnamed ones. Where it does not, the temporary file it leaves
// bears its process id, and the next replacement in that directory removes
// it, keeping those of processes that still run and names of other forms.
TEST_F(Replace, AKilledWriterLeavesNothingOrWhatTheNextRemoves) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed files" : "named files");
        for (const std::string& name : dir.list())
            std::remove(file(name).c_str());
        dir.write("D.QMK", "old\n");
        dir.write(".test-1-new-D.QMK", "of a process that runs\n");
        dir.write(".test-x12", "of another form\n");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            FaultyFileSystem fs;
            if (!unnamed) fs.refuse(Call::CreateUnnamed, EOPNOTSUPP);
            pl_useFileSystem(&fs);
            Replacement out;
            if (!out.create(file("D.QMK"), LineEnd::LF, file("D.QMK"), PREFIX)) _exit(2);
            out.text().write(std::string(200000, 'x'));
            out.text().sync();
            raise(SIGKILL);
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string left = ".test-" + std::to_string(pid) + "-new-D.QMK";
        Names expected = {".test-1-new-D.QMK", ".test-x12", "D.QMK"};
        if (!unnamed) expected.push_back(left);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.list(), expected);
        long owner = 0;
        EXPECT_TRUE(pl_temporaryOwner(left, PREFIX, owner));
        EXPECT_EQ(owner, pid);
        EXPECT_EQ(read("D.QMK"), "old\n");
        ASSERT_TRUE(replace("E.QMK", "other\n", ""));
        EXPECT_EQ(dir.list(), (Names{".test-1-new-D.QMK", ".test-x12", "D.QMK", "E.QMK"}));

        // Killed as the new file had just taken its place: the previous
        // file, on its way to the backup, becomes the backup.
        dir.write("D.QMK", "new\n");
        dir.write("D.OLD", "older\n");
        dir.write(".test-" + std::to_string(pid) + "-old-D.OLD", "old\n");
        ASSERT_TRUE(replace("E.QMK", "other\n", ""));
        EXPECT_EQ(read("D.QMK"), "new\n");
        EXPECT_EQ(read("D.OLD"), "old\n");
        EXPECT_EQ(dir.list(),
                  (Names{".test-1-new-D.QMK", ".test-x12", "D.OLD", "D.QMK", "E.QMK"}));
        // Killed before the new file took its place, the previous file's
        // second name may already be one of the backup's: it just goes.
        const std::string aside = ".test-" + std::to_string(pid) + "-old-D.OLD";
        ASSERT_EQ(link(file("D.OLD").c_str(), file(aside).c_str()), 0);
        ASSERT_TRUE(replace("E.QMK", "other\n", ""));
        EXPECT_EQ(read("D.OLD"), "old\n");
        EXPECT_EQ(dir.list(),
                  (Names{".test-1-new-D.QMK", ".test-x12", "D.OLD", "D.QMK", "E.QMK"}));
    }
}

TEST(ReplaceNames, TheOwnerOfATemporaryName) {
    long pid = 0;
    EXPECT_TRUE(pl_temporaryOwner(".tallix-4711-new-CHAP1.QMK", ".tallix-", pid));
    EXPECT_EQ(pid, 4711);
    EXPECT_TRUE(pl_temporaryOwner(".tallix-12.3-old-A.OLD", ".tallix-", pid));
    EXPECT_EQ(pid, 12);
    for (const char* other : {".tallix-aB3xYz", ".tallix-4711", ".tallix--new-A", ".vorlex-1-new-A",
                              "tallix-1-new-A", ".tallix-0-new-A", ".tallix-12.-old-A",
                              ".tallix-12-oldA"})
        EXPECT_FALSE(pl_temporaryOwner(other, ".tallix-", pid)) << other;
}

TEST_F(Replace, ADirectoryAtTheTargetRefusesCreation) {
    mkdir(file("T.TBL").c_str(), 0777);
    Replacement out;
    EXPECT_FALSE(out.create(file("T.TBL"), LineEnd::LF, file("T.TBL"), PREFIX));
    EXPECT_FALSE(out.create(file("nodir/T.TBL"), LineEnd::LF, file("T.TBL"), PREFIX));
    EXPECT_EQ(dir.list(), (Names{"T.TBL"}));
}

TEST_F(Replace, AbandonedReplacementLeavesNothing) {
    dir.write("D.QMK", "old\n");
    {
        Replacement out;
        ASSERT_TRUE(out.create(file("D.QMK"), LineEnd::LF, file("D.QMK"), PREFIX));
        out.text().write("half");
    }
    EXPECT_EQ(dir.list(), (Names{"D.QMK"}));
    EXPECT_EQ(read("D.QMK"), "old\n");
}

TEST_F(Replace, WithoutHardLinksTheBackupIsACopy) {
    FaultyFileSystem fs;
    fs.refuse(Call::Link, EPERM);
    UsingFileSystem using_(fs);
    dir.write("D.QMK", "old\n");
    chmod(file("D.QMK").c_str(), 0604);
    ASSERT_TRUE(replace("D.QMK", "new\n", "D.OLD"));
    EXPECT_EQ(read("D.QMK"), "new\n");
    EXPECT_EQ(read("D.OLD"), "old\n");
    EXPECT_EQ(modeOf("D.OLD"), 0604u);
    EXPECT_EQ(dir.list(), (Names{"D.OLD", "D.QMK"}));
}

// Whichever file-system call of a replacement fails, from creating the
// temporary file to the last rename, every file is as it was before, or
// the replacement is complete; and no temporary file is left.
TEST_F(Replace, AFailingCallLeavesEveryFileAsItWas) {
    struct Case {
        const char* name;
        const char* before;    // the target's text, or null for none
        const char* oldBackup; // the backup's text, or null for none
        const char* backup;    // the backup's name, "" for none
        bool withoutLinks;
        Way way;
    } cases[] = {
        {"backup replaced", "old\n", "older\n", "D.OLD", false, Way::Unnamed},
        {"backup made", "old\n", nullptr, "D.OLD", false, Way::Unnamed},
        {"no backup", "old\n", "older\n", "", false, Way::Unnamed},
        {"backup named like the target", "old\n", nullptr, "D.QMK", false, Way::Unnamed},
        {"no previous file, an older backup", nullptr, "older\n", "D.OLD", false, Way::Unnamed},
        {"no previous file", nullptr, nullptr, "D.OLD", false, Way::Unnamed},
        {"backup by copy", "old\n", "older\n", "D.OLD", true, Way::Unnamed},
        {"new file copied", "old\n", "older\n", "D.OLD", false, Way::Copied},
        {"new file named", "old\n", "older\n", "D.OLD", false, Way::Named},
        {"new file named, backup by copy", "old\n", nullptr, "D.OLD", true, Way::Named},
    };
    for (const Case& c : cases) {
        bool completed = false;
        for (long n = 1; !completed && n < 100; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(n));
            for (const std::string& name : dir.list())
                std::remove(file(name).c_str());
            if (c.before) dir.write("D.QMK", c.before);
            if (c.oldBackup) dir.write("D.OLD", c.oldBackup);
            bool done;
            {
                FaultyFileSystem fs;
                if (c.withoutLinks) fs.refuse(Call::Link, EPERM);
                refuseFor(fs, c.way);
                UsingFileSystem using_(fs);
                fs.failCall(n);
                done = replace("D.QMK", "new\n", c.backup);
                completed = !fs.injected();
                if (completed) {
                    EXPECT_TRUE(done);
                }
            }
            const std::string backup = c.backup;
            const bool separate = !backup.empty() && backup != "D.QMK";
            const char* target = done ? "new\n" : c.before;
            const char* backupText = done && separate ? c.before : c.oldBackup;
            EXPECT_EQ(read("D.QMK"), target ? target : "<missing>");
            EXPECT_EQ(read("D.OLD"), backupText ? backupText : "<missing>");
            for (const std::string& name : dir.list()) {
                EXPECT_TRUE(name == "D.QMK" || name == "D.OLD") << name;
            }
        }
        EXPECT_TRUE(completed) << c.name;
    }
}

TEST_F(Replace, ADirectoryThatCannotBeSyncedIsWarnedAbout) {
    FaultyFileSystem fs;
    UsingFileSystem using_(fs);
    dir.write("D.QMK", "old\n");
    fs.failCall(2, Call::Sync); // the first is the new file's
    testing::internal::CaptureStderr();
    EXPECT_TRUE(replace("D.QMK", "new\n", "D.OLD"));
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs.injected());
    EXPECT_NE(warning.find("warning: the directory of " + file("D.QMK") + " could not be synced"),
              std::string::npos)
        << warning;
    EXPECT_NE(warning.find("may not survive a power loss"), std::string::npos);
    EXPECT_EQ(read("D.QMK"), "new\n");
    EXPECT_EQ(read("D.OLD"), "old\n");
}

TEST_F(Replace, TheFatalPathRemovesReplacementsUnderWay) {
    dir.write("D.QMK", "old\n");
    EXPECT_EXIT(
        {
            Replacement out;
            Replacement toc;
            if (!out.create(file("D.QMK"), LineEnd::LF, file("D.QMK"), PREFIX) ||
                !toc.create(file("D.TBL"), LineEnd::LF, file("D.TBL"), PREFIX))
                std::exit(2);
            out.text().write("half written");
            pl_abandonReplacements();
            std::exit(dir.list() == Names{"D.QMK"} ? 1 : 3);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(dir.list(), (Names{"D.QMK"}));
    EXPECT_EQ(read("D.QMK"), "old\n");
}

} // namespace
