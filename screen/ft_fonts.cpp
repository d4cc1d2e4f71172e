/*
 * Keeps a fixed table of font slots, indexed by position, and answers questions about font names,
 * glyph bitmaps and alphabetic characters from it. A declaration fills the name and the alphabetic
 * flags; loading then adds a heap block of bitmaps, which the slot owns until ft_reset frees it.
 * The glyph size is shared by all slots and comes from the font at position 0, so that font has to
 * be loaded before the others: while the size is 0, no bitmaps are allocated. Lookups go both
 * ways, from position and code to an address and back.
 */
#include "screen/ft_fonts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pl_farmem.h"
#include "platform/pl_files.h"
#include "screen/dr_config.h"
#include "screen/dr_sysdir.h"
#include "screen/fi_names.h"

char symbolFont = '6';
unsigned char ft_alphaByChar[256];
int16_t psc_rgt = 0;
int16_t psc_bot = 0;
int ft_glyphSize = 0;
int ft_glyphWidth = 0;
int ft_glyphHeight = 0;

namespace {

// An empty name marks a free slot. bitmaps is null exactly when nglyphs is 0, and first is the
// character code of the first glyph.
struct FontSlot {
    char name[FT_NAMELEN + 1];
    int nglyphs;
    int first;
    unsigned char* bitmaps;
    bool alpha;
};

FontSlot fonts[FT_NFONTS];

// Offsets of a screen font file.
constexpr int HEADER_SIZE = 21;
constexpr int GLYPH_COUNT_BYTE = 16;
constexpr int FIRST_CODE_BYTE = 17;
constexpr int WIDTH_BYTE = 19;
constexpr int HEIGHT_BYTE = 20;
constexpr long GLYPHS_OFFSET = 344;

const char* const ft_alphaNames[] = {
    "STANDARD", "SMALL", "ITALIC", "BOLD", "UNDERLIN", "ORATOR", "SCRIPT", "GOTHIC",
};

bool isAlphaName(const char* name) {
    for (const char* alpha : ft_alphaNames)
        if (std::strcmp(name, alpha) == 0) return true;
    return false;
}

// The first 8 characters of `name`, as a slot stores them.
void shortName(const char* name, char out[FT_NAMELEN + 1]) {
    // strncpy writes no terminator when the name has 8 characters or more, so the next line sets
    // it; "UNDERLINE" is stored as "UNDERLIN".
    std::strncpy(out, name, FT_NAMELEN);
    out[FT_NAMELEN] = '\0';
}

} // namespace

int ft_char2font(int ch) {
    if (ch >= '1' && ch <= '9') return ch - '0';
    if (ch == '0') return 10;
    if (ch >= 33 && ch <= 42) return ch - 33 + 11;
    return 0;
}

int ft_font2char(int position) {
    if (position >= 1 && position <= 9) return '0' + position;
    if (position == 10) return '0';
    if (position >= 11 && position <= 20) return 33 + position - 11;
    return ' ';
}

int ft_read(const char* name, int ch) {
    FontSlot& slot = fonts[ft_char2font(ch)];
    char wanted[FT_NAMELEN + 1];
    shortName(name, wanted);
    // A taken slot is left unchanged, whether the names match or conflict; only the first
    // declaration sets the flags below.
    if (slot.name[0] != '\0') return std::strcmp(slot.name, wanted) == 0 ? 0 : -1;
    std::memcpy(slot.name, wanted, sizeof wanted);
    slot.alpha = isAlphaName(slot.name);
    // Several characters can share a position: '4' alone stands for 4, but a font declared at
    // position 0 sets the flag of every character outside the 20 position characters.
    for (int c = 0; c < 256; ++c)
        if (ft_char2font(c) == ft_char2font(ch)) ft_alphaByChar[c] = slot.alpha;
    if (std::strcmp(slot.name, "SYMBOL") == 0) symbolFont = static_cast<char>(ch);
    return 0;
}

const char* ft_name(int position) {
    if (position < 0 || position >= FT_NFONTS) return "";
    return fonts[position].name;
}

int ft_rowBytes(int width) {
    // 8 pixels give (7 >> 3) + 1 = 1 byte, 9 pixels give (8 >> 3) + 1 = 2.
    return ((width - 1) >> 3) + 1;
}

