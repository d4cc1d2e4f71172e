#include "numberer/nb_output.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "numberer/nb_error.h"
#include "platform/pl_files.h"

namespace tallix {

namespace {

SafeOutput* openOutputs = nullptr;
int failingStep = 0;
int stepsTaken = 0;

// Every step of a commit that touches the file system asks here first, so
// that tests can make any one of them fail before it is taken.
bool stepRefused() {
    ++stepsTaken;
    return failingStep != 0 && stepsTaken == failingStep;
}

bool copyFile(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buf[8192];
    std::size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
        ok = std::fwrite(buf, 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    struct stat st;
    if (ok && stat(from.c_str(), &st) == 0) chmod(to.c_str(), st.st_mode & 07777);
    return ok && pl_syncFile(to);
}

// A second name for the file at `name` in the directory of `near`: a hard
// link where the file system allows one, else a synced copy.
std::string keepAside(const std::string& name, const std::string& near) {
    std::string aside = pl_createUnique(pl_directoryOf(near), ".tallix-");
    if (aside.empty()) return "";
    unlink(aside.c_str());
    if (!stepRefused() && link(name.c_str(), aside.c_str()) == 0) return aside;
    if (!stepRefused() && copyFile(name, aside)) return aside;
    unlink(aside.c_str());
    return "";
}

} // namespace

void abandonAllOutputs() {
    while (openOutputs)
        openOutputs->abandon();
}

void failCommitStep(int n) {
    failingStep = n;
    stepsTaken = 0;
}

SafeOutput::SafeOutput() = default;

SafeOutput::~SafeOutput() {
    abandon();
}

bool SafeOutput::create(const std::string& target, LineEnd ends, const std::string& modeFrom) {
    abandon();
    if (pl_isDirectory(target)) return false;
    std::string temp = pl_createUnique(pl_directoryOf(target), ".tallix-");
    if (temp.empty()) return false;
    struct stat st;
    mode_t mode =
        stat(modeFrom.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(pl_newFileMode());
    if (chmod(temp.c_str(), mode) != 0 || !out_.create(temp, ends)) {
        unlink(temp.c_str());
        return false;
    }
    target_ = target;
    temp_ = temp;
    next_ = openOutputs;
    if (next_) next_->prev_ = this;
    openOutputs = this;
    setFatalCleanup(abandonAllOutputs);
    return true;
}

void SafeOutput::abandon() {
    if (temp_.empty()) return;
    out_.close();
    unlink(temp_.c_str());
    temp_.clear();
    detach();
}

void SafeOutput::detach() {
    if (prev_)
        prev_->next_ = next_;
    else
        openOutputs = next_;
    if (next_) next_->prev_ = prev_;
    next_ = prev_ = nullptr;
}

bool SafeOutput::commit(const std::string& backup) {
    if (temp_.empty()) return false;
    bool written = !stepRefused() && out_.close() && !stepRefused() && pl_syncFile(temp_);
    if (!written) {
        abandon();
        return false;
    }
    std::string aside;
    if (!backup.empty() && pl_exists(target_)) {
        aside = keepAside(target_, backup);
        if (aside.empty()) {
            abandon();
            return false;
        }
    }
    if (stepRefused() || rename(temp_.c_str(), target_.c_str()) != 0) {
        if (!aside.empty()) unlink(aside.c_str());
        abandon();
        return false;
    }
    temp_.clear(); // the new file is in place
    detach();
    if (!aside.empty() && (stepRefused() || rename(aside.c_str(), backup.c_str()) != 0)) {
        // Put the previous file back under its name; the backup stays as it was.
        rename(aside.c_str(), target_.c_str());
        return false;
    }
    pl_syncDirectory(pl_directoryOf(target_));
    return true;
}

} // namespace tallix
