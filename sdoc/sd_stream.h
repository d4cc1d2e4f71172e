// Byte streams of the structured-format library: an input with one byte of
// push-back, and an output that remembers a failed write.
//
// Documents are read through `SdInput` so that the same readers work on a
// file, on text held in memory (tests) or on any other source; the text-mode
// rules of document files belong to whatever source sits underneath.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/tx_text.h"

constexpr int SD_EOF = -1;

// Bytes are read from a window that the source refills a block at a time,
// so `get` is an inline buffer read; one pushed-back byte is read from a
// window of its own before the one it interrupted.
class SdInput {
  public:
    virtual ~SdInput() = default;
    // The next byte (0 to 255), or SD_EOF.
    int get() { return next_ < end_ ? *next_++ : nextWindow(); }
    // Pushes back one byte; the next `get` returns it. SD_EOF is ignored.
    void unget(int c);
    // For readers with a bulk path: the bytes `get` would return next
    // without asking the source, [begin, end) (possibly none), of which
    // `consume` takes the first n as read.
    void window(const unsigned char*& begin, const unsigned char*& end) const {
        begin = next_;
        end = end_;
    }
    void consume(size_t n) { next_ += n; }

  protected:
    // The source's next bytes, valid until the next call; false at the end.
    virtual bool fill(const unsigned char*& begin, const unsigned char*& end) = 0;
    // The bytes taken from `fill` but not yet read, for a source to give
    // back when it stops: `pushed` (or SD_EOF), then [begin, end).
    void unread(int& pushed, const unsigned char*& begin, const unsigned char*& end) const;

  private:
    int nextWindow();

    const unsigned char* next_ = nullptr;
    const unsigned char* end_ = nullptr;
    bool inPush_ = false; // reading the pushed-back byte's window
    unsigned char pushed_ = 0;
    const unsigned char* savedNext_ = nullptr; // the window it interrupted
    const unsigned char* savedEnd_ = nullptr;
};

// Reads a copy of the given bytes.
class SdStringInput : public SdInput {
  public:
    explicit SdStringInput(std::string_view bytes) : bytes_(bytes) {}
    // Bytes not yet read (the pushed-back byte included).
    size_t remaining() const;

  protected:
    bool fill(const unsigned char*& begin, const unsigned char*& end) override;

  private:
    std::string bytes_;
    bool given_ = false;
};

// Reads a C stream, which stays open and owned by the caller; a byte at a
// time, so that the stream is never read ahead of what was taken.
class SdFileInput : public SdInput {
  public:
    explicit SdFileInput(std::FILE* f) : f_(f) {}
    ~SdFileInput() override;

  protected:
    bool fill(const unsigned char*& begin, const unsigned char*& end) override;

  private:
    std::FILE* f_;
    unsigned char byte_ = 0;
};

// Reads a text-mode document file (or bytes) of the platform layer, a
// decoded block at a time; what was not read goes back to it at the end.
class SdTextInput : public SdInput {
  public:
    explicit SdTextInput(TextInput& in) : in_(in) {}
    ~SdTextInput() override;

  protected:
    bool fill(const unsigned char*& begin, const unsigned char*& end) override {
        return in_.takeBlock(begin, end);
    }

  private:
    TextInput& in_;
};

// Output; once a write has failed, `failed()` stays true.
class SdOutput {
  public:
    virtual ~SdOutput() = default;
    // Each returns false when its bytes could not all be written.
    bool write(const void* bytes, size_t n);
    bool put(int c);
    bool print(std::string_view s) { return write(s.data(), s.size()); }
    bool printNumber(long value);
    bool failed() const { return failed_; }

  protected:
    virtual bool writeBytes(const void* bytes, size_t n) = 0;

  private:
    bool failed_ = false;
};

// Collects the output in memory; with a limit, every byte past it fails,
// which lets tests make a write fail part-way.
class SdStringOutput : public SdOutput {
  public:
    explicit SdStringOutput(size_t limit = std::string::npos) : limit_(limit) {}
    const std::string& text() const { return text_; }

  protected:
    bool writeBytes(const void* bytes, size_t n) override;

  private:
    std::string text_;
    size_t limit_;
};

// Writes to a C stream, which stays open and owned by the caller.
class SdFileOutput : public SdOutput {
  public:
    explicit SdFileOutput(std::FILE* f) : f_(f) {}

  protected:
    bool writeBytes(const void* bytes, size_t n) override {
        return std::fwrite(bytes, 1, n, f_) == n;
    }

  private:
    std::FILE* f_;
};

// Writes to a text-mode output file of the platform layer.
class SdTextOutput : public SdOutput {
  public:
    explicit SdTextOutput(TextOutput& out) : out_(out) {}

  protected:
    bool writeBytes(const void* bytes, size_t n) override {
        out_.write(std::string_view(static_cast<const char*>(bytes), n));
        return out_.ok();
    }

  private:
    TextOutput& out_;
};
