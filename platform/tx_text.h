// Text-mode files, as the DOS runtime kept them: reading drops a carriage
// return that directly precedes a line feed and stops at a Ctrl-Z byte;
// writing ends lines the way the file it derives from ended them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class LineEnd { LF, CRLF };

constexpr int TX_CTRLZ = 26;

// How the file's first line ends: CRLF when it is "\r\n"; LF otherwise, also
// when the file holds no line end or cannot be read.
LineEnd tx_lineEnd(const std::string& name);

// A text-mode input stream over a file or over bytes in memory, with one
// byte of push-back. Bytes are read a block at a time and decoded in place,
// so `get` is an inline buffer read for all but one byte per block.
class TextInput {
  public:
    TextInput() = default;
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    bool open(const std::string& name); // false when the file cannot be opened
    void openBytes(std::string bytes);
    void close();
    bool isOpen() const { return file_ || inMemory_; }

    // Next byte (0 to 255) or EOF.
    int get() {
        if (pushed_ != EOF) return takePushed();
        if (next_ < end_) return *next_++;
        return refill() ? *next_++ : EOF;
    }
    void unget(int c) { // pushes back one byte; EOF is ignored
        if (c != EOF) pushed_ = c;
    }
    bool failed() const; // a read error occurred

    // For a reader with its own fast path: hands over every decoded byte
    // not yet read as [begin, end), the pushed-back byte first on its own;
    // false at the end. The bytes stay valid until the next call on this
    // input; they count as read unless given back.
    bool takeBlock(const unsigned char*& begin, const unsigned char*& end);
    // Makes the bytes of the last block from `unread` to its end unread.
    void giveBack(const unsigned char* unread, const unsigned char* end);

  private:
    static constexpr size_t BLOCK = 64 * 1024;

    int takePushed() {
        int c = pushed_;
        pushed_ = EOF;
        return c;
    }
    bool refill();
    size_t readRaw(unsigned char* to, size_t n);

    FILE* file_ = nullptr;
    bool inMemory_ = false;
    std::string bytes_; // the source in memory
    size_t pos_ = 0;    // bytes of it read so far
    std::vector<unsigned char> buffer_;
    const unsigned char* next_ = nullptr; // decoded bytes not yet read
    const unsigned char* end_ = nullptr;
    bool carriedCR_ = false; // a CR ended the last block: its line feed may follow
    bool drained_ = false;   // the source ended (or a Ctrl-Z stood in it)
    int pushed_ = EOF;
    unsigned char pushedByte_ = 0; // the pushed-back byte as handed over by takeBlock
};

// A text-mode output file; every "\n" written becomes the chosen line end.
class TextOutput {
  public:
    TextOutput() = default;
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    bool create(const std::string& name, LineEnd ends); // false when it cannot be created
    bool isOpen() const { return file_ != nullptr; }
    void put(char c);
    void write(std::string_view text);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ok() const { return ok_; } // nothing failed so far
    bool close();                   // false when anything written was lost

  private:
    FILE* file_ = nullptr;
    LineEnd ends_ = LineEnd::LF;
    bool ok_ = true;
};
