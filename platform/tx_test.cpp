/*
 * Checks the text-mode reader, the writer and the line-end probe against small scratch files,
 * bytes in memory and a few system paths. Input cases hold raw bytes beside the text expected
 * after decoding; output cases read the file back and compare it with the exact bytes, carriage
 * returns included.
 */
#include "platform/tx.h"

#include <gtest/gtest.h>

#include "tests/e2e_support.h"

namespace {

std::string readAll(TextInput& in) {
    std::string text;
    for (int c; (c = in.get()) != EOF;)
        text += static_cast<char>(c);
    return text;
}

using namespace std::string_literals;

TEST(TxInput, ReadsFilesInTextMode) {
    // Some literals are split because a hex escape takes in every hex digit after it: "\x1ac"
    // would be one escape, not Ctrl-Z and 'c'. The s suffix keeps the embedded zero byte, where a
    // plain literal would end.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},   // CRLF becomes LF
        {"a\rb\r\r\n", "a\rb\r\n"}, // a CR not before LF stays
        {"a\nb\x1a"
         "c\n",
         "a\nb"}, // Ctrl-Z ends the input
        {"\x1a", ""},
        {"a\r", "a\r"}, // CR at the very end
        {"a\r\x1a"
         "b",
         "a\r"},
        {"\xff\x80\0z"s, "\xff\x80\0z"s}, // every other byte passes
    };
    e2e::ScratchDir dir;
    for (const auto& c : cases) {
        dir.write("doc.qmk", c.bytes);
        TextInput in;
        ASSERT_TRUE(in.open(dir.file("doc.qmk")));
        EXPECT_EQ(readAll(in), c.text) << c.bytes;
        EXPECT_FALSE(in.failed());
    }
}

TEST(TxInput, PushBackReturnsTheByteOnceAndSurvivesTheEnd) {
    TextInput in;
    in.openBytes("x\r\ny");
    EXPECT_EQ(in.get(), 'x');
    int c = in.get();
    EXPECT_EQ(c, '\n');
    // The decoded '\n' goes back, not the two raw bytes it came from, so it is returned as it is
    // without decoding again.
    in.unget(c);
    EXPECT_EQ(in.get(), '\n');
    EXPECT_EQ(in.get(), 'y');
    EXPECT_EQ(in.get(), EOF);
    in.unget('y');
    EXPECT_EQ(in.get(), 'y');
    EXPECT_EQ(in.get(), EOF);
    in.unget(EOF);
    EXPECT_EQ(in.get(), EOF);
}

TEST(TxInput, MissingFileDoesNotOpen) {
    TextInput in;
    EXPECT_FALSE(in.open("/no/such/file.qmk"));
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(in.get(), EOF);
    EXPECT_FALSE(in.open("/tmp")); // a directory holds no text
}

// Only the byte just before the first LF counts: "a\r\r\n" is CRLF, and a later line end of the
// other kind changes nothing.
TEST(TxLineEnd, JudgedByTheFirstLineEnd) {
    struct Case {
        std::string bytes;
        LineEnd ends;
    } cases[] = {
        {"(QUILLMARK 4)\r\nx\n", LineEnd::CRLF},
        {"(QUILLMARK 4)\nx\r\n", LineEnd::LF},
        {"no line end\r", LineEnd::LF},
        {"", LineEnd::LF},
        {"\r\n", LineEnd::CRLF},
        {"a\r\r\n", LineEnd::CRLF},
    };
    e2e::ScratchDir dir;
    for (const Case& c : cases) {
        dir.write("in", c.bytes);
        EXPECT_EQ(tx_lineEnd(dir.file("in")), c.ends) << c.bytes;
    }
    EXPECT_EQ(tx_lineEnd(dir.file("missing")), LineEnd::LF);
}

TEST(TxOutput, WritesTheChosenLineEnds) {
    e2e::ScratchDir dir;
    for (LineEnd ends : {LineEnd::LF, LineEnd::CRLF}) {
        TextOutput out;
        ASSERT_TRUE(out.create(dir.file("out"), ends));
        out.write("a\nb");
        out.put('\n');
        out.printf("%d %s\n", 12, "words");
        ASSERT_TRUE(out.close());
        EXPECT_EQ(dir.read("out"),
                  ends == LineEnd::CRLF ? "a\r\nb\r\n12 words\r\n" : "a\nb\n12 words\n");
    }
}

TEST(TxOutput, ReportsFilesThatCannotBeWritten) {
    TextOutput out;
    EXPECT_FALSE(out.create("/no/such/dir/out", LineEnd::LF));
    // No file is open here, yet close gives false because the failed create left ok_ false.
    EXPECT_FALSE(out.close());
    TextOutput full;
    ASSERT_TRUE(full.create("/dev/full", LineEnd::LF));
    // Writes to /dev/full fail for lack of space, but buffering decides when that is noticed, so
    // only the result of close is checked.
    full.write(std::string(100000, 'x'));
    EXPECT_FALSE(full.close());
}

} // namespace
