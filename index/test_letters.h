// A check for the scanners' tests: rd_cutLetters against the byte loops.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "index/ha_table.h"
#include "index/rd_scan.h"
#include "screen/dr_collate.h"

namespace vorlex {

// The quick token cut sixteen bytes at a time from bytes of quick steps
// `steps`, against the byte loops that cut it otherwise, over runs of
// letters (either case, high bytes, roman numerals) of every length around
// sixteen, ended by any kind of byte.
inline void expectLettersAsByteByByte(const unsigned char* steps) {
    ASSERT_TRUE(rd_lowerFoldsAscii());
    // What rd_cutLetters takes for granted of every letter, and of nothing
    // else it counts as one: copied plain, with the word bits of a letter.
    for (int c = 0; c < 256; ++c) {
        const bool letter = c >= 127 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter) continue;
        ASSERT_EQ(steps[c] & QS_MASK, QS_PLAIN) << c;
        ASSERT_EQ(steps[c] >> QS_SHIFT, rd_tables.wordBits[c]) << c;
    }
    std::mt19937 random(5);
    const auto pick = [&](size_t n) {
        return std::uniform_int_distribution<size_t>(0, n - 1)(random);
    };
    const std::string letters = "abcdivxIVXzZAQ\x7f\x80\xc4\xff";
    const std::string enders = " \t\n\x0c.,;:~()\\\x01-0'_/,,";
    int cut = 0, nexts = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::string bytes;
        for (size_t n = pick(19); n > 0; --n)
            bytes += letters[pick(letters.size())];
        while (bytes.size() < 40)
            bytes += pick(3) ? enders[pick(enders.size())] : letters[pick(letters.size())];
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        // The bytes may end among the sixteen read, before a byte that is
        // no letter.
        size_t n = pick(4) ? bytes.size() : pick(bytes.size());
        if (n < 16 && letters.find(bytes[n]) != std::string::npos) n = bytes.size();
        const unsigned char* end = p + n;
        char fast[RD_BUFLEN];
        int length = -1, hash = -2;
        unsigned char bits = 0xEE;
        const unsigned char* next = p;
        const unsigned char* q = rd_cutLetters(p, end, steps, fast, length, bits, hash, next);
        if (!q) {
            ASSERT_EQ(length, -1);
            continue;
        }
        ++cut;
        // Where the next token starts, when the cut says it.
        if (next) {
            ASSERT_EQ(next, rd_skipQuickSeparators(q, end, steps)) << bytes;
            ++nexts;
        }
        // What cutQuick makes of the same bytes.
        char slow[RD_BUFLEN];
        char* out = slow;
        unsigned char b = 0;
        uint32_t h = 0;
        const unsigned char* at = rd_copyPlain(p, end, steps, out, b, h);
        *out = '\0';
        ASSERT_TRUE(rd_quickTokenEnds(at, end, end, steps)) << bytes;
        ASSERT_EQ(q, at) << bytes;
        ASSERT_EQ(length, out - slow) << bytes;
        ASSERT_STREQ(fast, slow) << bytes;
        ASSERT_EQ(bits, b >> QS_SHIFT) << bytes;
        ASSERT_EQ(hash, rd_copiedHash(h, slow, length)) << bytes;
        ASSERT_EQ(hash, cd_hash(slow)) << bytes;
    }
    EXPECT_GT(cut, 5000);
    EXPECT_GT(nexts, 1000);
    // A sort order that folds a letter otherwise leaves the hash to the
    // byte loops.
    dr_lower[static_cast<unsigned char>('\xc4')] = 'a';
    EXPECT_FALSE(rd_lowerFoldsAscii());
    dr_sortBuiltin();
    dr_lower[static_cast<unsigned char>('Q')] = 'Q';
    EXPECT_FALSE(rd_lowerFoldsAscii());
    dr_sortBuiltin();
}

} // namespace vorlex
