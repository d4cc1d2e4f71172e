#include "index/rd_direct_structured.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "index/cd_build.h"
#include "index/ha_table.h"
#include "index/rd_batch.h"
#include "index/rd_structured.h"
#include "index/test_batches.h"
#include "index/test_letters.h"
#include "index/wd_entry.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

namespace {

// Random paragraph contents (what follows "(PAR "): prose in several
// fonts, tied phrases, page ends, every kind of group and escape a run can
// hold, boxes and notes, and the groups and bytes only a damaged file has.
class ParagraphMaker {
  public:
    explicit ParagraphMaker(unsigned seed) : random_(seed) {}

    std::string paragraph() {
        std::string p;
        if (pick(2)) p += "(CSIZE NORMAL)(LFT 0 in)(ALIGN T)\n";
        if (pick(8) == 0) p += piece(1);
        const char* const opens[] = {"(T ", "(T ", "(T ", "(T\n", "(T(F 3)", "(T"};
        p += opens[pick(std::size(opens))] + text(0) + ")";
        if (pick(6) == 0) p += pick(2) ? "(T second run)" : "tail \\) text";
        return p + ")";
    }
    // The paragraph, damaged in one of the ways a broken file is.
    std::string damaged(std::string p) {
        switch (pick(4)) {
        case 0: // cut off
            return p.substr(0, pick(p.size() + 1));
        case 1: // a byte changed
            if (!p.empty()) p[pick(p.size())] = static_cast<char>(pick(256));
            return p;
        case 2: // a parenthesis lost
            if (size_t at = p.find_last_of("()"); at != std::string::npos) p.erase(at, 1);
            return p;
        default: // a stray group opened
            return p.insert(pick(p.size() + 1), "(");
        }
    }

  private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    std::string word() {
        static const char* const words[] = {"alpha", "Beta", "x", "iv", "12", "co-op",
                                            "linear", "of",   "A,", "vector.", "well-known"};
        return words[pick(std::size(words))];
    }
    std::string piece(int depth) {
        switch (pick(depth < 3 ? 30 : 24)) {
        case 0:
            return "(F " + std::to_string(static_cast<int>(pick(8))) + ")";
        case 1:
            return "(F 6)~(F 1)";
        case 2:
            return std::string("(E ") + "SHLT)(\\"[pick(7)] + ")" + (pick(2) ? "\n" : "");
        case 3:
            return "(S " + std::to_string(pick(5)) + ")";
        case 4:
            return std::string("(MCELL ") + "a(\\)"[pick(4)] + " 3)";
        case 5:
            return std::string("\\") + "chH()\\ \x01\tq"[pick(11)];
        case 6:
            return std::string(1, "\x01\x05\t\n\x0b\x0c\r"[pick(7)]);
        case 7:
            return pick(2) ? "(X 1 (Y 2))" : "(X(Y z) w)";
        case 8:
            return "(F " + std::string(pick(2) ? "-" : "+") + std::to_string(pick(300)) + " junk)";
        case 9:
            return "(F)";
        case 10:
            return "(" + std::string(35, 'L') + (pick(2) ? " " : "(") + "x)";
        case 11:
            return "(T nested text)";
        case 12:
            return ", ";
        case 13:
            return pick(3) ? "~" : pick(2) ? "(F 6)a,~b(F 1) " : "c,(F 6)~";
        case 24:
        case 25:
        case 26: {
            std::string box = "(BOX (DIM " + std::to_string(pick(3)) + " " +
                              std::to_string(pick(3)) + ")";
            for (size_t c = pick(3); c > 0; --c)
                box += "(T " + text(depth + 1) + ")";
            return box + ")";
        }
        case 27:
        case 28:
        case 29:
            return "(N (BLOCK (NPARS 1)\n(PAR (T " + text(depth + 1) + ")))" +
                   (pick(4) == 0 ? "(X (E \\) q))" : "") + ")";
        default:
            return word() + " ";
        }
    }
    std::string text(int depth) {
        std::string t;
        for (size_t n = pick(16); n > 0; --n)
            t += piece(depth);
        return t;
    }

