#include "sdoc/sd_stream.h"

#include "sdoc/sd_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
    textMode.openBytes("a\r\nb\x1a" "c");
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
    for (int c; (c = file.get()) != EOF;) rest += char(c);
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
    for (int i = 0; i < 20000; ++i) big += "word (F 2)x(F 1) ";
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
