/*
 * Turns calls in either convention into the virtual operations of a driver, and keeps the list
 * from which the driver for a loaded image is picked. Both decoders first offer the function
 * number to callMode, which handles 1 to 3; the other functions have their arguments converted to
 * half-lines and columns from 0, and unknown numbers are ignored. dv_serving searches the list
 * filled by dv_register, which holds plain pointers and owns nothing.
 */
#include "screen/dv_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<DisplayDriver*> drivers;

DisplayDriver* named(std::string_view name) {
    for (DisplayDriver* d : drivers)
        if (name == d->name()) return d;
    return nullptr;
}

int16_t signedWord(uint16_t w) {
    return static_cast<int16_t>(w);
}

// Driver rows are half a half-line: half-line h covers driver rows 2h - 2
// and 2h - 1. A glyph's row and a band's or rectangle's last row come as
// the second of these, a first row as the first.
int halfLineOfLastRow(uint16_t w) {
    return (signedWord(w) + 1) / 2;
}
int halfLineOfFirstRow(uint16_t w) {
    return signedWord(w) / 2 + 1;
}

} // namespace

// Functions 1 to 3 take no arguments in either convention.
bool DisplayDriver::callMode(int function) {
    switch (function) {
    case 1:
        finish();
        return true;
    case 2:
        textMode();
        return true;
    case 3:
        graphicsMode();
        return true;
    }
    return false;
}

void DisplayDriver::callRegisters(const DriverRegs& r) {
    auto high = [](uint16_t w) { return w >> 8; };
    auto low = [](uint16_t w) { return w & 0xFF; };
    if (callMode(high(r.ax))) return;
    switch (high(r.ax)) {
    case 0:
        start(0, 7, 0);
        break;
    case 5:
    case 6:
        // Rows come in half-lines already here, but columns count from 1, hence the - 1.
        glyph(high(r.ax) == 5 ? GlyphOp::Or : GlyphOp::Xor, signedWord(r.bx), signedWord(r.di) - 1,
              pl_near({r.ds, r.si}), signedWord(r.dx), signedWord(r.cx));
        break;
    case 7:
        erase(high(r.bx), high(r.cx) - 1, low(r.bx), low(r.cx) - 1);
        break;
    case 8:
        move(high(r.bx), high(r.cx) - 1, low(r.bx), low(r.cx) - 1, static_cast<int8_t>(high(r.dx)),
             static_cast<int8_t>(low(r.dx)));
        break;
    }
}

void DisplayDriver::callStack(const uint16_t* w, size_t count) {
    if (count == 0) return;
    // Words the caller did not supply read as 0, so a short call stays within the array.
    auto arg = [&](size_t i) -> uint16_t { return i < count ? w[i] : 0; };
    if (callMode(w[0])) return;
    switch (w[0]) {
    case 0:
        start(arg(1), arg(2), arg(3));
        break;
    case 5:
    case 6:
        glyph(w[0] == 5 ? GlyphOp::Or : GlyphOp::Xor, halfLineOfLastRow(arg(3)), signedWord(arg(4)),
              pl_near({arg(2), arg(1)}), halfLineOfFirstRow(arg(5)), halfLineOfLastRow(arg(6)));
        break;
    case 7:
        erase(halfLineOfFirstRow(arg(1)), signedWord(arg(2)), halfLineOfLastRow(arg(3)),
              signedWord(arg(4)));
        break;
    case 8:
        // The row shift is a distance, not a position, so it is halved without an offset: 4 driver
        // rows are 2 half-lines.
        move(halfLineOfFirstRow(arg(1)), signedWord(arg(2)), halfLineOfLastRow(arg(3)),
             signedWord(arg(4)), signedWord(arg(5)) / 2, signedWord(arg(6)));
        break;
    }
}

void dv_register(DisplayDriver& driver) {
    if (std::find(drivers.begin(), drivers.end(), &driver) == drivers.end())
        drivers.push_back(&driver);
}

void dv_unregister(DisplayDriver& driver) {
    drivers.erase(std::remove(drivers.begin(), drivers.end(), &driver), drivers.end());
}

DisplayDriver* dv_serving(const unsigned char* image, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(image), image ? size : 0);
    if (text.substr(0, DV_SIGNATURE.size()) == DV_SIGNATURE) {
        text.remove_prefix(DV_SIGNATURE.size());
        // The length 3 is spelled out because the set itself contains a zero byte, which would end
        // a plain C string.
        text = text.substr(0, text.find_first_of(std::string_view("\n\r\0", 3)));
        size_t blank = text.find(' ');
        if (DisplayDriver* d = named(text.substr(0, blank))) {
            d->configure(blank == std::string_view::npos ? "" : text.substr(blank + 1));
            return d;
        }
    }
    return named("TERMINAL");
}
