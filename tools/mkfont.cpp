// mkfont: makes the screen fonts "SYSTEM" and "STANDARD" from a console
// font in the PSF format (version 1 or 2, uncompressed).
//
//     mkfont CONSOLE-FONT.psf OUTPUT-DIRECTORY [EXTENSION]
//
// Each glyph code 33 to 170 takes the console font's glyph of the PC
// character it stands for, found through the font's Unicode table (or,
// without one, at the character's own code). SYSTEM differs from STANDARD
// in two glyphs that the screen uses as graphics: 117 is a horizontal rule
// in the lower half of the cell, 99 a solid cell.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "screen/cp_unicode.h"
#include "screen/dv_grid.h"
#include "screen/ft_fonts.h"
#include "screen/kb_keys.h"

namespace {

// The codes are written in one unbroken run, both ends included, so 33 to 170 makes 138 glyphs.
// That count still fits the single header byte that holds it.
constexpr int FIRST_CODE = 33;
constexpr int LAST_CODE = 170;
// The glyph data begins right after this many bytes. Header bytes that writeFont doesn't set stay
// zero.
constexpr size_t HEADER_BYTES = 344;

// Filled by one of the two PSF readers and only read after that. Each entry of glyphs holds height
// rows of rowBytes bytes, and byChar gives indexes into glyphs. An empty byChar means no usable
// Unicode table, which glyphFor treats as a case of its own.
struct ConsoleFont {
    int width = 0, height = 0, rowBytes = 0;
    std::vector<std::vector<unsigned char>> glyphs;
    std::map<char32_t, size_t> byChar; // first glyph of each character
};

// Puts the value together from the lowest byte up. The casts to unsigned char keep bytes of 0x80
// and above from being sign-extended over the others. The caller must make sure that at + 3 is
// inside b.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Checks the length for the whole block before copying, so a file that is too short adds no
// glyphs.
bool readGlyphs(const std::string& b, size_t offset, size_t count, size_t size, ConsoleFont& f) {
    if (b.size() < offset + count * size) return false;
    for (size_t i = 0; i < count; ++i)
        f.glyphs.emplace_back(b.begin() + static_cast<long>(offset + i * size),
                              b.begin() + static_cast<long>(offset + (i + 1) * size));
    return true;
}

// Version 1: 8 pixels wide, 256 or 512 glyphs, a table of 16-bit values.
bool readPsf1(const std::string& b, ConsoleFont& f) {
    int mode = static_cast<unsigned char>(b[2]);
    f.height = static_cast<unsigned char>(b[3]);
    f.width = 8;
    f.rowBytes = 1;
    size_t count = mode & 1 ? 512 : 256;
    if (!readGlyphs(b, 4, count, static_cast<size_t>(f.height), f)) return false;
    size_t p = 4 + count * static_cast<size_t>(f.height);
    // The table follows the last bitmap and lists the glyphs in order, each list closed by 0xFFFF.
    // With neither bit of mode & 6 set the loop is skipped and byChar stays empty.
    for (size_t glyph = 0; (mode & 6) && glyph < count && p + 1 < b.size(); ++glyph) {
        bool sequence = false;
        for (; p + 1 < b.size(); p += 2) {
            uint16_t v = static_cast<uint16_t>(static_cast<unsigned char>(b[p]) |
                                               static_cast<unsigned char>(b[p + 1]) << 8);
            if (v == 0xFFFF) {
                // The break skips the loop's own p += 2, so the terminator is stepped over here;
                // otherwise the next glyph would meet it at once and get an empty list.
                p += 2;
                break;
            }
            // From 0xFFFE to the terminator the values form combinations of characters, not single
            // ones, so none of them goes into the map.
            if (v == 0xFFFE) sequence = true;
            if (!sequence) f.byChar.emplace(v, glyph);
        }
    }
    return true;
}

// Decodes one character and leaves p just after it. The lead byte tells how many bytes follow,
// each adding six bits: E2 94 80 gives 2, then 0x94, then 0x2500. The caller must ensure p is
// inside b; input that ends early just stops the loop.
char32_t utf8At(const std::string& b, size_t& p) {
    unsigned char c = static_cast<unsigned char>(b[p++]);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t v = more == 3 ? c & 7 : more == 2 ? c & 15 : more == 1 ? c & 31 : c;
    for (; more > 0 && p < b.size(); --more)
        v = v << 6 | (static_cast<unsigned char>(b[p++]) & 0x3F);
    return v;
}

// Version 2: any width, a table of UTF-8 sequences.
bool readPsf2(const std::string& b, ConsoleFont& f) {
    if (b.size() < 32) return false;
    uint32_t headerSize = le32(b, 8), flags = le32(b, 12), count = le32(b, 16), size = le32(b, 20);
    f.height = static_cast<int>(le32(b, 24));
    f.width = static_cast<int>(le32(b, 28));
    // Rows are padded to whole bytes: a width of 12 takes 2 bytes, so a glyph 24 rows high must
    // have a size of 48.
    f.rowBytes = (f.width + 7) / 8;
    if (size != static_cast<uint32_t>(f.rowBytes * f.height)) return false;
    // The bitmaps start at the header's own stated size, not at a fixed 32, so a longer header is
    // skipped correctly.
    if (!readGlyphs(b, headerSize, count, size, f)) return false;
    size_t p = headerSize + static_cast<size_t>(count) * size;
    for (size_t glyph = 0; (flags & 1) && glyph < count && p < b.size(); ++glyph) {
        bool sequence = false;
        while (p < b.size()) {
            unsigned char c = static_cast<unsigned char>(b[p]);
            // 0xFF and 0xFE never occur in UTF-8, so they can be tested before decoding: 0xFF ends
            // the glyph's list, 0xFE starts a sequence.
            if (c == 0xFF) {
                ++p;
                break;
            }
            if (c == 0xFE) {
                sequence = true;
                ++p;
                continue;
            }
            char32_t v = utf8At(b, p);
            // emplace leaves an existing entry alone, so the first glyph listed for a character
            // wins.
            if (!sequence) f.byChar.emplace(v, glyph);
        }
    }
    return true;
}

// Picks the reader by the leading magic bytes. A file that can't be opened gives an empty string,
// which fails both length tests and returns false.
bool readConsoleFont(const char* path, ConsoleFont& f) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) return readPsf1(b, f);
    if (b.size() >= 4 && le32(b, 0) == 0x864AB572) return readPsf2(b, f);
    return false;
}

