#include "screen/ft_fonts.h"

#include <cstdio>
#include <cstring>

char symbolFont = '6';
unsigned char ft_alphaByChar[256];

namespace {

struct FontSlot {
    char name[FT_NAMELEN + 1];
    int nglyphs;
    int first;
    const unsigned char* bitmaps;
    bool alpha;
};

FontSlot fonts[FT_NFONTS];
int ft_glyphSize = 0; // bytes per glyph, fixed when position 0 is loaded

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
    if (slot.name[0] != '\0') return std::strcmp(slot.name, wanted) == 0 ? 0 : -1;
    std::memcpy(slot.name, wanted, sizeof wanted);
    slot.alpha = isAlphaName(slot.name);
    for (int c = 0; c < 256; ++c)
        if (ft_char2font(c) == ft_char2font(ch)) ft_alphaByChar[c] = slot.alpha;
    if (std::strcmp(slot.name, "SYMBOL") == 0) symbolFont = static_cast<char>(ch);
    return 0;
}

const char* ft_name(int position) {
    if (position < 0 || position >= FT_NFONTS) return "";
    return fonts[position].name;
}

const unsigned char* ft_addr(int position, int code) {
    if (position < 0 || position >= FT_NFONTS) return nullptr;
    const FontSlot& slot = fonts[position];
    if (!slot.bitmaps || code < slot.first || code - slot.first >= slot.nglyphs) return nullptr;
    return slot.bitmaps + static_cast<long>(code - slot.first) * ft_glyphSize;
}

int ft_fontHeader(const FontSink& file, FontHeaderForm form) {
    for (int position = 1; position < FT_NFONTS; ++position) {
        const FontSlot& slot = fonts[position];
        if (slot.name[0] == '\0') continue;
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
    std::memset(fonts, 0, sizeof fonts);
    std::memset(ft_alphaByChar, 0, sizeof ft_alphaByChar);
    symbolFont = '6';
}
