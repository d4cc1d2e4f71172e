// Reading a group and writing its tree back, for the tests and the fuzz
// harnesses that hold the writer to a fixed point: whatever the readers
// accept is written so that it reads back as the same tree.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "sdoc/sd_read.h"
#include "sdoc/sd_write.h"

namespace sd_test {

// The groups a reader can be handed.
enum class Level { PAR, BLOCK, RUN, BOX };
constexpr int LEVELS = 4;

inline const char* tagOf(Level level) {
    switch (level) {
    case Level::PAR:
        return "PAR";
    case Level::BLOCK:
        return "BLOCK";
    case Level::RUN:
        return "T";
    case Level::BOX:
        return "BOX";
    }
    return "";
}

// Reads the rest of a group of `level` from `in` (its opening already
// taken) and writes the tree.
inline std::string readAndWrite(Level level, SdInput& in) {
    SdStringOutput out;
    switch (level) {
    case Level::PAR: {
        Paragraph par;
        sd_readPar(par, in);
        sd_writePar(par, out);
        break;
    }
    case Level::BLOCK: {
        Block block;
        sd_readBlock(block, in);
        sd_writeBlock(block, out);
        break;
    }
    case Level::RUN: {
        BufRef run;
        sd_readRun(run, in);
        sd_writeRun(run, out, 0);
        break;
    }
    case Level::BOX: {
        Box box;
        sd_readBox(box, in);
        sd_writeBox(box, out);
        break;
    }
    }
    return out.text();
}

// `content` read as what follows the tag of a group of `level`, written.
inline std::string writtenFrom(Level level, std::string_view content) {
    SdStringInput in(content);
    return readAndWrite(level, in);
}

// What the written group `text` gives when it is read (opening and all) and
// written again; `rest` receives what the reader left of it.
inline std::string rewritten(Level level, const std::string& text, std::string* rest = nullptr) {
    SdStringInput in(text);
    std::string again;
    if (in.get() == '(') {
        char tag[SD_TAGLEN];
        sd_readTag(in, tag, SD_TAGLEN);
        if (std::strcmp(tag, tagOf(level)) == 0) again = readAndWrite(level, in);
    }
    if (rest) {
        rest->clear();
        for (int c; (c = in.get()) != SD_EOF;)
            *rest += static_cast<char>(c);
    }
    return again;
}

} // namespace sd_test