// Goes from glyph code to PC character to Unicode, then to the bitmap. If the font has a table but
// lacks the character, the result is a blank cell, as glyph 0 would show a wrong character. The
// blank has the full glyph size, because glyphs are stored without offsets and a shorter one would
// shift all that follow.
std::vector<unsigned char> glyphFor(const ConsoleFont& f, int code) {
    int pc = kb_fromxfont(code);
    char32_t c = cp_toUnicode(static_cast<unsigned char>(pc));
    auto it = f.byChar.find(c);
    size_t index = it != f.byChar.end() ? it->second
                   : f.byChar.empty()   ? static_cast<size_t>(pc)
                                        : 0;
    if (index < f.glyphs.size() && (it != f.byChar.end() || f.byChar.empty()))
        return f.glyphs[index];
    return std::vector<unsigned char>(static_cast<size_t>(f.rowBytes * f.height), 0);
}

bool writeFont(const ConsoleFont& f, const std::string& path, const char* name, bool graphics) {
    std::string out(HEADER_BYTES, '\0');
    std::string title = std::string("SCREEN FONT ") + name;
    // Cut to 16 characters, so "SCREEN FONT SYSTEM" is stored as "SCREEN FONT SYST". Replacing as
    // many bytes as are put in keeps the header's length unchanged.
    out.replace(0, title.size() < 16 ? title.size() : 16, title.substr(0, 16));
    out[16] = static_cast<char>(LAST_CODE - FIRST_CODE + 1);
    // The first code is stored relative to 32, so 33 becomes 1.
    out[17] = static_cast<char>(FIRST_CODE - 32);
    out[19] = static_cast<char>(f.width);
    out[20] = static_cast<char>(f.height);
    for (int code = FIRST_CODE; code <= LAST_CODE; ++code) {
        std::vector<unsigned char> g = glyphFor(f, code);
        if (graphics && code == GLYPH_SOLID) g.assign(g.size(), 0xFF);
        if (graphics && code == GLYPH_RULE) {
            g.assign(g.size(), 0);
            // For a height of 16 this is 80 / 7, row 11 counted from 0. The result is always below
            // the height, so the write stays inside the glyph.
            int ruleRow = f.height * 5 / 7; // inside the cell's lower half-line
            for (int i = 0; i < f.rowBytes; ++i)
                g[static_cast<size_t>(ruleRow * f.rowBytes + i)] = 0xFF;
        }
        out.append(g.begin(), g.end());
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out;
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkfont CONSOLE-FONT.psf OUTPUT-DIRECTORY [EXTENSION]\n");
        return 2;
    }
    std::string extension = argc > 3 ? argv[3] : ".SFN";
    ConsoleFont font;
    // Width and height each go into one header byte, hence the limit of 255.
    if (!readConsoleFont(argv[1], font) || font.width < 1 || font.width > 255 || font.height < 1 ||
        font.height > 255) {
        std::fprintf(stderr, "mkfont: %s is not a console font it can read\n", argv[1]);
        return 1;
    }
    std::string dir = argv[2];
    // SYSTEM is written first, and if that fails STANDARD is not tried. If only STANDARD fails,
    // the SYSTEM file stays in the directory.
    if (!writeFont(font, dir + "/SYSTEM" + extension, "SYSTEM", true) ||
        !writeFont(font, dir + "/STANDARD" + extension, "STANDARD", false)) {
        std::fprintf(stderr, "mkfont: cannot write the fonts into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
