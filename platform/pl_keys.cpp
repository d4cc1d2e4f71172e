/*
 * Hands key requests to the one installed source, finds scan codes for characters, and counts
 * bells. With no source installed, reads fail, nothing waits and the shift flags are 0.
 */
#include "platform/pl_keys.h"

#include <cstring>

namespace {

KeySource* source = nullptr;

// Scan codes of the main typing block, row by row: each string lists the
// characters of consecutive keys, unshifted and shifted.
struct KeyRow {
    uint8_t firstScan;
    const char* plain;
    const char* shifted;
};

const KeyRow keyRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

} // namespace

void pl_setKeySource(KeySource* s) {
    source = s;
}

KeySource* pl_keySource() {
    return source;
}

bool pl_readKey(BiosKey& key) {
    return source && source->read(key);
}

bool pl_keyWaiting() {
    return source && source->waiting();
}

uint8_t pl_shiftFlags() {
    return source ? source->shiftFlags() : 0;
}

uint8_t pl_scanOfChar(unsigned char ch) {
    switch (ch) {
    case ' ':
        return 57;
    case '\r':
    case '\n':
        return 28;
    case 27:
        return 1;
    case '\b':
    case 127:
        return 14;
    case '\t':
        return 15;
    }
    // A key's scan code is its row's first code plus its place in the string: "D" is at 2 in the
    // row from 30, so 32.
    for (const KeyRow& row : keyRows) {
        for (const char* set : {row.plain, row.shifted}) {
            // strchr would find a 0 at the string's end, so 0 is kept out.
            const char* at = ch ? std::strchr(set, ch) : nullptr;
            if (at) return static_cast<uint8_t>(row.firstScan + (at - set));
        }
    }
    // Control characters take their letter's key: 3 becomes "c", scan 46. Codes 8, 9, 10 and 13
    // were answered above.
    if (ch >= 1 && ch <= 26) return pl_scanOfChar(static_cast<unsigned char>('a' + ch - 1));
    return 0;
}

void ScriptedKeys::type(std::string_view text) {
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // The byte itself is kept: "\n" gives scan 28 with character 10, not 13.
        add({pl_scanOfChar(u), u});
    }
}

bool ScriptedKeys::read(BiosKey& key) {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

namespace {
void (*sounder)() = nullptr;
long bells = 0;
} // namespace

void pl_setSounder(void (*s)()) {
    sounder = s;
}

void pl_bell() {
    ++bells;
    if (sounder) sounder();
}

long pl_bellCount() {
    return bells;
}
