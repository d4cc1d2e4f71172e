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

#include "platform/tx.h"

constexpr int SD_EOF = -1;

class SdInput {
  public:
    virtual ~SdInput() = default;
    // The next byte (0 to 255), or SD_EOF.
    virtual int get() = 0;
    // Pushes back one byte; the next `get` returns it. SD_EOF is ignored.
    virtual void unget(int c) = 0;
};

// Reads a copy of the given bytes.
class SdStringInput : public SdInput {
  public:
    explicit SdStringInput(std::string_view bytes) : bytes_(bytes) {}
    int get() override;
    void unget(int c) override;
    // Bytes not yet read (the pushed-back byte included).
    size_t remaining() const { return bytes_.size() - pos_ + (pushed_ != SD_EOF); }

  private:
    std::string bytes_;
    size_t pos_ = 0;
    int pushed_ = SD_EOF;
};

// Reads a C stream, which stays open and owned by the caller.
class SdFileInput : public SdInput {
  public:
    explicit SdFileInput(std::FILE* f) : f_(f) {}
    int get() override { return std::getc(f_); }
    void unget(int c) override {
        if (c != SD_EOF) std::ungetc(c, f_);
    }

  private:
    std::FILE* f_;
};

// Reads a text-mode document file (or bytes) of the platform layer.
class SdTextInput : public SdInput {
  public:
    explicit SdTextInput(TextInput& in) : in_(in) {}
    int get() override { return in_.get(); }
    void unget(int c) override { in_.unget(c); }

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
