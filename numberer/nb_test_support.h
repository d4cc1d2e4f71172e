// Test helpers of the numberer's unit tests: fatal reports (which go to
// standard output) checked through death tests.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nbtest {

// A POSIX extended regular expression that matches `text` literally.
inline std::string literal(const std::string& text) {
    std::string re;
    for (char ch : text) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos) re += '\\';
        re += ch;
    }
    return re;
}

inline void removeTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") removeTree(path + "/" + n);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// A fresh directory that is the working directory while the object lives.
class ScratchCwd {
public:
    ScratchCwd() {
        char* here = getcwd(nullptr, 0);
        previous_ = here ? here : ".";
        std::free(here);
        std::string pattern = testing::TempDir() + "nbtest-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        path_ = mkdtemp(buf.data()) ? buf.data() : "";
        if (path_.empty() || chdir(path_.c_str()) != 0) ADD_FAILURE() << "no scratch directory";
    }
    ~ScratchCwd() {
        if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous_;
        removeTree(path_);
    }
    ScratchCwd(const ScratchCwd&) = delete;
    ScratchCwd& operator=(const ScratchCwd&) = delete;

    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        if (!in) return "<missing>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in the directory, sorted, without "." and "..".
    static std::vector<std::string> list(const std::string& dir = ".") {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string previous_;
    std::string path_;
};

} // namespace nbtest

// Runs `statement` in a child whose standard output goes to its standard
// error, and expects exit code 1 with `report` (the exact text) printed.
#define EXPECT_REPORT(statement, report)                                                   \
    EXPECT_EXIT(                                                                           \
        {                                                                                  \
            dup2(2, 1);                                                                    \
            statement;                                                                     \
        },                                                                                 \
        testing::ExitedWithCode(1), nbtest::literal(report))