    std::mt19937 random_;
};

class DirectReading : public ::testing::Test {
  protected:
    void SetUp() override {
        setBuild(vorlexBuild);
        dr_sortBuiltin();
        ft_reset();
        ft_read("STANDARD", '1');
        ft_read("GREEK", '3');
        ft_read("SYMBOL", '6');
        squiggle[1] = symbolFont;
    }
    void TearDown() override { ft_reset(); }
};

// What a stream delivers: each character with its font and the page it is
// read on, then the page at the end.
template <class Doc> std::string delivered(Doc& doc) {
    std::string out;
    for (int c; (c = doc.look()) != -1; doc.eat())
        out += std::string(1, static_cast<char>(c)) + doc.font + std::to_string(doc.page) + " ";
    return out + "end " + std::to_string(doc.page);
}

// Every index word with its page and what the scan's font is after it. A
// length and a hash offered are the word's.
template <class Doc> std::vector<std::string> tokens(Doc& doc, bool withFont = true) {
    std::vector<std::string> out;
    char token[RD_BUFLEN];
    int16_t start;
    bool marked;
    while (int length = doc.readToken(token, start, marked)) {
        EXPECT_EQ(length, static_cast<int>(std::strlen(token)));
        const int hash = doc.tokenHash(token);
        if (hash >= 0) {
            EXPECT_EQ(hash, cd_hash(token)) << token;
        }
        std::string t = std::string(token) + "@" + std::to_string(start) + (marked ? "m" : "");
        if constexpr (requires { doc.font; }) {
            if (withFont) t += doc.font;
        }
        out.push_back(t);
    }
    out.push_back("end " + std::to_string(doc.page));
    return out;
}

// The tree reader's verdict on a paragraph's bytes, against framing's; for a
// plain paragraph, what both scans deliver, and the words the direct scan
// cuts into batches, as the collection replays them.
// With a memo, kept from the paragraph framed before, framing must find
// the same.
void compare(const std::string& bytes, int* kinds, FrameMemo* memo = nullptr) {
    if (memo) {
        const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
        const ParFrame alone = rd_framePar(d, bytes.size());
        const ParFrame remembered = rd_framePar(d, bytes.size(), memo);
        ASSERT_EQ(remembered.kind, alone.kind) << bytes;
        ASSERT_EQ(remembered.end, alone.end) << bytes;
        ASSERT_EQ(remembered.runBegin, alone.runBegin) << bytes;
        ASSERT_EQ(remembered.runEnd, alone.runEnd) << bytes;
        ASSERT_EQ(remembered.scanned, alone.scanned) << bytes;
    }
    SdStringInput in(bytes);
    Paragraph par;
    const int done = sd_readPar(par, in);
    const size_t consumed = bytes.size() - in.remaining();
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const ParFrame frame = rd_framePar(d, bytes.size());
    ++kinds[static_cast<int>(frame.kind)];
    SdDocument tree;
    tree.scan(par.run);
    switch (frame.kind) {
    case FrameKind::More:
        ASSERT_EQ(done, 0) << bytes;
        return;
    case FrameKind::General:
        return;
    case FrameKind::Box:
        ASSERT_EQ(done, 1) << bytes;
        ASSERT_EQ(frame.end, consumed) << bytes;
        ASSERT_TRUE(tree.holdsBox()) << bytes;
        return;
    case FrameKind::Plain:
        break;
    }
    ASSERT_EQ(done, 1) << bytes;
    ASSERT_EQ(frame.end, consumed) << bytes;
    ASSERT_FALSE(tree.holdsBox()) << bytes;
    ASSERT_EQ(frame.scanned, sd_type(par.run, 0) != TX_END) << bytes;
    for (int pass = 0; pass < 2; ++pass) {
        SdBytesDocument direct;
        direct.scan(d + frame.runBegin, frame.runEnd - frame.runBegin);
        tree.scan(par.run);
        direct.page = tree.page = 7;
        if (pass == 0)
            ASSERT_EQ(delivered(direct), delivered(tree)) << bytes;
        else
            ASSERT_EQ(tokens(direct), tokens(tree)) << bytes;
    }
    for (size_t room : {size_t(SIZE_MAX), size_t(1), size_t(40)}) {
        SdBytesDocument direct;
        direct.scan(d + frame.runBegin, frame.runEnd - frame.runBegin);
        direct.page = 0; // the batches' pages count from the paragraph's
        CutBatches<SdBytesDocument> batches(direct, room);
        TokenReplay replay(batches, 1, 7, 7);
        tree.scan(par.run);
        tree.page = 7;
        ASSERT_EQ(tokens(replay), tokens(tree, false)) << bytes << " room " << room;
    }
}

TEST_F(DirectReading, FramingAndScanningAgreeWithTheTree) {
    int kinds[4] = {};
    FrameMemo memo; // as from paragraph to paragraph of a document
    for (unsigned seed = 1; seed <= 4000; ++seed) {
        // Now and then the tie's font is an alphabetic one, where a "~" is
        // a separator.
        if (seed % 7 == 3) {
            ft_reset();
            ft_read("STANDARD", '1');
            ft_read("GREEK", '3');
            ft_read(seed % 2 ? "ITALIC" : "SYMBOL", '6');
            squiggle[1] = symbolFont;
        }
        ParagraphMaker maker(seed);
        const std::string p = maker.paragraph();
        compare(p, kinds, &memo);
        compare(maker.damaged(p), kinds, &memo);
        if (HasFatalFailure()) return;
    }
    // Every verdict is met often.
    for (int kind : kinds)
        EXPECT_GT(kind, 200);
}

TEST_F(DirectReading, LettersSixteenAtATimeAsByteByByte) {
    expectLettersAsByteByByte(rd_runQuickSteps);
}

// Runs longer than the pieces quickWords cuts at once: words as dense as
// they come, long ones across the pieces' ends, and tokens for the general
// loops among them.
TEST_F(DirectReading, LongRunsAsTheTree) {
    const char* const words[] = {"ab", "of", "Xy", "abcdefghijklmnopqrstu", "vector.", "co-op", "a,b"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        std::string run = "(T ";
        while (run.size() < 30000)
            run += std::string(words[random() % std::size(words)]) + (random() % 4 ? " " : "  ");
        int kinds[4] = {};
        compare(run + "))", kinds);
        ASSERT_EQ(kinds[static_cast<int>(FrameKind::Plain)], 1);
    }
}

TEST_F(DirectReading, WhatFramingLeavesToTheTreeReader) {
    struct Case {
        const char* bytes;
        FrameKind kind;
    } cases[] = {
        {"(T plain (F 3)greek(F 1) words (E S)on))", FrameKind::Plain},
        {"(CSIZE (X) y)(T a)(T b) tail \\))", FrameKind::Plain},
        {"(T a (N (BLOCK (NPARS 1)(PAR (T in a note))))))", FrameKind::Plain},
        {"(T a (BOX (DIM 1 1)(T cell))))", FrameKind::Box},
        {"(T a (N (BLOCK (PAR (T (E \\)))))) b))", FrameKind::General},
        {"(T a (BOX (X(Y z)))) b))", FrameKind::General},
        {"(T a (E )) b))", FrameKind::Plain}, // the E group's character is the ")"
        {"(T cut off", FrameKind::More},
        {"(T a (E S)", FrameKind::More}, // a line feed after it would belong to it
    };
    for (const Case& c : cases) {
        const std::string bytes = c.bytes;
        EXPECT_EQ(rd_framePar(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()).kind,
                  c.kind)
            << c.bytes;
        int kinds[4] = {};
        compare(bytes, kinds);
    }
}

} // namespace

} // namespace vorlex
