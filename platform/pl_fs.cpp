/*
 * Carries out file operations with POSIX calls and turns each outcome into 0 or an error number.
 * Callers reach them through `pl_fs`, which returns whatever instance `current` points to: the
 * single host object at start, or one that a test has put in place. That pointer is the only state
 * kept here; descriptors belong to the caller from a successful open until close.
 */
#include "platform/pl_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// A call interrupted by a signal is taken again.
template <class Call> auto retried(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

int failure() {
    // An errno of 0 would read as success to the caller, so EIO takes its place.
    return errno != 0 ? errno : EIO;
}

// Whether what `fd` was opened on, without blocking, may be used as the
// mode asks: for reading, a regular file or a directory. Then it blocks
// again as a file does.
int checkKind(int fd, OpenMode mode) {
    struct stat st;
    // The kind is read from the descriptor, not the name, so it describes the very file that was
    // opened.
    if (::fstat(fd, &st) != 0) return failure();
    if (mode == OpenMode::Read && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return ENXIO;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failure();
    return 0;
}

class HostFileSystem : public FileSystem {
  public:
    int open(const std::string& name, OpenMode mode, unsigned permissions, int& fd) override {
        // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; checkKind clears it
        // once the file is accepted.
        int flags = O_CLOEXEC | O_NONBLOCK;
        switch (mode) {
        case OpenMode::Read:
            flags |= O_RDONLY;
            break;
        case OpenMode::CreateNew:
            flags |= O_WRONLY | O_CREAT | O_EXCL;
            break;
        case OpenMode::Replace:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        }
        fd = retried([&] { return ::open(name.c_str(), flags, mode_t(permissions)); });
        if (fd < 0) return failure();
        if (int error = checkKind(fd, mode)) {
            ::close(fd);
            fd = -1;
            return error;
        }
        return 0;
    }

    int read(int fd, void* to, std::size_t n, std::size_t& got) override {
        ssize_t r = retried([&] { return ::read(fd, to, n); });
        // `got` is 0 at a failure as well as at the end, so only the return value tells them
        // apart.
        got = r > 0 ? std::size_t(r) : 0;
        return r < 0 ? failure() : 0;
    }

    int write(int fd, const void* from, std::size_t n) override {
        const char* p = static_cast<const char*>(from);
        // A write may take fewer bytes than asked: after 4 of 10, p moves on by 4 and 6 remain.
        while (n > 0) {
            ssize_t w = retried([&] { return ::write(fd, p, n); });
            if (w < 0) return failure();
            // Without this a write that takes nothing would repeat for ever.
            if (w == 0) return EIO;
            p += w;
            n -= std::size_t(w);
        }
        return 0;
    }

    int sync(int fd) override { return ::fsync(fd) == 0 ? 0 : failure(); }

    // Not retried: on Linux the descriptor is gone even after EINTR, and its number may already
    // stand for another file.
    int close(int fd) override { return ::close(fd) == 0 ? 0 : failure(); }

    int setPermissions(int fd, unsigned permissions) override {
        return ::fchmod(fd, mode_t(permissions & 07777)) == 0 ? 0 : failure();
    }

    int status(const std::string& name, FileStatus& status) override {
        struct stat st;
        if (::stat(name.c_str(), &st) != 0) return failure();
        status.directory = S_ISDIR(st.st_mode);
        status.regular = S_ISREG(st.st_mode);
        status.permissions = unsigned(st.st_mode & 07777);
        status.device = st.st_dev;
        status.inode = st.st_ino;
        return 0;
    }

    int writable(const std::string& name) override {
        return ::access(name.c_str(), W_OK) == 0 ? 0 : failure();
    }

    int list(const std::string& dir, std::vector<std::string>& names) override {
        names.clear();
        DIR* d = ::opendir(dir.c_str());
        if (!d) return failure();
        // readdir returns null both at the end and on failure; only errno tells which, so it
        // starts at 0.
        errno = 0;
        while (dirent* e = ::readdir(d)) {
            std::string entry = e->d_name;
            if (entry != "." && entry != "..") names.push_back(entry);
        }
        // Saved before closedir can change errno.
        int error = errno;
        ::closedir(d);
        return error;
    }

    int createUnnamed(const std::string& dir, unsigned permissions, int& fd) override {
        fd = retried(
            [&] { return ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(permissions)); });
        return fd < 0 ? failure() : 0;
    }

    // Through the descriptor's entry in /proc, which any owner may link;
    // without /proc, directly (which needs a privilege before Linux 6.10).
    int linkUnnamed(int fd, const std::string& name) override {
        char entry[40];
        std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
        if (::linkat(AT_FDCWD, entry, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        // The first error is the one reported if the second way fails too; a taken name would fail
        // there again, so it ends here.
        int error = failure();
        if (error == EEXIST) return error;
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        return error;
    }

    int rewind(int fd) override { return ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : failure(); }

    int link(const std::string& existing, const std::string& name) override {
        return ::link(existing.c_str(), name.c_str()) == 0 ? 0 : failure();
    }

    int rename(const std::string& from, const std::string& to) override {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : failure();
    }

    int remove(const std::string& name) override {
        return ::unlink(name.c_str()) == 0 ? 0 : failure();
    }
};

HostFileSystem host;
FileSystem* current = &host;

} // namespace

FileSystem& pl_fs() {
    return *current;
}

FileSystem* pl_useFileSystem(FileSystem* fs) {
    FileSystem* previous = current;
    // Nothing is owned: a file system put in place must live until it is replaced.
    current = fs ? fs : &host;
    return previous;
}

FileSystem& pl_hostFileSystem() {
    return host;
}
