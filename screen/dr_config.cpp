/*
 * Reads the screen configuration into the global settings, then loads the driver image it names
 * and hands it to the call layer. dr_startup runs the whole sequence inside the system directory:
 * dr_config parses into a ScreenConfig and ends in dr_load, and two fonts follow. A failure stops
 * the sequence where it occurs, and settings already stored stay in place.
 */
#include "screen/dr_config.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pl_farmem.h"
#include "platform/pl_files.h"
#include "screen/dr_sysdir.h"
#include "screen/fi_names.h"
#include "screen/ft_fonts.h"
#include "screen/gr_call.h"
#include "screen/sc_build.h"

std::string sextname;
int16_t sc_hsize = 0;
int16_t sc_vsize = 0;
uint16_t sc_gm = 0;
uint16_t sc_co1 = 0;
uint16_t sc_co2 = 7;

namespace {

constexpr const char* CONFIG_FILE = "CONFIG.SCR";
constexpr int IMAGE_ALIGN = 16;

// Kept apart from imageAt because free needs the address calloc gave, while the image starts at
// the first 16-byte boundary in the block.
unsigned char* imageBlock = nullptr; // the block the image lies in
const unsigned char* imageAt = nullptr;
size_t imageLength = 0;

// A reader of the configuration text with scanf's conversions, except
// that a conversion that fails consumes nothing.
class ConfigReader {
  public:
    explicit ConfigReader(std::string_view text) : text_(text) {}

    // "%Ns": up to `width` non-blank characters; false at the end.
    bool word(size_t width, std::string& out) {
        skipBlanks();
        size_t start = pos_;
        while (pos_ < text_.size() && pos_ - start < width && !isBlank(text_[pos_]))
            ++pos_;
        if (pos_ == start) return false;
        out.assign(text_.substr(start, pos_ - start));
        return true;
    }

    // "%d", "%x", "%o": a number kept to 16 bits.
    bool number(int base, uint16_t& out) {
        // Works on a copy of the position and stores it back only on success. In "GH GV 350" the
        // number after GH fails, so GV is still there to be read as a key.
        skipBlanks();
        size_t p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) negative = text_[p++] == '-';
        // The prefix is dropped only when a hexadecimal digit follows it. "0xg" therefore gives 0
        // and leaves "xg" unread.
        if (base == 16 && p + 1 < text_.size() && text_[p] == '0' &&
            (text_[p + 1] == 'x' || text_[p + 1] == 'X') && digit(text_, p + 2, 16) >= 0)
            p += 2;
        if (digit(text_, p, base) < 0) return false;
        // Each step wraps at 65536, so 70000 ends as 4464. A minus sign is applied afterwards in
        // the same width: -1 is stored as 0xFFFF and becomes -1 again in a signed setting.
        uint16_t value = 0;
        for (int d; (d = digit(text_, p, base)) >= 0; ++p)
            value = static_cast<uint16_t>(value * base + d);
        out = negative ? static_cast<uint16_t>(-value) : value;
        pos_ = p;
        return true;
    }

  private:
    static bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)); }
    static int digit(std::string_view s, size_t p, int base) {
        if (p >= s.size()) return -1;
        char c = s[p];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        // A digit too large for the base ends the number just as a letter does: 9 gives -1 in base
        // 8.
        return d < base ? d : -1;
    }
    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

void dr_parseConfig(std::string_view text, bool modeKeys, ScreenConfig& config) {
    ConfigReader in(text);
    std::string key;
    // A key needs no blank after it, since the read stops at two characters: "GH640" is GH
    // followed by 640. Unknown keys are skipped without their values, which are then read as keys
    // themselves.
    while (in.word(2, key)) {
        uint16_t value;
        if (key == "GR") {
            in.word(8, config.driver);
        } else if (key == "GX") {
            in.word(4, config.sextname);
        } else if (key == "GH") {
            if (in.number(10, value)) config.hsize = static_cast<int16_t>(value);
        } else if (key == "GV") {
            if (in.number(10, value)) config.vsize = static_cast<int16_t>(value);
        } else if (key == "GM" && modeKeys) {
            if (in.number(16, value)) config.gm = value;
        } else if (key == "CO" && modeKeys) {
            if (in.number(8, value)) {
                config.co1 = value;
                if (in.number(8, value)) config.co2 = value;
            }
        }
    }
}

