/*
 * Turns BIOS key pairs into single key codes and converts those codes to names, glyph codes, font
 * positions and the other letter case. Keys read for a caller pass through kb_waitch, which
 * applies kb_code and remembers whether the key was Ctrl+Break; kb_getch, kb_ready and kb_yesno
 * build on it. The conversions are lookups in constant tables, where the place of an entry carries
 * the meaning, so entries cannot be reordered or inserted freely.
 */
#include "screen/kb_keys.h"

#include <csignal>
#include <cstdio>

#include "platform/pl_keys.h"
#include "platform/pl_signals.h"
#include "screen/gr_call.h"
#include "screen/sc_build.h"

// Entry k belongs to glyph 127 + k: 0x15 is glyph 127 and 0x80 glyph 128. The closing 0 ends the
// search in position.
const unsigned char kb_xascii[45] = {
    0x15, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D,
    0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C,
    0x9D, 0xE1, 0xE6, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xAF, 0xF8, 0xA8, 0xAD, 0xFE, 0,
};

namespace {

// Paired by index with upperExtended: 0x81 and 0x9A are both first, so each is the other's
// counterpart. A new letter needs an entry at the same place in both.
const unsigned char lowerExtended[] = {0x81, 0x82, 0x84, 0x86, 0x87, 0x91, 0x94, 0x9B, 0xA4, 0};
const unsigned char upperExtended[] = {0x9A, 0x90, 0x8E, 0x8F, 0x80, 0x92, 0x99, 0x9D, 0xA5, 0};

// Names of the scan codes 15 to 132, two characters each; "  " for none.
const char scanNames[] = "ST"                         // 15
                         "@Q@W@E@R@T@Y@U@I@O@P"       // 16-25
                         "        "                   // 26-29
                         "@A@S@D@F@G@H@J@K@L"         // 30-38
                         "          "                 // 39-43
                         "@Z@X@C@V@B@N@M"             // 44-50
                         "                "           // 51-58
                         "F1F2F3F4F5F6F7F8F9F0"       // 59-68
                         "    "                       // 69-70
                         "N7N8N9  N4  N6  N1N2N3N0N." // 71-83
                         "S1S2S3S4S5S6S7S8S9S0"       // 84-93
                         "C1C2C3C4C5C6C7C8C9C0"       // 94-103
                         "A1A2A3A4A5A6A7A8A9A0"       // 104-113
                         ">*>4>6>1>3>7"               // 114-119
                         "@1@2@3@4@5@6@7@8@9@0"       // 120-129
                         "@-@=>9";                    // 130-132
constexpr int FIRST_NAMED_SCAN = 15;
constexpr int LAST_NAMED_SCAN = 132;
// Catches a lost or extra character, which would shift the names of all later scan codes; 118
// codes need 236 characters.
static_assert(sizeof scanNames - 1 == 2 * (LAST_NAMED_SCAN - FIRST_NAMED_SCAN + 1));

struct SpecialName {
    char first, second;
    uint16_t code;
};
// Codes that carry both a scan code and a character, for the most part. Both name conversions
// search this table before the general rules: 0x2308 has scan code 35, which scanNames alone would
// name "@H".
const SpecialName specialNames[] = {
    {'G', '+', 0x4E2B}, {'G', '-', 0x4A2D}, {'G', '*', 0x372A}, {'C', '[', 0x1A1B},
    {'C', 'H', 0x2308}, {'C', 'I', 0x1709}, {'C', 'J', 0x240A}, {'C', 'M', 0x320D},
    {'C', 'B', 0x007F}, {'^', 'U', 0x1615}, {'^', '@', 0x0300},
};

bool isTypingBlock(int scan) {
    return scan == 0 || (scan >= 2 && scan <= 13) || (scan >= 16 && scan <= 27) ||
           (scan >= 29 && scan <= 53);
}

bool isLetterKey(int scan) {
    return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
}

uint16_t scanName(int scan) {
    if (scan < FIRST_NAMED_SCAN || scan > LAST_NAMED_SCAN) return kb_name(' ', ' ');
    // Scan code 30 gives offset 2 * 15 = 30, where "@A" stands.
    const char* p = scanNames + 2 * (scan - FIRST_NAMED_SCAN);
    return kb_name(p[0], p[1]);
}

bool lastWasBreak = false;

// A key that can no longer come ends the program as a hang-up would.
BiosKey readBiosKey() {
    BiosKey key;
    if (!pl_readKey(key)) pl_interrupt(SIGHUP);
    return key;
}

} // namespace

uint16_t kb_code(uint8_t scan, uint8_t ch) {
    if (ch == 0) return static_cast<uint16_t>(scan * 256);
    // Tells Ctrl+letter from the key sharing its character: 8 with scan code 35 becomes 0x2308,
    // while 8 from scan code 14, outside the block, stays 8 and equals KEY_BACKSPACE_CODE.
    if (isTypingBlock(scan)) {
        switch (ch) {
        case 8:
            return 0x2308;
        case 9:
            return 0x1709;
        case 10:
            return 0x240A;
        case 13:
            return 0x320D;
        case 21:
            // Character 21 also has a glyph of its own, so it becomes the Ctrl code only when a
            // letter key produced it.
            return isLetterKey(scan) ? 0x1615 : 21;
        case 27:
            return 0x1A1B;
        default:
            return ch;
        }
    }
    // Outside the typing block these three characters get the keypad codes, so '+' there is 0x4E2B
    // but plain '+' on the typing keys.
    switch (ch) {
    case '*':
        return 0x372A;
    case '+':
        return 0x4E2B;
    case '-':
        return 0x4A2D;
    default:
        return ch;
    }
}

