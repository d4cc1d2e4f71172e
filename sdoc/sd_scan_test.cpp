#include "sdoc/sd_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sdoc/sd_read.h"
#include "sdoc/sd_stream.h"
#include "sdoc/sd_test_roundtrip.h"
#include "sdoc/sd_tree.h"
#include "sdoc/sd_write.h"

namespace {

// Paragraphs made of the pieces a book's are made of, some as the writer
// writes them and some not: heads with and without line ends, font changes
// (written, with leading zeros, out of a byte's range), escapes, E groups,
// shifts, page ends, retained groups, tabs and line feeds, a box or a note
// now and then.
std::string randomBody(std::mt19937& random) {
    const auto pick = [&](size_t n) {
        return std::uniform_int_distribution<size_t>(0, n - 1)(random);
    };
    static const char* const heads[] = {"", "(ALIGN L)", "(CSIZE NORMAL)(LFT 0 in)", "(X (y) z)",
                                        "(ALIGN  L)"};
    static const char* const pieces[] = {"word ",
                                         "Word",
                                         "(F 2)",
                                         "(F 1)",
                                         "(F 02)",
                                         "(F 300)",
                                         "(F  3)",
                                         "\\(",
                                         "\\)",
                                         "\\\\",
                                         "\\H",
                                         "(E L)\n",
                                         "(E S)",
                                         "(E H)",
                                         "(S 5)",
                                         "(S -3)",
                                         "(P 12)",
                                         "(XREF a b)",
                                         "\t",
                                         "\n",
                                         "  ",
                                         "x",
                                         "(Q )",
                                         "(MCELL 0 2)",
                                         "(N (BLOCK (NPARS 1)\n(PAR \n(T n))\n)\n)",
                                         "(BOX (DIM 1 1)\n(CINFO 2 1 L)\n(T c))",
                                         "\xe4",
                                         "(T inner)"};
    std::string body = heads[pick(std::size(heads))];
    body += pick(4) ? "\n(T " : "(T ";
    for (size_t n = pick(12); n > 0; --n)
        body += pieces[pick(std::size(pieces))];
    body += pick(8) ? "))\n" : ") (TAIL 1))\n";
    return body;
}

} // namespace

// Whatever sd_scanPar says a paragraph's writer would give back as it
// stands, the tree reader and writer give: the whole paragraph when it is
// plain, the bytes before the rest when it stopped (the rest read and
// written as a run's rest). A scan of bytes cut short is never plain.
TEST(SdScan, WhatTheScanCallsTheSameTheWriterWrites) {
    std::mt19937 random(7);
    int plainSame = 0, stoppedSame = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const std::string body = randomBody(random);
        const int watch = trial % 3 == 0 ? -1 : '2';
        const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
        SdParScan scan;
        sd_scanPar(bytes, bytes + body.size(), watch, scan);
        const std::string whole = "(PAR " + body;
        if (scan.plain && scan.same && !scan.stopped) {
            ++plainSame;
            ASSERT_EQ(sd_test::rewritten(sd_test::Level::PAR, whole),
                      "(PAR " + body.substr(0, scan.end) + "\n")
                << body;
        } else if (scan.plain && scan.same && scan.stopped && scan.restIsRun) {
            ++stoppedSame;
            // The copy, then the rest as the numberer writes it.
            SdStringInput in(std::string_view(body).substr(scan.restAt));
            BufRef rest;
            sd_readRunRest(rest, in, scan.readFont);
            SdStringOutput out;
            ASSERT_TRUE(sd_writeRunRest(rest, out, scan.writeFont));
            const std::string written = sd_test::rewritten(sd_test::Level::PAR, whole);
            const std::string copied = "(PAR " + body.substr(0, scan.copyEnd);
            ASSERT_EQ(copied + out.text() + ")\n", written) << body;
        }
        // Cut anywhere before its close, the paragraph is not plain.
        if (scan.plain && scan.end > 1) {
            SdParScan part;
            const size_t cutAt = 1 + random() % (scan.end - 1);
            sd_scanPar(bytes, bytes + cutAt, watch, part);
            ASSERT_FALSE(part.plain) << body.substr(0, cutAt);
        }
    }
    EXPECT_GT(plainSame, 1000);
    EXPECT_GT(stoppedSame, 100);
}
