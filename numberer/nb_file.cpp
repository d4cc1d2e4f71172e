#include "numberer/nb_file.h"

#include <cstdio>
#include <sys/stat.h>

bool isDirectory(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool readTextFile(const std::string& name, std::string& text) {
    text.clear();
    if (isDirectory(name)) return false;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    int ch;
    bool pendingCr = false;
    while ((ch = std::fgetc(f)) != EOF && ch != 26) {
        if (pendingCr && ch != '\n') text += '\r';
        pendingCr = ch == '\r';
        if (!pendingCr) text += static_cast<char>(ch);
    }
    if (pendingCr) text += '\r';
    std::fclose(f);
    return true;
}
