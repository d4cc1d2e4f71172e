// Helpers for end-to-end tests: a scratch directory per test, file access,
// and running a built program in it.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string out;    // standard output
    std::string err;    // standard error
    double seconds = 0; // wall-clock time of the run
    long peakKiB = 0;   // the child's peak resident memory
};

// A fresh, empty directory removed again when the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    std::vector<std::string> list() const; // sorted entry names

  private:
    std::string path_;
};

// The path of a built program ("vorlex", "tallix", ...).
std::string program(const std::string& name);

// Runs `prog args...` with `cwd` as working directory, standard input from
// `input`, and a time limit in seconds (the child is killed past it).
RunResult run(const std::string& prog, const std::vector<std::string>& args, const std::string& cwd,
              const std::string& input = "", int timeoutSeconds = 60,
              const std::vector<std::string>& env = {});

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// The entry names of directory `dir`, sorted, without "." and "..".
std::vector<std::string> listDir(const std::string& dir);

} // namespace e2e
