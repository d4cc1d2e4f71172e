// File names: completing a name from default parts, existence and
// acceptability tests, the working directory, and telling a path argument
// from a "/" option.
//
// A drive prefix ("X:") is kept as a name part but never selects anything:
// the host has no drives. Directory components end at "/" or "\"; no part
// is shortened.
#pragma once

#include <string>
#include <string_view>

struct FileNameParts {
    std::string drive;     // a letter and ":", or empty
    std::string directory; // every component with its trailing separator
    std::string base;
    std::string extension; // from its "." on; a "*" or "?" ends it
};

FileNameParts fi_split(std::string_view name);

// `name` completed part by part (drive, directory, base, extension) from
// `defaults` where `name` lacks the part: makefnam("REPORT", ".QMK") is
// "REPORT.QMK", makefnam(".NDX", "docs/chap1.qmk") is "docs/chap1.NDX".
std::string makefnam(std::string_view name, std::string_view defaults);

// The name as the file system holds it, letter case forgiven (see pl_resolve).
std::string fi_resolve(std::string_view name);

// makefnam, then fi_resolve: the way a program forms a name it will use.
std::string fi_formName(std::string_view name, std::string_view defaults);

// 1 when a file or directory of that name exists, else 0.
int search(const std::string& name);

// The working directory.
std::string curdir();

// Changes the working directory: 0 on success or when `path` is empty, -1 on
// failure and for a name with a drive prefix.
int chwdir(const std::string& path);

// 1 when `name` is acceptable as a new file's name, else 0.
int goodfnam(const std::string& name);

// Whether a command-line argument that begins with "/" names a file rather
// than holding options: it does when it holds a second "/", or when a file
// (not a directory) of that name exists, as written or completed with
// `defaultExtension`. A lone "/" is neither.
bool fi_isPathArgument(std::string_view arg, std::string_view defaultExtension);
