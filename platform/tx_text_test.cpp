#include "platform/tx_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/fault_fs.h"

namespace {

std::string readAll(TextInput& in) {
    std::string text;
    for (int c; (c = in.get()) != EOF;)
        text += static_cast<char>(c);
    return text;
}

using namespace std::string_literals;

TEST(TxInput, ReadsFilesInTextMode) {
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

// The decoding rules one byte at a time, as the reader must apply them
// whatever block a byte falls into.
std::string decodedByteWise(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1a') break;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    return text;
}

TEST(TxInput, LineEndsAcrossBlockBoundaries) {
    // CRs, CRLFs and CR runs at every offset around the 64 KiB block edges.
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * 65536 + 100; ++i) {
        bytes += std::string(static_cast<size_t>(i % 7), 'a');
        bytes += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\r\r\n";
    }
    e2e::ScratchDir dir;
    for (size_t edge : {size_t(65535), size_t(65536), size_t(65537), size_t(131072)}) {
        for (const char* at : {"\r\n", "\r", "\x1a"}) {
            std::string input = bytes;
            input.replace(edge - 1, 2, at);
            dir.write("doc.qmk", input);
            TextInput in;
            ASSERT_TRUE(in.open(dir.file("doc.qmk")));
            EXPECT_EQ(readAll(in), decodedByteWise(input)) << edge;
            TextInput memory;
            memory.openBytes(input);
            EXPECT_EQ(readAll(memory), decodedByteWise(input)) << edge;
        }
    }
}

TEST(TxInput, BlocksHandedOverAndGivenBack) {
    TextInput in;
    in.openBytes("ab\r\ncd");
    EXPECT_EQ(in.get(), 'a');
    in.unget('x');
    const unsigned char *begin, *end;
    ASSERT_TRUE(in.takeBlock(begin, end)); // the pushed-back byte on its own
    EXPECT_EQ(std::string(begin, end), "x");
    in.giveBack(begin, end);
    EXPECT_EQ(in.get(), 'x');
    ASSERT_TRUE(in.takeBlock(begin, end));
    EXPECT_EQ(std::string(begin, end), "b\ncd");
    in.giveBack(begin + 2, end);
    EXPECT_EQ(in.get(), 'c');
    EXPECT_EQ(in.get(), 'd');
    EXPECT_FALSE(in.takeBlock(begin, end));
    EXPECT_EQ(in.get(), EOF);
}

TEST(TxInput, PushBackReturnsTheByteOnceAndSurvivesTheEnd) {
    TextInput in;
    in.openBytes("x\r\ny");
    EXPECT_EQ(in.get(), 'x');
    int c = in.get();
    EXPECT_EQ(c, '\n');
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

// A file that is there but cannot be opened is told from one that is not
// there at all; a read that fails part-way is remembered.
TEST(TxInput, FailuresOfTheFileSystemAreTold) {
    e2e::ScratchDir dir;
    dir.write("doc.qmk", std::string(200000, 'x'));
    faults::FaultyFileSystem fs;
    faults::UsingFileSystem using_(fs);
    TextInput in;
    EXPECT_FALSE(in.open(dir.file("none.qmk")));
    EXPECT_TRUE(in.absent());
    EXPECT_FALSE(in.open(dir.path()));
    EXPECT_TRUE(in.absent()); // a directory holds no file to read
    fs.failCall(1, faults::Call::Open);
    EXPECT_FALSE(in.open(dir.file("doc.qmk")));
    EXPECT_FALSE(in.absent());
    ASSERT_TRUE(in.open(dir.file("doc.qmk")));
    fs.failCall(2, faults::Call::Read);
    EXPECT_EQ(readAll(in).size(), 65536u); // the first block, then the end
    EXPECT_TRUE(in.failed());
}

TEST(TxOutput, FailuresOfTheFileSystemAreTold) {
    e2e::ScratchDir dir;
    faults::FaultyFileSystem fs;
    faults::UsingFileSystem using_(fs);
    for (faults::Call kind : {faults::Call::Write, faults::Call::Sync, faults::Call::Close}) {
        TextOutput out;
        ASSERT_TRUE(out.create(dir.file("out"), LineEnd::LF));
        fs.failCall(1, kind);
        out.write(std::string(100000, 'x'));
        bool synced = out.sync();
        bool closed = out.close();
        EXPECT_TRUE(fs.injected());
        EXPECT_EQ(synced, kind == faults::Call::Close);
        EXPECT_FALSE(closed);
    }
}

// A large file's writeback is started as it grows, a MiB at a time, and
// never changes what the file holds; after a failed write nothing more is
// asked of the file.
TEST(TxOutput, StartsTheWritebackOfLargeFiles) {
    struct Counting : faults::FaultyFileSystem {
        long written = 0;
        std::vector<long> startedAt; // bytes written at each start
        int write(int fd, const void* from, std::size_t n) override {
            int e = FaultyFileSystem::write(fd, from, n);
            if (e == 0) written += long(n);
            return e;
        }
        void startWriteback(int fd) override {
            startedAt.push_back(written);
            pl_hostFileSystem().startWriteback(fd);
        }
    };
    e2e::ScratchDir dir;
    Counting fs;
    faults::UsingFileSystem using_(fs);
    std::string expected;
    TextOutput out;
    ASSERT_TRUE(out.create(dir.file("out"), LineEnd::LF));
    for (int i = 0; i < 120000; ++i) { // small writes and single bytes
        const std::string line = "line " + std::to_string(i) + " of the file";
        out.write(line);
        out.put('\n');
        expected += line + "\n";
    }
    const std::string block(300000, 'b'); // a large write on its own
    out.write(block);
    expected += block;
    out.write(std::string_view(block).substr(0, 70000));
    expected += block.substr(0, 70000);
    ASSERT_TRUE(out.sync());
    ASSERT_TRUE(out.close());
    EXPECT_EQ(dir.read("out"), expected);
    const long mib = 1024 * 1024;
    ASSERT_EQ(fs.startedAt.size(), size_t(long(expected.size()) / mib));
    long last = 0;
    for (long at : fs.startedAt) {
        EXPECT_GE(at - last, mib);
        EXPECT_LT(at - last, mib + 65536);
        last = at;
    }

    fs.startedAt.clear();
    TextOutput failing;
    ASSERT_TRUE(failing.create(dir.file("failing"), LineEnd::LF));
    fs.failCall(1, faults::Call::Write);
    failing.write(std::string(3 * 1024 * 1024, 'x'));
    EXPECT_FALSE(failing.close());
    EXPECT_TRUE(fs.startedAt.empty());
}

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
    EXPECT_FALSE(out.close());
    TextOutput full;
    ASSERT_TRUE(full.create("/dev/full", LineEnd::LF));
    full.write(std::string(100000, 'x'));
    EXPECT_FALSE(full.close());
}

} // namespace
