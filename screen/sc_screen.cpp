/*
 * Turns the screen primitives into calls of the display driver, in the form the current build
 * description selects. The register form packs arguments with bytePair and goes through gr_go; the
 * stack form passes a list of 16-bit words through sc_call. The choice is looked up on every call,
 * so sc_setBuild takes effect with the next primitive.
 */
#include "screen/sc_screen.h"

#include <cstdint>

#include "screen/dr_config.h"
#include "screen/ft_fonts.h"
#include "screen/gr_call.h"
#include "screen/sc_build.h"

namespace {

const ScreenBuild stackBuild = {DriverCall::Stack, 5, false, true, true};
const ScreenBuild* current = &stackBuild;

bool registers() {
    return current->driverCall == DriverCall::Registers;
}

// Negative distances wrap to 16 bits: -4 becomes 0xFFFC.
uint16_t word(int value) {
    return static_cast<uint16_t>(value);
}

// Register form of a rectangle: rows in BH and BL, columns from 1 in CH
// and CL, all 8-bit.
uint16_t bytePair(int high, int low) {
    return static_cast<uint16_t>((high & 0xFF) << 8 | (low & 0xFF));
}

void glyph(int function, int row, int col, int font, int code, int top, int bot) {
    const unsigned char* bitmap = ft_addr(font, code);
    FarPtr at = pl_far(bitmap);
    if (registers()) {
        // Without a bitmap the register form makes no call, while the stack form passes the null
        // address on.
        if (!bitmap) return;
        gr_go(function, word(row), word(bot), word(top), at.off, word(col + 1), at.seg);
    } else {
        // Half-line r covers doubled rows 2r - 2 and 2r - 1, so a band from 8 to 22 becomes 14 to
        // 43.
        sc_call({word(function), at.off, at.seg, word(2 * row - 1), word(col), word(2 * top - 2),
                 word(2 * bot - 1)});
    }
}

} // namespace

const ScreenBuild& sc_build() {
    return *current;
}

// Keeps only the address, so the description must live for as long as it is in force.
void sc_setBuild(const ScreenBuild& description) {
    current = &description;
}

void sc_init() {
    if (registers())
        gr_go(0);
    else
        sc_call({0, sc_co1, sc_co2, sc_gm});
}

void sc_term() {
    if (registers())
        gr_go(1);
    else if (!sc_driver.isNull())
        sc_call({1});
}

void sc_text() {
    if (registers())
        gr_go(2);
    else
        sc_call({2});
}

void sc_graph() {
    if (registers())
        gr_go(3);
    else
        sc_call({3});
}

void sc_or(int row, int col, int font, int code, int top, int bot) {
    glyph(5, row, col, font, code, top, bot);
}

void sc_xor(int row, int col, int font, int code, int top, int bot) {
    glyph(6, row, col, font, code, top, bot);
}

void sc_erase(int r1, int c1, int r2, int c2) {
    if (registers()) {
        // Passed on even when the rectangle is empty; only the stack form filters those out.
        gr_go(7, bytePair(r1, r2), bytePair(c1 + 1, c2 + 1));
    } else if (r1 <= r2 && c1 <= c2) {
        sc_call({7, word(2 * r1 - 2), word(c1), word(2 * r2 - 1), word(c2)});
    }
}

void sc_move(int r1, int c1, int r2, int c2, int dr, int dc) {
    if (registers()) {
        gr_go(8, bytePair(r1, r2), bytePair(c1 + 1, c2 + 1), bytePair(dr, dc));
    } else if (r1 <= r2 && c1 <= c2) {
        // The row distance is doubled like the rows, but columns keep their unit.
        sc_call(
            {8, word(2 * r1 - 2), word(c1), word(2 * r2 - 1), word(c2), word(2 * dr), word(dc)});
    }
}
