#include "platform/pl_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/pl_files.h"
#include "platform/pl_fs.h"

namespace {

Replacement* underWay = nullptr;

constexpr int NAME_TRIES = 100;

// A name in `dir` that no file had a moment ago: `prefix` and six letters.
std::string uniqueName(const std::string& dir, const char* prefix) {
    static unsigned long long state = 0;
    if (state == 0)
        state = (static_cast<unsigned long long>(::getpid()) << 32) ^
                static_cast<unsigned long long>(std::time(nullptr)) ^ 0x9e3779b97f4a7c15ull;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = dir + "/" + prefix;
    for (int i = 0; i < 6; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        name += letters[state % (sizeof letters - 1)];
    }
    return name;
}

bool absent(int error) {
    return error == ENOENT;
}

// The permission bits a newly created file gets under the current umask.
unsigned newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~unsigned(mask);
}

// A new, empty file of a unique name beside `near`, open for writing with
// the given permission bits; "" when none can be made.
std::string createUnique(const std::string& near, const char* prefix, unsigned mode, int& fd) {
    FileSystem& fs = pl_fs();
    std::string dir = pl_directoryOf(near);
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        std::string name = uniqueName(dir, prefix);
        int error = fs.open(name, OpenMode::CreateNew, 0600, fd);
        if (error == EEXIST) continue;
        if (error != 0) return "";
        if (fs.setPermissions(fd, mode) != 0) {
            fs.close(fd);
            fs.remove(name);
            return "";
        }
        return name;
    }
    return "";
}

// Copies the file `from` to `to` (created, synced, with the same permission
// bits); 0 or the first failure, after which nothing of `to` is left.
int copyFile(const std::string& from, const std::string& to) {
    FileSystem& fs = pl_fs();
    FileStatus st;
    int in, out;
    if (int error = fs.status(from, st)) return error;
    if (int error = fs.open(from, OpenMode::Read, 0, in)) return error;
    if (int error = fs.open(to, OpenMode::CreateNew, 0600, out)) {
        fs.close(in);
        return error;
    }
    int error = fs.setPermissions(out, st.permissions);
    char block[64 * 1024];
    for (std::size_t got; error == 0;) {
        error = fs.read(in, block, sizeof block, got);
        if (error != 0 || got == 0) break;
        error = fs.write(out, block, got);
    }
    if (error == 0) error = fs.sync(out);
    fs.close(in);
    if (int closing = fs.close(out); error == 0) error = closing;
    if (error != 0) fs.remove(to);
    return error;
}

// After a rename: its directory entry on the disk. Some file systems cannot
// sync a directory at all (EINVAL); then there is nothing more to be had.
void syncDirectoryOf(const std::string& target) {
    FileSystem& fs = pl_fs();
    int fd;
    int error = fs.open(pl_directoryOf(target), OpenMode::Read, 0, fd);
    if (error == 0) {
        error = fs.sync(fd);
        fs.close(fd);
    }
    if (error != 0 && error != EINVAL)
        std::fprintf(stderr,
                     "warning: the directory of %s could not be synced (%s); the new file may "
                     "not survive a power loss\n",
                     target.c_str(), std::strerror(error));
}

} // namespace

void pl_abandonReplacements() {
    while (underWay)
        underWay->abandon();
}

Replacement::Replacement() = default;

Replacement::~Replacement() {
    abandon();
}

bool Replacement::create(const std::string& target, LineEnd ends, const std::string& modeFrom,
                         const char* prefix) {
    abandon();
    FileSystem& fs = pl_fs();
    FileStatus st;
    int error = fs.status(target, st);
    if (error == 0 ? st.directory : !absent(error)) return false;
    unsigned mode;
    if (modeFrom != target) error = fs.status(modeFrom, st);
    if (error == 0)
        mode = st.permissions;
    else if (absent(error))
        mode = newFileMode();
    else
        return false;
    // Known to the fatal path before the file exists: from its making on,
    // nothing here allocates until it is held in `temp_`.
    target_ = target;
    prefix_ = prefix;
    next_ = underWay;
    if (next_) next_->prev_ = this;
    underWay = this;
    int fd;
    temp_ = createUnique(target, prefix, mode, fd);
    if (temp_.empty()) {
        detach();
        return false;
    }
    out_.attach(fd, ends);
    return true;
}

void Replacement::abandon() {
    FileSystem& fs = pl_fs();
    if (!temp_.empty()) {
        // Not in place yet: a second name of the previous file goes too.
        out_.close();
        fs.remove(temp_);
        if (!aside_.empty()) fs.remove(aside_);
    } else if (!aside_.empty()) {
        // In place, the backup not yet made: the previous file goes back
        // under its name. Should even that fail, it stays under the second
        // name rather than being lost.
        fs.rename(aside_, target_);
    }
    temp_.clear();
    aside_.clear();
    detach();
}

void Replacement::detach() {
    if (prev_)
        prev_->next_ = next_;
    else if (underWay == this)
        underWay = next_;
    if (next_) next_->prev_ = prev_;
    next_ = prev_ = nullptr;
}

// Gives the file at the target a second name beside it: a hard link where
// the file system allows one, else a synced copy. 0, or the failure (ENOENT
// when there is no file at the target).
int Replacement::keepAside() {
    FileSystem& fs = pl_fs();
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        std::string name = uniqueName(pl_directoryOf(target_), prefix_);
        int error = fs.link(target_, name);
        if (error == EEXIST) continue;
        if (error != 0 && !absent(error)) error = copyFile(target_, name);
        if (error == EEXIST) continue;
        if (error == 0) aside_ = std::move(name); // no allocation: the link exists
        return error;
    }
    return EEXIST;
}

bool Replacement::commit(const std::string& backup) {
    if (temp_.empty()) return false;
    FileSystem& fs = pl_fs();
    if (!out_.sync() || !out_.close()) {
        abandon();
        return false;
    }
    bool keep = !backup.empty() && backup != target_;
    bool previous = true; // a file was at the target
    if (keep) {
        int error = keepAside();
        if (absent(error))
            previous = false;
        else if (error != 0) {
            abandon();
            return false;
        }
    }
    if (fs.rename(temp_, target_) != 0) {
        abandon();
        return false;
    }
    temp_.clear(); // the new file is in place
    if (!aside_.empty()) {
        if (fs.rename(aside_, backup) != 0) {
            abandon(); // the previous file back under its name
            return false;
        }
        aside_.clear();
    } else if (keep && !previous) {
        // No previous file: a backup of something older would pass for it.
        int error = fs.remove(backup);
        if (error != 0 && !absent(error)) {
            fs.remove(target_);
            detach();
            return false;
        }
    }
    detach();
    syncDirectoryOf(target_);
    return true;
}
