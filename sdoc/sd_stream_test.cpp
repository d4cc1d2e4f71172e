#include "sdoc/sd_stream.h"

#include "sdoc/sd_read.h"
#include "sdoc/sd_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads the whole input, pushing back every second byte once.
std::string drain(SdInput& in) {
    std::string got;
    bool back = false;
    for (int c; (c = in.get()) != SD_EOF;) {
        if ((back = !back)) {
            in.unget(c);
            continue;
        }
        got += char(c);
    }
    return got;
}

TEST(SdInput, StringAndFileSourcesReadAlike) {
    const std::string text("(T a\\)\0\xff)\n", 10);
    SdStringInput fromString(text);
    EXPECT_EQ(drain(fromString), text);
    EXPECT_EQ(fromString.get(), SD_EOF);
    fromString.unget(SD_EOF);
    EXPECT_EQ(fromString.get(), SD_EOF);

    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    SdFileInput fromFile(f);
    EXPECT_EQ(drain(fromFile), text);
    std::fclose(f);

    TextInput textMode;
    textMode.openBytes("a\r\nb\x1a"
                       "c");
    SdTextInput fromText(textMode);
    EXPECT_EQ(drain(fromText), "a\nb");
}

// A document reader stopped part-way leaves the rest, and its pushed-back
// byte, to whoever reads the file next.
TEST(SdInput, TextInputGetsBackWhatWasNotRead) {
    TextInput file;
    file.openBytes("(PAR x)\r\n(PAR y)");
    {
        SdTextInput in(file);
        EXPECT_EQ(in.get(), '(');
        EXPECT_EQ(in.get(), 'P');
        in.unget('P');
    }
    std::string rest;
    for (int c; (c = file.get()) != EOF;)
        rest += char(c);
    EXPECT_EQ(rest, "PAR x)\n(PAR y)");
    SdStringInput s("abc");
    EXPECT_EQ(s.remaining(), 3u);
    EXPECT_EQ(s.get(), 'a');
    s.unget('a');
    EXPECT_EQ(s.remaining(), 3u);
    EXPECT_EQ(s.get(), 'a');
    EXPECT_EQ(s.remaining(), 2u);
}

// Readers with a bulk path read the same from one window holding all, from
// windows of one byte and from text-mode blocks.
TEST(SdInput, RunsReadAlikeWhateverTheWindows) {
    std::string par = "(CSIZE NORMAL)(T   plain text,\tblanks\nand \\c (F 6)~ \\(x\\) "
                      "(E S)\xe9t\xe9 (BOX (DIM 1 1)(T cell)) end))";
    std::string big = "(T ";
    for (int i = 0; i < 20000; ++i)
        big += "word (F 2)x(F 1) ";
    big += ")";
    for (const std::string& text : {par, big + "("}) {
        SdStringInput whole(text);
        Paragraph fromWhole;
        int wholeDone = sd_readPar(fromWhole, whole);
        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(file);
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        SdFileInput bytes(file);
        Paragraph fromBytes;
        EXPECT_EQ(sd_readPar(fromBytes, bytes), wholeDone);
        std::fclose(file);
        TextInput blocks;
        blocks.openBytes(text);
        SdTextInput fromBlocks(blocks);
        Paragraph fromText;
        EXPECT_EQ(sd_readPar(fromText, fromBlocks), wholeDone);
        const std::string_view run = fromWhole.run->content();
        EXPECT_GT(run.size(), 10u);
        EXPECT_EQ(fromBytes.run->content(), run);
        EXPECT_EQ(fromText.run->content(), run);
        EXPECT_EQ(sd_text(fromBytes.head), sd_text(fromWhole.head));
    }
}

// Hands out its bytes in windows of the given sizes, in turn.
class ChunkInput : public SdInput {
  public:
    ChunkInput(std::string bytes, std::vector<size_t> sizes)
        : bytes_(std::move(bytes)), sizes_(std::move(sizes)) {}

  protected:
    bool fill(const unsigned char*& begin, const unsigned char*& end) override {
        if (at_ >= bytes_.size()) return false;
        size_t n = std::min(sizes_[turn_++ % sizes_.size()], bytes_.size() - at_);
        begin = reinterpret_cast<const unsigned char*>(bytes_.data()) + at_;
        end = begin + n;
        at_ += n;
        return true;
    }

  private:
    std::string bytes_;
    std::vector<size_t> sizes_;
    size_t at_ = 0, turn_ = 0;
};

// Walks a document as the tools do: every group read with the reader its
// tag names (or skipped with an echo) and written back, bytes between
// groups copied; each reader's result is recorded in the text too.
std::string walk(SdInput& in) {
    SdStringOutput out;
    for (int c; (c = in.get()) != SD_EOF;) {
        if (c != '(') {
            out.put(c);
            continue;
        }
        char tag[SD_TAGLEN];
        sd_readTag(in, tag, SD_TAGLEN);
        std::string t = tag;
        int done;
        if (t == "PAR") {
            Paragraph par;
            done = sd_readPar(par, in);
            sd_writePar(par, out);
        } else if (t == "BLOCK") {
            Block block;
            done = sd_readBlock(block, in);
            sd_writeBlock(block, out);
        } else if (t == "BOX") {
            Box box;
            done = sd_readBox(box, in);
            sd_writeBox(box, out);
        } else if (t == "T") {
            BufRef run;
            done = sd_readRun(run, in);
            sd_writeRun(run, out, 0);
        } else if (t == "N") {
            Block block;
            done = sd_readNested(in, block);
            sd_writeBlock(block, out);
        } else {
            sd_echoTag(tag, &out);
            done = sd_skipGroup(in, &out);
        }
        out.print(done ? "<1>" : "<0>");
    }
    return out.text();
}

