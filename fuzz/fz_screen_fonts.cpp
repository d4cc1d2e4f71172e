// links: screen platform
// seeds: sys/*.SFN
// seed-prefix: 02
//
// Screen font files, as the screen loads them: the file's bytes as the font
// at position 0 (which fixes the glyph geometry) and again at the position
// the first byte picks. Whatever the header says, every glyph a position
// then offers lies whole inside its font's memory and is found again at
// its own position and code.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/dr_config.h"
#include "screen/ft_fonts.h"

namespace {

volatile unsigned char sink;

void checkGlyphs(int position) {
    for (int code = 0; code < 256; ++code) {
        const unsigned char* glyph = ft_addr(position, code);
        if (!glyph) continue;
        for (int i = 0; i < ft_glyphSize; ++i)
            sink = sink ^ glyph[i];
        int p = -1, c = -1;
        if (!ft_glyphOf(glyph, p, c) || p != position || c != code) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    sc_hsize = 640;
    sc_vsize = 350;
    ft_reset();
    const int ch = ft_font2char(1 + data[0] % 20);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    ScreenFailure failure;
    ft_read("SYSTEM", 0);
    if (ft_takeGlyphs(0, bytes, "SYSTEM.SFN", failure) == 0) {
        if (ft_glyphSize <= 0 || ft_glyphWidth <= 0 || ft_glyphHeight <= 0) std::abort();
        ft_read("FUZZED", ch);
        if (ft_takeGlyphs(ch, bytes, "FUZZED.SFN", failure) == 0) checkGlyphs(ft_char2font(ch));
        checkGlyphs(0);
    } else if (failure.where == nullptr || failure.fault == ScreenFault::None) {
        std::abort();
    }
    ft_reset();
    return 0;
}