namespace {

// Position 0 fixes the geometry; a font without a glyph size cannot.
bool setGeometry(const unsigned char* header) {
    int width = header[WIDTH_BYTE];
    int height = header[HEIGHT_BYTE];
    // Tested before anything is assigned, so a refused font leaves the old geometry in place, and
    // the divisions below never see a zero.
    if (width == 0 || height == 0) return false;
    ft_glyphWidth = width;
    ft_glyphHeight = height;
    ft_glyphSize = ft_rowBytes(width) * height;
    // A 640 by 350 screen with 9 by 14 glyphs has 71 whole columns, so the last is 70; in
    // half-lines the bottom row is 700 / 14 = 50.
    psc_rgt = static_cast<int16_t>(sc_hsize / width - 1);
    psc_bot = static_cast<int16_t>(2 * sc_vsize / height);
    return true;
}

// Takes the glyphs of a font file's bytes into its slot. A file shorter
// than its header says leaves the missing glyphs blank.
int loadGlyphs(const std::string& file, FontSlot& slot, int position, const std::string& fileName,
               ScreenFailure& failure) {
    // Zero-filled first, so header fields beyond the end of a short file read as 0.
    unsigned char header[HEADER_SIZE] = {};
    std::memcpy(header, file.data(), std::min(file.size(), sizeof header));
    if (position == 0 && !setGeometry(header))
        return sc_fail(failure, "ft_read", ScreenFault::OpenError, &fileName);
    int nglyphs = header[GLYPH_COUNT_BYTE];
    // The size is the one set by position 0, not one computed from this file's own width and
    // height bytes.
    size_t bytes = static_cast<size_t>(nglyphs) * static_cast<size_t>(ft_glyphSize);
    unsigned char* bitmaps = nullptr;
    if (bytes > 0) {
        bitmaps = static_cast<unsigned char*>(std::calloc(bytes, 1));
        // On either failure the slot has not been touched yet; free accepts the null pointer of a
        // failed calloc.
        if (!bitmaps || pl_farRegister(bitmaps, bytes).isNull()) {
            std::free(bitmaps);
            return sc_fail(failure, "ft_read", ScreenFault::MemoryError);
        }
        // Without this test the unsigned subtraction below would wrap for a file shorter than the
        // glyph offset.
        if (file.size() > size_t(GLYPHS_OFFSET))
            std::memcpy(bitmaps, file.data() + GLYPHS_OFFSET,
                        std::min(bytes, file.size() - size_t(GLYPHS_OFFSET)));
    }
    slot.nglyphs = bitmaps ? nglyphs : 0;
    // The file stores the first code less 32: a byte of 33 means code 65, 'A'.
    slot.first = header[FIRST_CODE_BYTE] + 32;
    slot.bitmaps = bitmaps;
    return 0;
}

} // namespace

int ft_readGlyphs(const char* name, int ch, ScreenFailure& failure) {
    int position = ft_char2font(ch);
    FontSlot& slot = fonts[position];
    // Must be taken before ft_read, which fills in the name and would make a new font look like
    // one already declared.
    bool declared = slot.name[0] != '\0';
    if (ft_read(name, ch) != 0) {
        std::string shown = name;
        return sc_fail(failure, "ft_read", ScreenFault::PositionConflict, &shown);
    }
    if (declared) return 0; // the same font again: its file was read then
    dr_sysdir(1);
    std::string fileName = fi_formName(makefnam(name, sextname), "");
    std::string file;
    int error = pl_readFile(fileName, file);
    // Switched back before the error is examined, so a failed read returns from the system
    // directory too.
    dr_sysdir(0);
    if (error != 0) {
        std::string shown = makefnam(name, sextname);
        return sc_fail(failure, "ft_read", ScreenFault::OpenError, &shown);
    }
    return loadGlyphs(file, slot, position, makefnam(name, sextname), failure);
}

int ft_takeGlyphs(int ch, const std::string& bytes, const std::string& fileName,
                  ScreenFailure& failure) {
    int position = ft_char2font(ch);
    return loadGlyphs(bytes, fonts[position], position, fileName, failure);
}

bool ft_glyphOf(const unsigned char* bitmap, int& position, int& code) {
    if (!bitmap || ft_glyphSize <= 0) return false;
    for (int p = 0; p < FT_NFONTS; ++p) {
        const FontSlot& slot = fonts[p];
        if (!slot.bitmaps || bitmap < slot.bitmaps) continue;
        size_t offset = static_cast<size_t>(bitmap - slot.bitmaps);
        size_t size = static_cast<size_t>(ft_glyphSize);
        // With 28-byte glyphs, offset 28 is glyph 1, while offset 29 lies inside it and is no
        // match. The second test rejects addresses past the slot's last glyph.
        if (offset % size != 0 || offset / size >= static_cast<size_t>(slot.nglyphs)) continue;
        position = p;
        code = slot.first + static_cast<int>(offset / size);
        return true;
    }
    return false;
}

const unsigned char* ft_addr(int position, int code) {
    if (position < 0 || position >= FT_NFONTS) return nullptr;
    const FontSlot& slot = fonts[position];
    if (!slot.bitmaps || code < slot.first || code - slot.first >= slot.nglyphs) return nullptr;
    // In a font starting at 65 with 28-byte glyphs, code 66 is found 28 bytes into the block.
    return slot.bitmaps + static_cast<long>(code - slot.first) * ft_glyphSize;
}

int ft_fontHeader(const FontSink& file, FontHeaderForm form) {
    for (int position = 1; position < FT_NFONTS; ++position) {
        const FontSlot& slot = fonts[position];
        if (slot.name[0] == '\0') continue;
        // STANDARD is itself alphabetic, so it needs this exception to be written.
        if (slot.alpha && std::strcmp(slot.name, "STANDARD") != 0) continue;
        char line[FT_NAMELEN + 16];
        if (form == FontHeaderForm::Structured)
            std::snprintf(line, sizeof line, "(FONT %d %s)\n", position, slot.name);
        else
            std::snprintf(line, sizeof line, "\\U%c%s\n", ft_font2char(position), slot.name);
        if (!file(line)) return -1;
    }
    return 0;
}

void ft_reset() {
    for (FontSlot& slot : fonts) {
        if (!slot.bitmaps) continue;
        // The registration is given up while the block still exists, then the memory is freed.
        pl_farRelease(slot.bitmaps);
        std::free(slot.bitmaps);
    }
    // Clears the freed pointers along with the names, so a second reset finds nothing to free.
    std::memset(fonts, 0, sizeof fonts);
    ft_glyphSize = ft_glyphWidth = ft_glyphHeight = 0;
    psc_rgt = psc_bot = 0;
    std::memset(ft_alphaByChar, 0, sizeof ft_alphaByChar);
    symbolFont = '6';
}
