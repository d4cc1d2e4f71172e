#include "numberer/nb_reffile.h"

#include <cctype>
#include <vector>

#include "numberer/nb_counter.h"
#include "numberer/nb_error.h"
#include "numberer/nb_file.h"
#include "numberer/nb_table.h"
#include "platform/tx_text.h"

namespace tallix {

namespace {

bool nextWord(const std::string& text, std::size_t& pos, std::string& word) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    word = text.substr(start, pos - start);
    return !word.empty();
}

// The runs of digits of a number word, outermost level first; any other
// characters separate them ("II.3" is the single level 3).
NumList numberOf(const std::string& word) {
    std::vector<int16_t> levels;
    for (std::size_t i = 0; i < word.size();) {
        if (!isDigit(static_cast<unsigned char>(word[i]))) {
            ++i;
            continue;
        }
        unsigned long v = 0;
        for (; i < word.size() && isDigit(static_cast<unsigned char>(word[i])); ++i)
            v = (v * 10 + (word[i] - '0')) & 0xFFFF;
        levels.push_back(static_cast<int16_t>(static_cast<uint16_t>(v)));
    }
    return NumList::fromOutermost(levels);
}

void writeEntry(const RefInfo& ref, void* context) {
    TextOutput& out = *static_cast<TextOutput*>(context);
    // Every byte of the label, as read: a NUL in it must not end it.
    out.write(ref.label);
    out.printf(" %c ", ref.letter);
    std::vector<int16_t> levels = ref.number.outermostFirst();
    // A number without levels still needs a word, or the file would not read back.
    if (levels.empty()) out.write("-");
    // Each level as its 16 bits: a value that wrapped below 0 would lose its
    // sign when read back, since only digits make a level.
    for (std::size_t i = 0; i < levels.size(); ++i)
        out.printf(i ? ".%u" : "%u", unsigned(static_cast<uint16_t>(levels[i])));
    out.put('\n');
}

} // namespace

void readRefText(const std::string& text) {
    std::size_t pos = 0;
    std::string label, letter, number;
    while (nextWord(text, pos, label) && nextWord(text, pos, letter) && nextWord(text, pos, number))
        refDefine(label, toUpper(static_cast<unsigned char>(letter[0])), numberOf(number));
}

bool readRefFile(const std::string& name) {
    std::string text;
    bool absent = false;
    // One that is there but cannot be read would be replaced without its
    // labels.
    if (!readTextFile(name, text, &absent)) {
        if (!absent) error("Can't open file", name);
        return false;
    }
    readRefText(text);
    return true;
}

void writeRefs(TextOutput& out) {
    refWalk(writeEntry, &out);
}

} // namespace tallix
