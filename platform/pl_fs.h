// The file system as both programs see it. Every open, read, write, sync,
// link, rename and remove of a run, and every look at a file's status or a
// directory's entries, goes through the current instance, so that a test can
// put one in its place that fails any call it likes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reading opens only regular files and directories: anything else, a FIFO
// or a device, would block the run or never end, and is refused at once
// with ENXIO. Opening for writing never waits for a FIFO's reader either.
enum class OpenMode {
    Read,      // an existing file or directory, for reading
    CreateNew, // a file that must not exist yet, for writing
    Replace,   // a file created or emptied, for writing
};

struct FileStatus {
    bool directory = false;
    bool regular = false; // a regular file (neither a directory, a FIFO nor a device)
    unsigned permissions = 0; // the 07777 bits
    unsigned long long device = 0;
    unsigned long long inode = 0;
};

// Every call returns 0 on success or the system's error number (an errno
// value) on failure.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // `permissions` apply to a file made by this call (less the umask).
    virtual int open(const std::string& name, OpenMode mode, unsigned permissions, int& fd) = 0;
    // Up to n bytes; `got` is 0 at the end of the file.
    virtual int read(int fd, void* to, std::size_t n, std::size_t& got) = 0;
    // All n bytes, or a failure.
    virtual int write(int fd, const void* from, std::size_t n) = 0;
    // Puts what was written to the file (or the entries of a directory) on
    // the disk.
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int setPermissions(int fd, unsigned permissions) = 0;

    virtual int status(const std::string& name, FileStatus& status) = 0;
    // 0 when the running program may write the file.
    virtual int writable(const std::string& name) = 0;
    // The entry names of a directory, without "." and "..".
    virtual int list(const std::string& dir, std::vector<std::string>& names) = 0;

    // A new file without a name in the directory `dir`, open for reading and
    // writing, that goes when it is closed unless it was given a name
    // (linkUnnamed) first. Fails where the file system offers none.
    virtual int createUnnamed(const std::string& dir, unsigned permissions, int& fd) = 0;
    // Gives the unnamed file open as `fd` the name `name`; fails when `name`
    // exists.
    virtual int linkUnnamed(int fd, const std::string& name) = 0;
    // Moves the position of `fd` back to the start of its file.
    virtual int rewind(int fd) = 0;

    // A second name for an existing file; fails when `name` exists.
    virtual int link(const std::string& existing, const std::string& name) = 0;
    // Replaces whatever file is at `to` in one step.
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int remove(const std::string& name) = 0;
};

// The file system in use: the host's, unless a test has put another in place.
FileSystem& pl_fs();
// Puts `fs` in place (null: the host's again) and returns the one it replaces.
FileSystem* pl_useFileSystem(FileSystem* fs);
// The host's own, for a test's file system to pass calls on to.
FileSystem& pl_hostFileSystem();
