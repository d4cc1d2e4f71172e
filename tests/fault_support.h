// Fault loops: a program's whole run, in a child process per trial, in a
// scratch directory holding a book, with the nth file-system call or the
// nth allocation failing, for n = 1, 2, ... until the run no longer meets
// the fault. The parent sees the exit code, the output and every file left.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "tests/fault_fs.h"

namespace faults {

// A directory's files by name; a directory among them reads "<directory>".
using Files = std::map<std::string, std::string>;

enum class Fault { None, FileSystem, Allocation };

struct Trial {
    int exitCode = -1; // 128 + the signal when one ended the child
    std::string out, err;
    Files files;    // what the run left in its directory
    bool injected;  // the failing call came
    long calls = 0; // calls of the failing kind the run made
};

// Runs `run` (which returns the exit code, or ends the process) in a child
// whose working directory holds `files`, with the nth call of `fault`
// failing (n is ignored for Fault::None). The calls are counted from the
// moment `run` calls `startFaults`, just before it enters the program.
// With `kind`, only file-system calls of that kind count.
Trial runTrial(const Files& files, const std::function<int()>& run, Fault fault, long n,
               Call kind = Call::Any);
void startFaults();

// The nth allocation from now fails (operator new in all its forms, malloc,
// calloc and realloc); 0: none. Allocations are counted into `counter`.
void failAllocation(long n, long* counter);
bool allocationInjected();

// How `name` stands in `files`: its bytes, or nothing when it is not there.
std::optional<std::string> fileIn(const Files& files, const std::string& name);

// Whether a name is one of the temporary files of a replacement.
bool isTemporary(const std::string& name);

} // namespace faults
