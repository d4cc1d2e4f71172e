#include "platform/pl_replace.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/pl_files.h"
#include "platform/pl_fs.h"

namespace {

Replacement* underWay = nullptr;

constexpr int NAME_TRIES = 100;
// Room for the prefix, the process id and the kind in an entry name of at
// most 255 bytes: longer names of files are cut in the temporary names.
constexpr std::size_t NAME_ROOM = 200;

// The kinds of temporary file: the new text; the previous file on its way
// to the backup, named after the backup; a copy being made, or a previous
// file whose backup's name is too long to carry.
constexpr const char* NEW_KIND = "new";
constexpr const char* OLD_KIND = "old";
constexpr const char* OTHER_KIND = "tmp";

std::string entryOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1); // npos + 1: the whole name
}

// A temporary name in `dir`: the prefix, this process's id (and after the
// first try a number), the kind and an entry name.
std::string temporaryName(const std::string& dir, const char* prefix, int tries, const char* kind,
                          const std::string& entry) {
    std::string name = dir + "/" + prefix + std::to_string(::getpid());
    if (tries > 0) name += "." + std::to_string(tries);
    return name + "-" + kind + "-" + entry.substr(0, NAME_ROOM);
}

// The parts of a temporary name made with `prefix`; false for any other
// name.
bool parseTemporary(const std::string& name, const char* prefix, long& pid, std::string& kind,
                    std::string& entry) {
    const std::size_t length = std::strlen(prefix);
    if (name.compare(0, length, prefix) != 0) return false;
    std::size_t at = length, digits = 0;
    pid = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 9) {
        pid = pid * 10 + (name[at++] - '0');
        ++digits;
    }
    if (digits == 0 || pid <= 0) return false;
    if (at < name.size() && name[at] == '.') {
        std::size_t tries = ++at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9')
            ++at;
        if (at == tries) return false;
    }
    if (at + 5 > name.size() || name[at] != '-' || name[at + 4] != '-') return false;
    kind = name.substr(at + 1, 3);
    entry = name.substr(at + 5);
    return true;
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

// Whether two names are names of one file (a rename from one to the other
// does nothing).
bool sameFile(const std::string& a, const std::string& b) {
    FileStatus sa, sb;
    return pl_fs().status(a, sa) == 0 && pl_fs().status(b, sb) == 0 && sa.device == sb.device &&
           sa.inode == sb.inode;
}

// Whether a replacement under way in this process holds a temporary file
// of that entry name (in whichever directory: then it is kept).
bool heldHere(const std::string& entry) {
    for (const Replacement* r = underWay; r; r = r->nextUnderWay())
        if (r->holds(entry)) return true;
    return false;
}

// Puts away the temporary files of `prefix` in `dir` whose process is
// gone, what a kill while a finished file was renamed into place left: a
// previous file on its way to its backup becomes the backup, as the run
// would have made it; anything else goes.
void removeStale(const std::string& dir, const char* prefix) {
    FileSystem& fs = pl_fs();
    std::vector<std::string> names;
    if (fs.list(dir, names) != 0) return;
    for (const std::string& name : names) {
        long pid;
        std::string kind, entry;
        if (!parseTemporary(name, prefix, pid, kind, entry)) continue;
        bool gone = pid == long(::getpid()) ? !heldHere(name)
                                            : ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        if (!gone) continue;
        const std::string path = dir + "/" + name, backup = dir + "/" + entry;
        if (kind == OLD_KIND && !sameFile(path, backup))
            fs.rename(path, backup);
        else
            fs.remove(path);
    }
}

// Copies what `in` holds from its position on to the new file `to`,
// created with the permission bits given and synced; 0 or the first
// failure, after which nothing of `to` is left.
int copyInto(int in, const std::string& to, unsigned permissions) {
    FileSystem& fs = pl_fs();
    int out;
    if (int error = fs.open(to, OpenMode::CreateNew, 0600, out)) return error;
    int error = fs.setPermissions(out, permissions);
    char block[64 * 1024];
    for (std::size_t got; error == 0;) {
        error = fs.read(in, block, sizeof block, got);
        if (error != 0 || got == 0) break;
        error = fs.write(out, block, got);
    }
    if (error == 0) error = fs.sync(out);
    if (int closing = fs.close(out); error == 0) error = closing;
    if (error != 0) fs.remove(to);
    return error;
}