uint16_t kb_waitch() {
    BiosKey key = readBiosKey();
    // Set anew by each key read here, so kb_break has to be asked before the next kb_waitch.
    lastWasBreak = key == BIOS_BREAK;
    return lastWasBreak ? KEY_ESC_CODE : kb_code(key.scan, key.ch);
}

bool kb_break() {
    return lastWasBreak;
}

uint16_t kb_getch() {
    return kb_waitch();
}

int kb_alt(uint16_t key) {
    if (key < 256) return 0;
    uint16_t name = kb_fromscan(key);
    // The low byte is the name's first character. Scan code 30 without a character is named "@A"
    // and gives 'A'.
    return (name & 0xFF) == '@' ? name >> 8 : 0;
}

int kb_toxfont(int ch) {
    if (ch >= 33 && ch <= 126) return ch;
    // position counts from 1, so the first entry gives 1 + 126 = 127, and 0 remains free for "not
    // found".
    int k = position(ch, kb_xascii);
    return k ? k + 126 : 0;
}

int kb_fromxfont(int code) {
    if (code >= 33 && code <= 126) return code;
    if (code >= 127 && code <= 170) return kb_xascii[code - 127];
    return 0;
}

int kb_toupper(int ch) {
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    if (ch <= 126) return ch;
    int k = position(ch, lowerExtended);
    // 0x81 is found at 1 and gives upperExtended[0], 0x9A; a character without a pair comes back
    // unchanged.
    return k ? upperExtended[k - 1] : ch;
}

int kb_tolower(int ch) {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 'a';
    if (ch <= 126) return ch;
    int k = position(ch, upperExtended);
    return k ? lowerExtended[k - 1] : ch;
}

int position(int ch, const unsigned char* set) {
    // Stops at the terminator before comparing it, so searching for 0 gives 0.
    for (int i = 0; set[i]; ++i)
        if (set[i] == ch) return i + 1;
    return 0;
}

uint16_t kb_fromscan(uint16_t key) {
    if ((key >= 32 && key <= 255) || key == 21) return kb_name(' ', static_cast<char>(key));
    for (const SpecialName& s : specialNames)
        if (s.code == key) return kb_name(s.first, s.second);
    // Control characters become '^' and a letter: 1 is named "^A". 21 never gets here, since the
    // first line names it as a character.
    if (key < 32) return kb_name('^', static_cast<char>(key + 64));
    return scanName(key >> 8);
}

uint16_t kb_toscan(uint16_t name) {
    char first = static_cast<char>(name & 0xFF);
    char second = static_cast<char>(name >> 8);
    if (first == ' ') return static_cast<unsigned char>(second);
    // Searched before the '^' rule, so "^U" gives 0x1615 and not 21.
    for (const SpecialName& s : specialNames)
        if (s.first == first && s.second == second) return s.code;
    if (first == '^' && static_cast<unsigned char>(second) < 'a')
        return static_cast<uint16_t>(static_cast<unsigned char>(second) - 64);
    // "F1" is found at scan code 59 and gives 59 * 256. Blank names cannot match here, as a first
    // character of ' ' has already returned.
    for (int scan = FIRST_NAMED_SCAN; scan <= LAST_NAMED_SCAN; ++scan)
        if (scanName(scan) == name) return static_cast<uint16_t>(scan * 256);
    return 0;
}

int kb_fontkey(uint16_t key) {
    int scan = key >> 8;
    if ((key & 0xFF) != 0) return 0;
    // Scan code 59 gives 1 and 68 gives 10; below, 84 gives 11 and 93 gives 20.
    if (scan >= 59 && scan <= 68) return scan - 58;
    if (scan >= 84 && scan <= 93) return scan - 84 + 11;
    return 0;
}

void kb_flush() {
    BiosKey key;
    // Reads directly and not through kb_waitch, so discarded keys leave kb_break's answer alone,
    // and a failed read just ends the loop.
    while (pl_keyWaiting() && pl_readKey(key)) {
    }
}

int kb_yesno() {
    for (;;) {
        int key = kb_waitch();
        // Enter and Esc are replaced before the comparison. Ctrl+Break arrives as Esc and so
        // answers no.
        if (key == KEY_ENTER_CODE) key = YesChar;
        if (key == KEY_ESC_CODE) key = NoChar;
        if (key < 256) key = kb_toupper(key);
        if (key == YesChar || key == NoChar) {
            std::putchar(key);
            // The echo has no newline, so it is flushed to appear at once.
            std::fflush(stdout);
            return key == YesChar;
        }
        beep();
    }
}

uint16_t kb_ready() {
    // Checking for a waiting key first keeps kb_waitch from blocking.
    if (!sc_build().readyReads || !pl_keyWaiting()) return 0;
    return kb_waitch();
}

int kb_shift() {
    return pl_shiftFlags();
}
