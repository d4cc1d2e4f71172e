// Files that a run writes, made so that nothing is ever half written under
// its own name: the new text goes to a temporary file beside the target,
// which is flushed and synced and only then moved into place (the previous
// file moving to its backup name first, when there is one). On any failure,
// and on a fatal error of the run, the temporary file is removed and every
// file that existed is left as it was.
#pragma once

#include <string>

#include "platform/tx_text.h"

namespace tallix {

class SafeOutput {
  public:
    SafeOutput();
    ~SafeOutput(); // an output neither committed nor abandoned is abandoned
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    // Creates the temporary file for `target`, with the line ends given; the
    // new file takes the permission bits of `modeFrom` when that file
    // exists (else those of a fresh file). False when it cannot be created,
    // or when a directory stands at `target`.
    bool create(const std::string& target, LineEnd ends, const std::string& modeFrom);
    TextOutput& text() { return out_; }

    // Moves the new file into place. With a `backup` name, the file that was
    // under the target's name is kept under the backup name (replacing what
    // was there). False when anything failed; then the target and the backup
    // are as they were before, and the new text is gone.
    bool commit(const std::string& backup = "");
    // Removes the temporary file.
    void abandon();

    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temp_; }

  private:
    void detach();

    TextOutput out_;
    std::string target_;
    std::string temp_;
    SafeOutput* next_ = nullptr; // the outputs still open, for the fatal path
    SafeOutput* prev_ = nullptr;
};

// Abandons every output still open (called on the fatal-error path).
void abandonAllOutputs();

// Fault injection for tests: the n-th file-system step of commits from now
// on fails (1 is the first); 0 turns it off.
void failCommitStep(int n);

} // namespace tallix