int dr_config(ScreenFailure& failure) {
    std::string text;
    if (pl_readFile(fi_resolve(CONFIG_FILE), text) != 0) {
        std::string name = CONFIG_FILE;
        return sc_fail(failure, "dr_config", ScreenFault::OpenError, &name);
    }
    // Starting from the current settings lets a key missing from the file keep its earlier value.
    // The driver name starts empty instead, so a file without GR makes dr_load fail on ".DRV".
    ScreenConfig config;
    config.sextname = sextname;
    config.hsize = sc_hsize;
    config.vsize = sc_vsize;
    config.gm = sc_gm;
    config.co1 = sc_co1;
    config.co2 = sc_co2;
    dr_parseConfig(text, sc_build().modeKeys, config);
    sextname = config.sextname;
    sc_hsize = config.hsize;
    sc_vsize = config.vsize;
    sc_gm = config.gm;
    sc_co1 = config.co1;
    sc_co2 = config.co2;
    return dr_load(config.driver, failure);
}

int dr_load(const std::string& name, ScreenFailure& failure) {
    std::string fileName = makefnam(".DRV", name);
    std::string bytes;
    if (pl_readFile(fi_resolve(fileName), bytes) != 0)
        return sc_fail(failure, "dr_config", ScreenFault::OpenError, &fileName);
    size_t size = bytes.size();
    // Kept until the program ends: the driver stays loaded.
    unsigned char* block = static_cast<unsigned char*>(std::calloc(size + IMAGE_ALIGN, 1));
    if (!block) return sc_fail(failure, "dr_load", ScreenFault::MemoryError);
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // Moves up to the next multiple of 16, at most 15 bytes, which the extra IMAGE_ALIGN bytes
    // cover. An address ending in hexadecimal 8 moves by 8; one already on the boundary moves by
    // 16 % 16 = 0.
    unsigned char* image = block + (IMAGE_ALIGN - address % IMAGE_ALIGN) % IMAGE_ALIGN;
    std::memcpy(image, bytes.data(), size);
    // An empty driver file still registers one byte, which lies in the spare part of the block.
    FarPtr entry = pl_farRegister(image, size > 0 ? size : 1);
    if (entry.isNull()) {
        std::free(block);
        return sc_fail(failure, "dr_load", ScreenFault::MemoryError);
    }
    // A program loads one driver; a later load (tests) replaces it.
    if (imageBlock) {
        // The old image goes only after the new one is registered, so a failed load leaves the
        // earlier driver in place. Its far registration is released before its memory.
        pl_farRelease(imageAt);
        std::free(imageBlock);
    }
    imageBlock = block;
    imageAt = image;
    imageLength = size;
    gr_setImage(image, size);
    gr_init(entry);
    sc_driver = entry;
    return 0;
}

// The view points into the loaded block, so it is valid only until the next successful dr_load.
std::string_view dr_image() {
    return imageAt ? std::string_view(reinterpret_cast<const char*>(imageAt), imageLength)
                   : std::string_view();
}

int dr_startup(ScreenFailure& failure) {
    dr_sysdir(1);
    if (dr_config(failure) != 0) return -1;
    if (ft_readGlyphs("SYSTEM", ' ', failure) != 0) return -1;
    if (ft_readGlyphs("STANDARD", STANDARD, failure) != 0) return -1;
    dr_sysdir(0);
    return 0;
}

// Resets only the settings; a loaded driver image stays. Without this, values from one dr_config
// would carry over into the next.
void dr_resetConfig() {
    sextname.clear();
    sc_hsize = sc_vsize = 0;
    sc_gm = sc_co1 = 0;
    sc_co2 = 7;
}
