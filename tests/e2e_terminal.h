// A program in a real terminal for end-to-end tests of the screen: a
// private tmux server of a fixed size, keys sent to it, its screen polled
// for the texts a test expects.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_support.h"

namespace e2e {

inline std::string findTmux() {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t colon = path.find(':', pos);
        if (colon == std::string::npos) colon = path.size();
        std::string candidate = path.substr(pos, colon - pos) + "/tmux";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        pos = colon + 1;
    }
    return "";
}

// One program in a tmux pane. The pane runs a small script that notes the
// terminal's settings before and after the program and its exit code.
class Terminal {
  public:
    Terminal(const std::string& program, const std::string& workDir, int cols, int rows,
             const std::string& env = "")
        : tmux_(findTmux()) {
        ctl_.write("run.sh", "trap : INT\nstty -g > " + ctl_.file("stty.before") + "\n" +
                                 "env LANG=C.UTF-8 " + env + " " + program + "\n" + "echo $? > " +
                                 ctl_.file("rc") + "\n" + "stty -g > " + ctl_.file("stty.after") +
                                 "\n" + "echo FINISHED\nexec sleep 600\n");
        tmux({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows), "-s",
              "qt", "-c", workDir, "sh " + ctl_.file("run.sh")});
    }
    ~Terminal() { tmux({"kill-server"}); }

    e2e::RunResult tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"-S", ctl_.file("tmux.sock"), "-f", "/dev/null"});
        return e2e::run(tmux_, args, ctl_.path(), "", 20);
    }
    void keys(std::vector<std::string> keys) const {
        keys.insert(keys.begin(), {"send-keys", "-t", "qt"});
        tmux(keys);
    }
    std::string screen() const { return tmux({"capture-pane", "-p", "-t", "qt"}).out; }
    std::string display(const std::string& format) const {
        std::string out = tmux({"display-message", "-p", "-t", "qt", format}).out;
        return out.substr(0, out.find('\n'));
    }
    // Waits until the screen shows `text` (or, with `present` false, no
    // longer shows it).
    bool waitFor(const std::string& text, bool present = true) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if ((screen().find(text) != std::string::npos) == present) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }
    // The line of the screen that begins with `start`.
    std::string line(const std::string& start) const {
        std::string s = screen();
        size_t at = s.find(start);
        if (at == std::string::npos) return "";
        return s.substr(at, s.find('\n', at) - at);
    }
    int exitCode() const { return std::atoi(ctl_.read("rc").c_str()); }
    bool terminalRestored() const {
        return ctl_.read("stty.before") == ctl_.read("stty.after") &&
               display("#{alternate_on}#{cursor_flag}#{keypad_cursor_flag}#{keypad_flag}") ==
                   "0100";
    }
    pid_t programPid() const {
        std::string sh = display("#{pane_pid}");
        std::ifstream children("/proc/" + sh + "/task/" + sh + "/children");
        pid_t pid = 0;
        children >> pid;
        return pid;
    }
    bool usable() const { return !tmux_.empty(); }

  private:
    std::string tmux_;
    e2e::ScratchDir ctl_;
};

} // namespace e2e
