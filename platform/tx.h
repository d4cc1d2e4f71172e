// Text-mode files, as the DOS runtime kept them: reading drops a carriage
// return that directly precedes a line feed and stops at a Ctrl-Z byte;
// writing ends lines the way the file it derives from ended them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

enum class LineEnd { LF, CRLF };

constexpr int TX_CTRLZ = 26;

// How the file's first line ends: CRLF when it is "\r\n"; LF otherwise, also
// when the file holds no line end or cannot be read.
LineEnd tx_lineEnd(const std::string& name);

// A text-mode input stream over a file or over bytes in memory, with one
// byte of push-back.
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

    int get();           // next byte (0 to 255) or EOF
    void unget(int c);   // pushes back one byte; EOF is ignored
    bool failed() const; // a read error occurred

  private:
    int rawGet();
    void rawUnget(int c);

    FILE* file_ = nullptr;
    bool inMemory_ = false;
    std::string bytes_;
    size_t pos_ = 0;
    int pushed_ = EOF;
    bool ended_ = false;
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
