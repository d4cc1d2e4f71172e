#include "tests/fault_support.h"

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "tests/e2e_support.h"

namespace faults {

namespace {

// What a child leaves for its parent to read.
struct Shared {
    long calls;
};

Files snapshot(const std::string& dir) {
    Files files;
    for (const std::string& name : e2e::listDir(dir)) {
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            files[name] = "<directory>";
        else
            files[name] = e2e::readFile(path);
    }
    return files;
}

// The run as the program runs it: an exception that escapes ends the
// process (through the program's terminate handler), never a test frame.
int runUncaught(const std::function<int()>& run) noexcept {
    return run();
}

// The fault of the trial a child runs.
Fault childFault = Fault::None;
long childN = 0;
Call childKind = Call::Any;
Shared* childShared = nullptr;

[[noreturn]] void child(const std::string& dir, const std::string& outputs,
                        const std::function<int()>& run, Fault fault, long n, Call kind,
                        Shared* shared) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (!std::freopen((outputs + "/out").c_str(), "w", stdout) ||
        !std::freopen((outputs + "/err").c_str(), "w", stderr) || chdir(dir.c_str()) != 0)
        _exit(125);
    childFault = fault;
    childN = n;
    childKind = kind;
    childShared = shared;
    // However the run ends, what comes after it meets no fault.
    std::atexit([] {
        failAllocation(0, nullptr);
        pl_useFileSystem(nullptr);
    });
    std::exit(runUncaught(run));
}

} // namespace

void startFaults() {
    static FaultyFileSystem fs(&childShared->calls);
    if (childFault == Fault::Allocation) {
        failAllocation(childN, &childShared->calls);
    } else { // without a fault the calls are counted all the same
        fs.failCall(childFault == Fault::FileSystem ? childN : 0, childKind);
        pl_useFileSystem(&fs);
    }
}

Trial runTrial(const Files& files, const std::function<int()>& run, Fault fault, long n,
               Call kind) {
    e2e::ScratchDir dir, outputs;
    for (const auto& [name, bytes] : files)
        dir.write(name, bytes);
    void* memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
    Shared* shared = new (memory) Shared{0};
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) child(dir.path(), outputs.path(), run, fault, n, kind, shared);
    int status = 0;
    waitpid(pid, &status, 0);
    Trial trial;
    trial.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    trial.out = outputs.read("out");
    trial.err = outputs.read("err");
    trial.files = snapshot(dir.path());
    trial.calls = shared->calls;
    trial.injected = fault != Fault::None && shared->calls >= n;
    munmap(memory, sizeof(Shared));
    return trial;
}

std::optional<std::string> fileIn(const Files& files, const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

bool isTemporary(const std::string& name) {
    return name.rfind(".vorlex-", 0) == 0 || name.rfind(".tallix-", 0) == 0;
}

} // namespace faults

// Under the address sanitizer: every trial is a child that ends on a fatal
// path, where memory still held is no leak; and a small quarantine keeps
// the parent small, so that forking it stays cheap.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "detect_leaks=0:quarantine_size_mb=4";
}
