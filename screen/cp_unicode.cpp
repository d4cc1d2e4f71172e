/*
 * Converts between PC character codes and Unicode through one pair of tables, built from iconv at
 * the first lookup and constant afterwards. The array serves the forward direction, with 0 for a
 * code that has no character. The reverse map is filled from the finished array, so a character
 * found there converts back to itself.
 */
#include "screen/cp_unicode.h"

#include <iconv.h>

#include <array>
#include <unordered_map>

namespace {

constexpr unsigned char SECTION_SIGN_PC = 0x15;
constexpr char32_t SECTION_SIGN = U'\u00A7';

struct Tables {
    std::array<char32_t, 256> toUnicode{};
    std::unordered_map<char32_t, unsigned char> fromUnicode;

    Tables() {
        iconv_t cd = iconv_open("UTF-32LE", "CP437");
        for (int pc = 32; pc < 256 && cd != reinterpret_cast<iconv_t>(-1); ++pc) {
            char in = static_cast<char>(pc);
            unsigned char out[4] = {};
            char* inp = &in;
            char* outp = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            // Resets the conversion state, so that a code that failed leaves nothing behind for
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) continue;
            toUnicode[pc] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                                  static_cast<char32_t>(out[3]) << 24);
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        if (!toUnicode['A']) // no conversion on this system: ASCII at least
            for (int pc = 32; pc < 127; ++pc)
                toUnicode[pc] = static_cast<char32_t>(pc);
        // Must precede the loop below, or U+00A7 would not map back to 0x15.
        toUnicode[SECTION_SIGN_PC] = SECTION_SIGN;
        for (int pc = 0; pc < 256; ++pc)
            if (toUnicode[pc]) fromUnicode.emplace(toUnicode[pc], static_cast<unsigned char>(pc));
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

} // namespace

char32_t cp_toUnicode(unsigned char pc) {
    return tables().toUnicode[pc];
}

int cp_fromUnicode(char32_t c) {
    const auto& map = tables().fromUnicode;
    auto it = map.find(c);
    return it == map.end() ? -1 : it->second;
}