// The bulk paths give what the byte-by-byte path gives, wherever the
// windows of the input end.
TEST(SdInput, WindowsOfAnySizeReadTheSameTree) {
    const std::string pieces[] = {
        "(T ",
        "(PAR ",
        "(BLOCK ",
        "(BOX ",
        "(N ",
        "(DIM 1 2)",
        "(NPARS 1)",
        "(F 3)",
        "(F ",
        "(S -2)",
        "(E L)",
        "(E L)\n",
        "(MCELL L 2)",
        "(CINFO 3 1 L)",
        "(X ",
        "\\",
        "\\(",
        "\\)",
        "\\c",
        "\\\x01",
        "(",
        ")",
        ")",
        ")",
        " ",
        "\t",
        "\n",
        "\r",
        "plain words ",
        "x",
        "\x02",
        std::string(1, '\0'),
        "\xff",
        "(" + std::string(31, 'L'),
        "(" + std::string(40, 'M'),
        "(" + std::string(30, 'P') + "\\",
    };
    uint32_t seed = 777;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 3000; ++round) {
        std::string doc;
        for (int k = int(next() % 60); k > 0; --k)
            doc += pieces[next() % std::size(pieces)];
        SdStringInput whole(doc);
        const std::string expected = walk(whole);
        ChunkInput bytes(doc, {1});
        ASSERT_EQ(walk(bytes), expected) << "bytes, round " << round << ": " << doc;
        std::vector<size_t> sizes;
        for (int i = 0; i < 7; ++i)
            sizes.push_back(1 + next() % 9);
        ChunkInput windows(doc, sizes);
        ASSERT_EQ(walk(windows), expected) << "windows, round " << round << ": " << doc;
        TextInput text;
        text.openBytes(doc);
        SdTextInput blocks(text);
        // Text mode drops a CR before a line feed: compare with that input.
        std::string decoded;
        for (size_t i = 0; i < doc.size(); ++i)
            if (!(doc[i] == '\r' && i + 1 < doc.size() && doc[i + 1] == '\n')) decoded += doc[i];
        SdStringInput plain(decoded);
        if (decoded.find('\x1a') == std::string::npos) {
            ASSERT_EQ(walk(blocks), walk(plain)) << "text mode, round " << round << ": " << doc;
        }
    }
}

// Widening the window moves the bytes not yet read and adds the next ones
// to them: whatever is read, in whatever steps, is the file's text-mode
// decoding, also where a block ends in a CR or a CRLF, and what the input
// gives back afterwards goes on from there.
TEST(SdInput, WidenedWindowsReadTheFileAsDecoded) {
    const std::string pieces[] = {"(PAR x)", "\r\n", "\r", "\n", "abc", std::string(700, 'w'),
                                  std::string(70000, 'l'), "\r\r\n", "\\"};
    uint32_t seed = 2026;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    int widened = 0;
    for (int round = 0; round < 60; ++round) {
        std::string doc;
        while (doc.size() < 300000)
            doc += pieces[next() % std::size(pieces)];
        if (round % 4 == 0) doc.insert(doc.size() - next() % 1000, "\x1a"); // the end of the text
        std::string decoded;
        for (size_t i = 0; i < doc.size() && doc[i] != '\x1a'; ++i)
            if (!(doc[i] == '\r' && i + 1 < doc.size() && doc[i + 1] == '\n')) decoded += doc[i];
        TextInput file;
        file.openBytes(doc);
        std::string read;
        {
            SdTextInput in(file);
            // Stop part-way in some rounds: the file gives back the rest.
            const size_t stop = round % 3 == 0 ? decoded.size() / 2 : decoded.size();
            for (bool ended = false; !ended && read.size() < stop;) {
                const unsigned kind = next() % 4;
                if (kind == 1) {
                    if (in.widen()) ++widened;
                    continue;
                }
                const unsigned char* b;
                const unsigned char* e;
                in.window(b, e);
                if (kind == 0 || b == e) { // a byte at a time (a new window when this one is done)
                    const int c = in.get();
                    if (c == SD_EOF) ended = true;
                    else read += char(c);
                    continue;
                }
                const size_t n = std::min({size_t(e - b), size_t(next() % 3000), stop - read.size()});
                read.append(reinterpret_cast<const char*>(b), n);
                in.consume(n);
            }
        }
        for (int c; (c = file.get()) != EOF;)
            read += char(c);
        ASSERT_EQ(read.size(), decoded.size()) << "round " << round;
        ASSERT_TRUE(read == decoded) << "round " << round;
    }
    EXPECT_GT(widened, 100);
}

TEST(SdOutput, AFailedWriteIsRemembered) {
    SdStringOutput out(5);
    EXPECT_TRUE(out.print("(T "));
    EXPECT_TRUE(out.printNumber(-4));
    EXPECT_FALSE(out.failed());
    EXPECT_FALSE(out.put(')'));
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.print("x"));
    EXPECT_EQ(out.text(), "(T -4");
}

} // namespace