// Copies the file `from` to `to` (created, synced, with the same permission
// bits); 0 or the first failure, after which nothing of `to` is left.
int copyFile(const std::string& from, const std::string& to) {
    FileSystem& fs = pl_fs();
    FileStatus st;
    int in;
    if (int error = fs.status(from, st)) return error;
    if (int error = fs.open(from, OpenMode::Read, 0, in)) return error;
    int error = copyInto(in, to, st.permissions);
    fs.close(in);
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

bool pl_temporaryOwner(const std::string& name, const char* prefix, long& pid) {
    std::string kind, entry;
    return parseTemporary(name, prefix, pid, kind, entry);
}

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
    if (modeFrom != target) error = fs.status(modeFrom, st);
    if (error == 0)
        mode_ = st.permissions;
    else if (absent(error))
        mode_ = newFileMode();
    else
        return false;
    // Known to the fatal path before the file exists: from its making on,
    // nothing here allocates until it is held.
    target_ = target;
    prefix_ = prefix;
    next_ = underWay;
    if (next_) next_->prev_ = this;
    underWay = this;
    const std::string dir = pl_directoryOf(target);
    removeStale(dir, prefix);
    open_ = true;
    int fd;
    if (fs.createUnnamed(dir, 0600, fd) == 0) {
        unnamed_ = fd;
    } else {
        for (int tries = 0; tries < NAME_TRIES; ++tries) {
            std::string name = temporaryName(dir, prefix, tries, NEW_KIND, entryOf(target));
            error = fs.open(name, OpenMode::CreateNew, 0600, fd);
            if (error == EEXIST) continue;
            if (error == 0) temp_ = std::move(name);
            break;
        }
        if (temp_.empty()) {
            abandon();
            return false;
        }
    }
    if (fs.setPermissions(fd, mode_) != 0) {
        fs.close(fd);
        unnamed_ = -1;
        abandon();
        return false;
    }
    out_.attach(fd, ends);
    return true;
}

void Replacement::abandon() {
    FileSystem& fs = pl_fs();
    if (!open_) {
        detach();
        return;
    }
    if (!aside_.empty() && temp_.empty() && unnamed_ < 0) {
        // In place, the backup not yet made: the previous file goes back
        // under its name. Should even that fail, it stays under the second
        // name rather than being lost.
        fs.rename(aside_, target_);
    } else {
        // Not in place yet (an unnamed file goes as it is closed): a second
        // name of the previous file goes too.
        out_.close();
        if (!temp_.empty()) fs.remove(temp_);
        if (!aside_.empty()) fs.remove(aside_);
    }
    unnamed_ = -1;
    open_ = false;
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

bool Replacement::holds(const std::string& entry) const {
    return (!temp_.empty() && entryOf(temp_) == entry) ||
           (!aside_.empty() && entryOf(aside_) == entry);
}

// Gives the unnamed new file its temporary name: a link where the file
// system allows one, else a synced copy. 0 or the failure.
int Replacement::nameNewFile() {
    FileSystem& fs = pl_fs();
    const std::string dir = pl_directoryOf(target_);
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        std::string name = temporaryName(dir, prefix_, tries, NEW_KIND, entryOf(target_));
        int error = fs.linkUnnamed(unnamed_, name);
        if (error == EEXIST) continue;
        if (error != 0) {
            error = fs.rewind(unnamed_);
            if (error == 0) error = copyInto(unnamed_, name, mode_);
            if (error == EEXIST) continue;
        }
        if (error == 0) temp_ = std::move(name); // no allocation: the name exists
        return error;
    }
    return EEXIST;
}

// Gives the file at the target a second name beside it, named after the
// backup it is to become: a hard link where the file system allows one,
// else a synced copy, made under a name of its own and renamed when
// complete. 0, or the failure (ENOENT when there is no file at the target).
int Replacement::keepAside(const std::string& backup) {
    FileSystem& fs = pl_fs();
    const std::string dir = pl_directoryOf(target_);
    const bool carried = entryOf(backup).size() <= NAME_ROOM;
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        std::string name = carried ? temporaryName(dir, prefix_, tries, OLD_KIND, entryOf(backup))
                                   : temporaryName(dir, prefix_, tries, OTHER_KIND, entryOf(target_));
        int error = fs.link(target_, name);
        if (error == EEXIST) continue;
        if (error != 0 && !absent(error)) {
            std::string copy = temporaryName(dir, prefix_, tries, OTHER_KIND, entryOf(target_));
            error = copyFile(target_, copy);
            if (error == EEXIST) continue;
            if (error == 0 && (error = fs.rename(copy, name)) != 0) fs.remove(copy);
        }
        if (error == 0) aside_ = std::move(name); // no allocation: the name exists
        return error;
    }
    return EEXIST;
}

bool Replacement::commit(const std::string& backup) {
    if (!open_) return false;
    FileSystem& fs = pl_fs();
    if (!out_.sync() || (unnamed_ >= 0 && nameNewFile() != 0) || !out_.close()) {
        abandon();
        return false;
    }
    unnamed_ = -1; // closed, and named
    // A backup that is a second name of the previous file already keeps it.
    bool keep = !backup.empty() && backup != target_ && !sameFile(target_, backup);
    bool previous = true; // a file was at the target
    if (keep) {
        int error = keepAside(backup);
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
            open_ = false;
            detach();
            return false;
        }
    }
    open_ = false;
    detach();
    syncDirectoryOf(target_);
    return true;
}
