// The safe replacement of a file, so that nothing is ever half written
// under its own name. The new text goes to a file without a name in the
// target's directory where the file system offers one, so that a process
// killed while writing leaves nothing behind; it is synced, given a
// temporary name and only then renamed into place. Where there are no
// unnamed files the new text is written under the temporary name from the
// start. The previous file can be kept under a backup name: it gets that
// second name by a hard link (or a synced copy) before the new file takes
// its place, so that it is never missing. A replacement that fails leaves
// every file as it was.
//
// Temporary names carry the prefix, the process id and the name of the file
// they are to become (".tallix-4711-new-CHAP1.QMK" for the new text,
// ".tallix-4711-old-CHAP1.OLD" for the previous file on its way to the
// backup). A replacement puts away those of processes that no longer run
// from its directory, what a kill at the moment a finished file was being
// renamed left there: the previous file becomes the backup, as the run
// would have made it, and the rest goes.
#pragma once

#include <string>

#include "platform/tx_text.h"

class Replacement {
  public:
    Replacement();
    ~Replacement(); // a replacement neither committed nor abandoned is abandoned
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Creates the new file for `target`, with the line ends given; `prefix`
    // begins its temporary names. The new file takes the permission bits of
    // `modeFrom` when that file exists (else those of a fresh file). False
    // when it cannot be created, or when a directory stands at `target`.
    bool create(const std::string& target, LineEnd ends, const std::string& modeFrom,
                const char* prefix);
    TextOutput& text() { return out_; }

    // Moves the new file into place. With a `backup` name other than the
    // target's (a name beside the target), the file that was under the
    // target's name is kept under it,
    // replacing what was there (and when there was none, what was there
    // goes). False when anything failed; then the target and the backup are
    // as they were, and the new text is gone. A directory that cannot be
    // synced afterwards is only warned about on standard error.
    bool commit(const std::string& backup = "");
    // Removes the new file.
    void abandon();

    const std::string& target() const { return target_; }
    // Whether one of this replacement's temporary files has the entry name
    // `entry`.
    bool holds(const std::string& entry) const;
    const Replacement* nextUnderWay() const { return next_; }

  private:
    int nameNewFile();
    int keepAside(const std::string& backup);
    void detach();

    TextOutput out_;
    std::string target_;
    bool open_ = false;   // created, neither committed nor abandoned
    int unnamed_ = -1;    // the new file's descriptor while it has no name
    unsigned mode_ = 0;   // the new file's permission bits
    std::string temp_;    // the new file's name, until it is in place
    std::string aside_;   // the previous file's second name, until it is the backup
    const char* prefix_ = "";
    Replacement* next_ = nullptr; // the replacements under way, for the fatal path
    Replacement* prev_ = nullptr;
};

// Abandons every replacement under way, so that a run that ends on a fatal
// error leaves no temporary file and every earlier file as it was.
void pl_abandonReplacements();

// Whether `name` (an entry name) is a temporary name made with `prefix`, and
// the id of the process that made it.
bool pl_temporaryOwner(const std::string& name, const char* prefix, long& pid);
