// Text-mode files, as the DOS runtime kept them: reading drops a carriage
// return that directly precedes a line feed and stops at a Ctrl-Z byte;
// writing ends lines the way the file it derives from ended them. Both read
// and write through the current file system (platform/pl_fs.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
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
    // After a failed `open`: whether there is no file to read at all (no
    // entry, or a directory), rather than a file that could not be opened.
    bool absent() const { return absent_; }
    void openBytes(std::string bytes);
    void close();
    bool isOpen() const { return fd_ >= 0 || inMemory_; }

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
    // For a reader that needs more bytes in one piece: the bytes of the
    // last block handed over from `unread` to its end move to the front of
    // the block and are followed by as many newly decoded bytes as fit;
    // [begin, end) is then all of them, handed over as a block. False, with
    // nothing changed, when the source has ended, a pushed-back byte waits,
    // or the bytes to keep are half a block or more.
    bool extendBlock(const unsigned char* unread, const unsigned char*& begin,
                     const unsigned char*& end);

  private:
    static constexpr size_t BLOCK = 64 * 1024;

    int takePushed() {
        int c = pushed_;
        pushed_ = EOF;
        return c;
    }
    bool refill();
    size_t readAndDecode(unsigned char* d, size_t keep);
    size_t readRaw(unsigned char* to, size_t n);

    int fd_ = -1;
    bool readFailed_ = false;
    bool absent_ = false;
    bool inMemory_ = false;
    std::string bytes_; // the source in memory
    size_t pos_ = 0;    // bytes of it read so far
    std::unique_ptr<unsigned char[]> buffer_; // BLOCK + 1 bytes once first read
    const unsigned char* next_ = nullptr; // decoded bytes not yet read
    const unsigned char* end_ = nullptr;
    bool carriedCR_ = false; // a CR ended the last block: its line feed may follow
    bool drained_ = false;   // the source ended (or a Ctrl-Z stood in it)
    int pushed_ = EOF;
    unsigned char pushedByte_ = 0; // the pushed-back byte as handed over by takeBlock
};

// A text-mode output file; every "\n" written becomes the chosen line end.
// Bytes are held and written a block at a time.
class TextOutput {
  public:
    TextOutput() = default;
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    // Creates the file, or empties it; false when it cannot be created.
    bool create(const std::string& name, LineEnd ends);
    // Writes to a file already open for writing, and closes it at the end.
    void attach(int fd, LineEnd ends);
    bool isOpen() const { return fd_ >= 0; }
    void put(char c) {
        if (fd_ < 0) return;
        if (c == '\n' && ends_ == LineEnd::CRLF) putByte('\r');
        putByte(c);
    }
    void write(std::string_view text);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ok() const { return ok_; } // nothing failed so far
    // Writes out what is held and puts the file on the disk; false when
    // anything written was lost.
    bool sync();
    bool close(); // false when anything written was lost

  private:
    static constexpr std::size_t BLOCK = 64 * 1024;
    // Bytes written between two starts of the file's writeback.
    static constexpr std::size_t WRITEBACK = 1024 * 1024;

    void putByte(char c) {
        if (used_ == BLOCK) flush();
        buffer_[used_++] = c;
    }
    void flush();
    void writeOut(const char* bytes, std::size_t n);

    int fd_ = -1;
    std::size_t unsynced_ = 0; // bytes written since the writeback last started
    LineEnd ends_ = LineEnd::LF;
    bool ok_ = true;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};
