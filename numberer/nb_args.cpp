/*
 * Turns the command line into run settings and a list of documents. expandArguments goes first and
 * replaces each "@file" word by that file's words; parseArguments then walks the flat list,
 * storing options in settings and collecting the other words as documents. As expansion comes
 * first, an option that ends an argument file takes its value from the next word of the command
 * line. When parseArguments returns false, usage is the way to print the help and end the program.
 */
#include "numberer/nb_args.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "numberer/nb_build.h"
#include "numberer/nb_counter.h"
#include "numberer/nb_error.h"
#include "numberer/nb_file.h"
#include "numberer/nb_run.h"
#include "screen/fi_names.h"

namespace tallix {

namespace {

constexpr std::size_t MAXFONTNAME = 8;

bool isOption(const std::string& word) {
    if (word.empty()) return false;
    if (word[0] == '-') return true;
    // A slash may also begin a path, so "/R" is an option but "/srv/book/ch1.qmk" a document.
    return word[0] == '/' && !fi_isPathArgument(word, ".QMK");
}

// R is not listed because parseArguments deals with it before asking here.
bool takesValue(char letter) {
    return letter == 'C' || letter == 'F' || letter == 'N' || letter == 'S' || letter == 'T';
}

int16_t columnValue(const std::string& text) {
    // Text without leading digits gives 0 and anything after the digits is ignored: "12x" is 12.
    // Only the low 16 bits survive, read as signed, so 65610 becomes 74, while 40000 turns
    // negative and ends at the minimum of 2.
    long v = std::strtol(text.c_str(), nullptr, 10);
    auto column =
        static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(v) & 0xFFFF));
    // The entry boxes of the table of contents need a width of at least 1.
    return column < 2 ? 2 : column;
}

std::string upperCased(std::string text) {
    for (char& ch : text)
        ch = toUpper(static_cast<unsigned char>(ch));
    return text;
}

// A word shown in a report: a NUL byte as "^@".
std::string shownWord(const std::string& word) {
    std::string shown;
    for (char c : word)
        shown += c == '\0' ? std::string("^@") : std::string(1, c);
    return shown;
}

} // namespace

bool argumentWords(const std::string& text, std::vector<std::string>& words, std::string& refused) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        // White space at the end of the text leads here with nothing collected; i is then at the
        // end and the outer loop stops.
        if (i == start) continue;
        std::string word = text.substr(start, i - start);
        if (word.find('\0') != std::string::npos) {
            // Words found before this one stay in the caller's list.
            refused = word;
            return false;
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::vector<std::string> expandArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.empty() || word[0] != '@') {
            args.push_back(word);
            continue;
        }
        std::string name = fi_resolve(word.substr(1));
        std::string text;
        // The report shows the name as typed, not as resolved; a lone "@" therefore reports an
        // empty name.
        if (!readTextFile(name, text)) error("Can't open file", word.substr(1));
        std::string refused;
        if (!argumentWords(text, args, refused)) error("Can't open file", shownWord(refused));
    }
    return args;
}

bool parseArguments(const std::vector<std::string>& args, std::vector<std::string>& documents) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (!isOption(word)) {
            documents.push_back(word);
            continue;
        }
        // A lone "-" or "/" gives letter 0, which no option has, and so leads to the usage text.
        char letter = word.size() > 1 ? toUpper(static_cast<unsigned char>(word[1])) : 0;
        if (letter == 'R') {
            // Whatever follows the letter is ignored, so "-Rubbish" is also -R.
            settings.removeVars = true;
            continue;
        }
        if (!takesValue(letter)) return false;
        std::string value = word.substr(2);
        if (value.empty()) {
            // Stepping i consumes the next word, so it is not read again as a document or option,
            // even if it begins with a dash.
            if (++i >= args.size()) return false;
            value = args[i];
        }
        switch (letter) {
        case 'C':
            settings.tocColumn = columnValue(value);
            break;
        case 'F':
            settings.counterFontName = value.substr(0, MAXFONTNAME);
            break;
        case 'N':
            settings.refFileName = value;
            break;
        case 'S':
            settings.styleFileName = value;
            break;
        case 'T':
            settings.tocCounters = upperCased(value);
            break;
        }
    }
    // Options read before a false result have already changed settings.
    return !documents.empty();
}

const char* usageText() {
    return "Usage:    TALLIX  docfile1 docfile2 ... option1 option2 ...\n"
           "Options:  -Tcounters Make table of contents for these counters\n"
           "          -Ccolumn   Place page numbers in this column (Default: 60)\n"
           "          -Ffont     Use font for counter variables (Default: COUNTER)\n"
           "          -Nfile     Use file for external references (Default: docfile1.NUM)\n"
           "          -R         Remove counter variables\n"
           "          -Sfile     Read counter styles from file (Default: CONFIG.NUM)\n"
           "          @file      Read document file names and options from file\n"
           "Examples: TALLIX  ARTICLE\n"
           "          TALLIX  ART1.QMK  ART2.QMK  -NREFS.NUM  -TCS  -C40  -R  -FSHADOW\n"
           "          TALLIX  @THESIS\n";
}

void usage() {
    std::fputs("\n", stdout);
    std::fputs(usageText(), stdout);
    std::fflush(stdout);
    std::exit(1);
}

// Needs an earlier setBuild, as build() follows a pointer that starts out null.
void printBanner() {
    for (const char* const* line = build().banner; *line; ++line)
        std::printf("%s\n", *line);
}

} // namespace tallix
