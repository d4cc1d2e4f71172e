// Byte streams of the structured-format library: an input with one byte of
// push-back, and an output that remembers a failed write.
//
// Documents are read through `SdInput` so that the same readers work on a
// file, on text held in memory (tests) or on any other source; the text-mode
// rules of document files belong to whatever source sits underneath.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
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
    // For a reader that needs the bytes ahead in one piece: makes the
    // window hold more of them after those it holds, when the source can
    // (the window's bytes may move); false, with the window as it was, when
    // it cannot.
    bool widen();

  protected:
    // The source's next bytes, valid until the next call; false at the end.
    virtual bool fill(const unsigned char*& begin, const unsigned char*& end) = 0;
    // The bytes of the last `fill` from `unread` on, followed by more of
    // the source's, as one window; false when the source cannot.
    virtual bool extend(const unsigned char* unread, const unsigned char*& begin,
                        const unsigned char*& end) {
        (void)unread;
        (void)begin;
        (void)end;
        return false;
    }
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
    bool extend(const unsigned char* unread, const unsigned char*& begin,
                const unsigned char*& end) override {
        return in_.extendBlock(unread, begin, end);
    }

  private:
    TextInput& in_;
};

// Output; once a write has failed, `failed()` stays true.
//
// An output may hold its bytes and hand them on a block at a time (the
// file outputs do): then `put` and small writes are an inline copy, a
// failure shows once the bytes are handed on, and `flush` hands on what is
// held. An output without storage of its own hands on every write at once.
class SdOutput {
  public:
    virtual ~SdOutput() = default;
    // Each returns false when its bytes could not all be written (as far
    // as is known: bytes still held have not failed yet).
    bool write(const void* bytes, size_t n) {
        if (n == 0) return true;
        if (n > size_t(end_ - next_)) return writeThrough(bytes, n);
        std::memcpy(next_, bytes, n);
        next_ += n;
        return !failed_;
    }
    bool put(int c) {
        if (next_ == end_) {
            const unsigned char b = static_cast<unsigned char>(c);
            return writeThrough(&b, 1);
        }
        *next_++ = static_cast<unsigned char>(c);
        return !failed_;
    }
    bool print(std::string_view s) { return write(s.data(), s.size()); }
    bool printNumber(long value);
    // Hands on the bytes held; false when anything written so far was lost.
    bool flush();
    bool failed() const { return failed_; }

  protected:
    virtual bool writeBytes(const void* bytes, size_t n) = 0;
    // Makes the output hold up to n bytes in `storage` (which outlives it).
    void hold(unsigned char* storage, size_t n) {
        begin_ = next_ = storage;
        end_ = storage + n;
    }

  private:
    bool writeThrough(const void* bytes, size_t n);

    bool failed_ = false;
    unsigned char* begin_ = nullptr; // the bytes held: [begin_, next_)
    unsigned char* next_ = nullptr;
    unsigned char* end_ = nullptr;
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

// Writes to a text-mode output file of the platform layer, holding the
// bytes and handing them on a block at a time; what is held is handed on at
// `flush` and when the output goes, which must be before the file is synced.
class SdTextOutput : public SdOutput {
  public:
    explicit SdTextOutput(TextOutput& out);
    ~SdTextOutput() override;
    SdTextOutput(const SdTextOutput&) = delete;
    SdTextOutput& operator=(const SdTextOutput&) = delete;

  protected:
    bool writeBytes(const void* bytes, size_t n) override {
        out_.write(std::string_view(static_cast<const char*>(bytes), n));
        return out_.ok();
    }

  private:
    // As much as the file holds: a full block goes to it without a copy.
    static constexpr size_t HELD = 64 * 1024;
    TextOutput& out_;
    std::unique_ptr<unsigned char[]> held_;
};
