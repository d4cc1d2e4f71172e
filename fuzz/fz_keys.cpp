// links: drivers screen platform
// seeds: fuzz/seeds/keys/*
//
// The terminal's key decoding: the bytes are a sequence of inputs as the
// terminal library reads them (a character or a key code each), decoded
// key by key as the terminal driver decodes them. Each decoding takes one
// input, or two for Alt with a character, and gives the same key however
// much input follows it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "drivers/dv_keys.h"

namespace {

// One input from the bytes at `p`: the low two bits of the first byte say
// what follows (an ASCII character, a Unicode character, a key code of
// the library's range, any 32-bit key code).
size_t takeInput(const uint8_t* p, size_t left, TermInput& in) {
    auto byte = [&](size_t i) -> uint32_t { return i < left ? p[i] : 0; };
    switch (p[0] & 3) {
    case 0:
        in = {false, byte(1) & 0x7f};
        return 2;
    case 1:
        in = {false, (byte(1) | byte(2) << 8 | byte(3) << 16) & 0x1fffff};
        return 4;
    case 2:
        in = {true, 0400 + (byte(1) | (byte(2) & 1) << 8)};
        return 3;
    default:
        in = {true, byte(1) | byte(2) << 8 | byte(3) << 16 | byte(4) << 24};
        return 5;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TermInput> inputs;
    for (size_t at = 0; at < size;) {
        TermInput in;
        at += takeInput(data + at, size - at, in);
        inputs.push_back(in);
    }
    for (size_t at = 0; at < inputs.size();) {
        BiosKey key{}, alone{};
        bool valid = false, validAlone = false;
        size_t used = dv_decodeKey(inputs.data() + at, inputs.size() - at, key, valid);
        if (used < 1 || used > 2 || used > inputs.size() - at) std::abort();
        if (dv_decodeKey(inputs.data() + at, used, alone, validAlone) != used ||
            validAlone != valid || (valid && (alone.scan != key.scan || alone.ch != key.ch)))
            std::abort();
        if (used == 2 && (!valid || inputs[at].isKey || inputs[at].code != 27)) std::abort();
        at += used;
    }
    BiosKey none{};
    bool valid = true;
    if (dv_decodeKey(inputs.data(), 0, none, valid) != 0 || valid) std::abort();
    return 0;
}
