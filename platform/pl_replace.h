// The safe replacement of a file, so that nothing is ever half written
// under its own name: the new text goes to a temporary file beside the
// target, which is synced and only then renamed into place. The previous
// file can be kept under a backup name: it gets that second name by a hard
// link (or a synced copy) before the new file takes its place, so that it is
// never missing. A replacement that fails leaves every file as it was.
#pragma once

#include <string>

#include "platform/tx_text.h"

class Replacement {
  public:
    Replacement();
    ~Replacement(); // a replacement neither committed nor abandoned is abandoned
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Creates the temporary file for `target`, named `prefix` and a unique
    // tail in the target's directory, with the line ends given. The new file
    // takes the permission bits of `modeFrom` when that file exists (else
    // those of a fresh file). False when it cannot be created, or when a
    // directory stands at `target`.
    bool create(const std::string& target, LineEnd ends, const std::string& modeFrom,
                const char* prefix);
    TextOutput& text() { return out_; }

    // Moves the new file into place. With a `backup` name other than the
    // target's, the file that was under the target's name is kept under it,
    // replacing what was there (and when there was none, what was there
    // goes). False when anything failed; then the target and the backup are
    // as they were, and the new text is gone. A directory that cannot be
    // synced afterwards is only warned about on standard error.
    bool commit(const std::string& backup = "");
    // Removes the temporary file.
    void abandon();

    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temp_; }

  private:
    int keepAside();
    void detach();

    TextOutput out_;
    std::string target_;
    std::string temp_;  // the new text, until it is in place
    std::string aside_; // the previous file's second name, until it is the backup
    const char* prefix_ = "";
    Replacement* next_ = nullptr; // the replacements under way, for the fatal path
    Replacement* prev_ = nullptr;
};

// Abandons every replacement under way, so that a run that ends on a fatal
// error leaves no temporary file and every earlier file as it was.
void pl_abandonReplacements();
