#include "numberer/nb_style.h"

#include <cstdlib>
#include <vector>

#include "numberer/nb_error.h"
#include "numberer/nb_file.h"

namespace tallix {

namespace {

// The style reader takes at most this many characters of a line at a time;
// the rest of a longer line is read as a line of its own.
constexpr std::size_t LINEPIECE = 79;

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (fields.size() < 5) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

int16_t depthField(const std::string& field, int16_t fallback) {
    const char* begin = field.c_str();
    char* end = nullptr;
    long v = std::strtol(begin, &end, 10);
    if (end == begin) return fallback;
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// A link that would make a counter its own ancestor is left out, so that
// numbering can never recurse without end.
void linkParent(Counter& child, Counter& parent) {
    if (child.reaches(parent)) return;
    child.parent = &parent;
    for (int i = 0; i < parent.children.count(); ++i)
        if (parent.children.at(i) == &child) return;
    parent.children.append(&child);
}

void describe(CounterTable& table, const std::string& line) {
    std::vector<std::string> fields = fieldsOf(line);
    if (fields.size() < 2 || !isUpper(static_cast<unsigned char>(fields[0][0]))) return;
    Counter& c = table[fields[0][0]];
    char parent = fields[1][0];
    if (isUpper(static_cast<unsigned char>(parent))) linkParent(c, table[parent]);
    c.style = fields.size() > 2 ? fields[2][0] : '1';
    c.separator = fields.size() > 3 ? fields[3][0] : '.';
    c.depth = fields.size() > 4 ? depthField(fields[4], 1) : 1;
}

} // namespace

void readStylesText(CounterTable& table, const std::string& text) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        table[letter].resetValue = letter == 'P' ? 1 : 0;
    table.resetAll();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t lineEnd = end == std::string::npos ? text.size() : end;
        std::size_t pieceEnd = pos + LINEPIECE < lineEnd ? pos + LINEPIECE : lineEnd;
        describe(table, text.substr(pos, pieceEnd - pos));
        pos = pieceEnd;
        if (pos == lineEnd && end != std::string::npos) ++pos; // past the newline
    }
    takeSeparatorsFrom(table);
}

void readStyles(CounterTable& table, const std::string& fileName) {
    std::string text;
    if (!readTextFile(fileName, text)) error("Can't open file", fileName);
    readStylesText(table, text);
}

} // namespace tallix
