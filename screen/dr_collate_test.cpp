#include "screen/dr_collate.h"

#include "platform/tx_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

void sortFromText(const std::string& bytes) {
    TextInput in;
    in.openBytes(bytes);
    dr_sortFrom(in);
}

unsigned char u(char c) {
    return static_cast<unsigned char>(c);
}

class Collation : public ::testing::Test {
  protected:
    void TearDown() override { dr_sortBuiltin(); }
};

struct OrderCase {
    const char* a;
    const char* b;
    int expected; // sign of wordcomp(a, b)
};

void expectOrder(const OrderCase* begin, const OrderCase* end) {
    for (const OrderCase* c = begin; c != end; ++c) {
        EXPECT_EQ(sign(wordcomp(c->a, c->b)), c->expected) << c->a << " vs " << c->b;
        EXPECT_EQ(sign(wordcomp(c->b, c->a)), -c->expected) << c->b << " vs " << c->a;
    }
}

TEST_F(Collation, BuiltinOrder) {
    dr_sort("no-such-sort-file.SOR");
    const OrderCase cases[] = {
        {"apple", "Apple", 0},
        {"apple", "APPLE", 0},
        {"apple", "Zebra", -1},
        {"Zebra", "zebra", 0},
        {"ab", "abc", -1}, // the end of a text weighs 0
        {"", "a", -1},
        // The tie of a phrase sorts as a blank, before any letter.
        {"linear\\6~\\1map", "lineare", -1},
        {"linear\x05"
         "6~\x05"
         "1map",
         "lineare", -1},
        // Line-format font switches are not compared; a doubled backslash is one.
        {"\\3x\\1y", "xy", 0},
        // A switch at the end weighs nothing, whichever side it is on.
        {"ab\\3", "ab", 0},
        {"", "\\", 0},
        {"a\\\\b", "a]b", -1},
        {"a\\\\b", "a\\\\c", -1},
        {"a[", "aZ", -1}, // capitals weigh as their small letters
    };
    expectOrder(std::begin(cases), std::end(cases));
}

TEST_F(Collation, BuiltinFoldsOnlyAsciiLetters) {
    dr_sortBuiltin();
    EXPECT_EQ(dr_lower[u('A')], u('a'));
    EXPECT_EQ(dr_lower[u('Z')], u('z'));
    EXPECT_EQ(dr_lower[u('a')], u('a'));
    EXPECT_EQ(dr_lower[0xC4], 0xC4);
    EXPECT_EQ(dr_order[u('~')], u(' '));
    EXPECT_EQ(dr_order[0xFF], 0xFF);
    EXPECT_EQ(dr_caps("PageList"), 2);
    EXPECT_EQ(dr_caps("index"), 0);
    EXPECT_EQ(dr_caps(""), 0);
}

TEST_F(Collation, TwoCharacterTokensFold) {
    sortFromText("Aa Bb\n");
    EXPECT_EQ(dr_order[u('A')], 1);
    EXPECT_EQ(dr_order[u('a')], 1);
    EXPECT_EQ(dr_order[u('B')], 1);
    EXPECT_EQ(dr_order[u('b')], 1);
    EXPECT_EQ(dr_order[u('c')], 255);
    EXPECT_EQ(dr_lower[u('A')], u('a'));
    EXPECT_EQ(dr_lower[u('B')], u('b'));
    EXPECT_EQ(dr_lower[u('a')], u('a'));
    EXPECT_EQ(dr_lower[u('C')], u('C')); // nothing else is folded
    const OrderCase cases[] = {
        {"ab", "BA", 0},
        {"b", "c", -1},
        // The end of a text weighs 255 like every unlisted character.
        {"ab", "abab", 1},
        {"ab", "abc", 0},
    };
    expectOrder(std::begin(cases), std::end(cases));
}

TEST_F(Collation, OneCharacterTokensShareWeightButDoNotFold) {
    sortFromText("a A\nb B\n");
    EXPECT_EQ(dr_order[u('a')], 1);
    EXPECT_EQ(dr_order[u('A')], 1);
    EXPECT_EQ(dr_order[u('b')], 2);
    EXPECT_EQ(dr_order[u('B')], 2);
    EXPECT_EQ(dr_lower[u('A')], u('A'));
    EXPECT_EQ(dr_caps("ABC"), 0);
}

TEST_F(Collation, LaterLineWinsTheWeightFoldStays) {
    sortFromText("Aa\nx\na\n");
    EXPECT_EQ(dr_order[u('a')], 3);
    EXPECT_EQ(dr_order[u('A')], 1);
    EXPECT_EQ(dr_order[u('x')], 2);
    EXPECT_EQ(dr_lower[u('A')], u('a'));
}

TEST_F(Collation, TokenRules) {
    // Longer tokens weigh but fold nothing; a token ends at the end of its line.
    sortFromText("Xyz Pq\nRs\n\xC4\xE4  \x80\n");
    EXPECT_EQ(dr_lower[u('X')], u('X'));
    EXPECT_EQ(dr_lower[u('y')], u('y'));
    EXPECT_EQ(dr_lower[u('P')], u('q'));
    EXPECT_EQ(dr_lower[u('R')], u('s'));
    EXPECT_EQ(dr_lower[0xC4], 0xE4);
    EXPECT_EQ(dr_order[0xC4], 3);
    EXPECT_EQ(dr_order[0x80], 3);
    EXPECT_EQ(dr_order[u('z')], 1);
    EXPECT_EQ(dr_order[u('\n')], 255);
}

TEST_F(Collation, LongLinesAreReadInPiecesOf79) {
    // 79 characters make the first piece, so "b" is on line 2 and "c" on line 3.
    std::string line = std::string(78, ' ') + "a" + "b\nc\n";
    sortFromText(line);
    EXPECT_EQ(dr_order[u('a')], 1);
    EXPECT_EQ(dr_order[u('b')], 2);
    EXPECT_EQ(dr_order[u('c')], 3);
    // A token cut by the piece end counts as ended there.
    sortFromText(std::string(77, ' ') + "Aa" + "Bb\n");
    EXPECT_EQ(dr_lower[u('A')], u('a'));
    EXPECT_EQ(dr_lower[u('B')], u('b'));
    EXPECT_EQ(dr_order[u('B')], 2);
    // A line of exactly 79 characters leaves its line feed as an empty line.
    sortFromText(std::string(78, ' ') + "a\nb\n");
    EXPECT_EQ(dr_order[u('b')], 3);
}

TEST_F(Collation, WeightsWrapAfter255Lines) {
    std::string text;
    for (int line = 1; line <= 257; ++line)
        text += line == 256 ? "p\n" : line == 257 ? "q\n" : "\n";
    sortFromText(text);
    EXPECT_EQ(dr_order[u('p')], 0);
    EXPECT_EQ(dr_order[u('q')], 1);
}

TEST_F(Collation, CrLfFileFromDisk) {
    char dir[] = "/tmp/collateXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/VORLEX.SOR";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Bb\r\nAa\r\n", f);
    std::fclose(f);
    // The name is found whatever its letter case.
    dr_sort((std::string(dir) + "/vorlex.sor").c_str());
    EXPECT_EQ(dr_order[u('b')], 1);
    EXPECT_EQ(dr_order[u('a')], 2);
    EXPECT_EQ(dr_order[u('\r')], 255);
    EXPECT_EQ(dr_lower[u('B')], u('b'));
    EXPECT_LT(wordcomp("b", "A"), 0);
    std::remove(path.c_str());
    rmdir(dir);
}

} // namespace
