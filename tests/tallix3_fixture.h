// Shared pieces of the tallix3 end-to-end tests: small line-format
// documents written as the numberer writes them, and a scratch book
// directory to run in.
#pragma once

#include "tests/tallix_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tallix3test {

// The format line, the fonts every small fixture declares (the counter
// font is 2) and the end of the header.
inline const char* kHead = "\\1qm\n\\U1STANDARD\n\\U2COUNTER\n\\U3ITALIC\n\\=\n";

// Rows in a notation where "{x}" stands for x in the counter font and all
// other text is in font 1, written as the numberer writes rows: a font
// switch before the first character of another font (blanks have none),
// the font running on from row to row. An escape ("\\" and a byte), a form
// feed and a leading "\+" or "\-" are copied as they stand; so are control
// lines, after which the font runs on, except after "\=".
inline std::string rows(const std::vector<std::string>& lines) {
    std::string out;
    char font = '1';
    for (const std::string& line : lines) {
        if (line.size() > 1 && line[0] == '\\' &&
            (std::isalpha(static_cast<unsigned char>(line[1])) || line[1] == '=')) {
            out += line + "\n"; // a control line
            if (line[1] == '=') font = '1';
            continue;
        }
        size_t i = 0;
        if (line.rfind("\\+", 0) == 0 || line.rfind("\\-", 0) == 0) {
            out += line.substr(0, 2);
            i = 2;
        }
        char want = '1';
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '{' || c == '}') {
                want = c == '{' ? '2' : '1';
            } else if (c == '\\' && i + 1 < line.size()) {
                out += line.substr(i++, 2);
            } else if (c == ' ' || c == '\f') {
                out += c;
            } else {
                if (want != font) {
                    out += '\\';
                    out += want;
                    font = want;
                }
                out += c;
            }
        }
        out += '\n';
    }
    return out;
}

// A document of the given rows after the standard head.
inline std::string ldoc(const std::vector<std::string>& lines, const std::string& head = kHead) {
    return head + rows(lines);
}

// A scratch book directory with a runner for tallix3.
class LineBook : public tallixtest::Book {
  protected:
    LineBook() : Book("tallix3") {}
    e2e::RunResult tallix3(const std::vector<std::string>& args) { return tallix(args); }
};

} // namespace tallix3test
