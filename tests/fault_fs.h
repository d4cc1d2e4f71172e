// A file system for tests that passes every call on to the host's and makes
// a chosen one fail: the nth call from now (of every kind, or of one kind),
// or every call of one kind, the way a file system without that service
// would.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "platform/pl_fs.h"

namespace faults {

enum class Call {
    Any,
    Open,
    Read,
    Write,
    Sync,
    Close,
    SetPermissions,
    Status,
    Writable,
    List,
    CreateUnnamed,
    LinkUnnamed,
    Rewind,
    Link,
    Rename,
    Remove
};

class FaultyFileSystem : public FileSystem {
  public:
    // Counts into `counter` when one is given (shared memory, say, so that a
    // parent process sees what its child did).
    explicit FaultyFileSystem(long* counter = nullptr) : counter_(counter ? counter : &own_) {}

    // The nth call of `kind` from now fails with `error`; 0: none.
    void failCall(long n, Call kind = Call::Any, int error = EIO) {
        failAt_ = n;
        failKind_ = kind;
        failError_ = error;
        *counter_ = 0;
        injected_ = false;
    }
    // Every call of `kind` fails with `error` (0: none again); several
    // kinds can be refused at once.
    void refuse(Call kind, int error) { refused_[static_cast<int>(kind)] = error; }
    long calls() const { return *counter_; } // of the chosen kind, since failCall
    bool injected() const { return injected_; }

    int open(const std::string& name, OpenMode mode, unsigned permissions, int& fd) override {
        if (int e = fault(Call::Open)) return e;
        return host().open(name, mode, permissions, fd);
    }
    int read(int fd, void* to, std::size_t n, std::size_t& got) override {
        if (int e = fault(Call::Read)) return e;
        return host().read(fd, to, n, got);
    }
    int write(int fd, const void* from, std::size_t n) override {
        if (int e = fault(Call::Write)) return e;
        return host().write(fd, from, n);
    }
    int sync(int fd) override {
        if (int e = fault(Call::Sync)) return e;
        return host().sync(fd);
    }
    // A failed close still releases the descriptor, as the system's does.
    int close(int fd) override {
        int e = fault(Call::Close);
        int closed = host().close(fd);
        return e ? e : closed;
    }
    int setPermissions(int fd, unsigned permissions) override {
        if (int e = fault(Call::SetPermissions)) return e;
        return host().setPermissions(fd, permissions);
    }
    int status(const std::string& name, FileStatus& st) override {
        if (int e = fault(Call::Status)) return e;
        return host().status(name, st);
    }
    int writable(const std::string& name) override {
        if (int e = fault(Call::Writable)) return e;
        return host().writable(name);
    }
    int list(const std::string& dir, std::vector<std::string>& names) override {
        if (int e = fault(Call::List)) return e;
        return host().list(dir, names);
    }
    int createUnnamed(const std::string& dir, unsigned permissions, int& fd) override {
        if (int e = fault(Call::CreateUnnamed)) return e;
        return host().createUnnamed(dir, permissions, fd);
    }
    int linkUnnamed(int fd, const std::string& name) override {
        if (int e = fault(Call::LinkUnnamed)) return e;
        return host().linkUnnamed(fd, name);
    }
    int rewind(int fd) override {
        if (int e = fault(Call::Rewind)) return e;
        return host().rewind(fd);
    }
    int link(const std::string& existing, const std::string& name) override {
        if (int e = fault(Call::Link)) return e;
        return host().link(existing, name);
    }
    int rename(const std::string& from, const std::string& to) override {
        if (int e = fault(Call::Rename)) return e;
        return host().rename(from, to);
    }
    int remove(const std::string& name) override {
        if (int e = fault(Call::Remove)) return e;
        return host().remove(name);
    }

  private:
    static FileSystem& host() { return pl_hostFileSystem(); }

    int fault(Call kind) {
        if (int e = refused_[static_cast<int>(kind)]) return e;
        if (failKind_ != Call::Any && kind != failKind_) return 0;
        if (++*counter_ != failAt_) return 0;
        injected_ = true;
        return failError_;
    }

    long own_ = 0;
    long* counter_;
    long failAt_ = 0;
    Call failKind_ = Call::Any;
    int failError_ = EIO;
    bool injected_ = false;
    int refused_[static_cast<int>(Call::Remove) + 1] = {};
};

// Puts a file system in place while the object lives.
class UsingFileSystem {
  public:
    explicit UsingFileSystem(FileSystem& fs) : previous_(pl_useFileSystem(&fs)) {}
    ~UsingFileSystem() { pl_useFileSystem(previous_); }
    UsingFileSystem(const UsingFileSystem&) = delete;
    UsingFileSystem& operator=(const UsingFileSystem&) = delete;

  private:
    FileSystem* previous_;
};

} // namespace faults
