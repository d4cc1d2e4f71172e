// Keys from the terminal as a PC keyboard would give them: the pair of
// scan code and character. A pure function of what the terminal sent, so
// that it is tested without one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pl_keys.h"

// One input as the terminal library reads it: a character (Unicode) or,
// when `isKey` is set, one of the library's key codes.
struct TermInput {
    bool isKey = false;
    uint32_t code = 0;
};

// Decodes the first key of the inputs that arrived together (an Esc
// followed at once by a character is Alt with that character). Returns the
// number of inputs it took (at least 1 when `count` is not 0) and sets
// `valid` when they make a key a PC keyboard has.
size_t dv_decodeKey(const TermInput* inputs, size_t count, BiosKey& key, bool& valid);
