/*
 * Reads and writes text-mode files over C stdio, translating line ends a byte at a time.
 * TextInput::get draws raw bytes from a file or a string, whichever was opened, and folds CRLF
 * into LF; TextOutput sends everything, formatted text included, through put, which adds the
 * carriage returns. Both close what they hold before opening anew and when destroyed. Output
 * errors gather in ok_, which close reports.
 */
#include "platform/tx.h"

#include <cstdarg>
#include <vector>

#include "platform/pl.h"

LineEnd tx_lineEnd(const std::string& name) {
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return LineEnd::LF;
    int previous = EOF;
    int c;
    while ((c = getc(f)) != EOF && c != '\n')
        previous = c;
    fclose(f);
    return c == '\n' && previous == '\r' ? LineEnd::CRLF : LineEnd::LF;
}

TextInput::~TextInput() {
    close();
}

bool TextInput::open(const std::string& name) {
    close();
    // A directory opens for reading here but yields no bytes; DOS refused it.
    if (pl_isDirectory(name)) return false;
    file_ = fopen(name.c_str(), "rb");
    return file_ != nullptr;
}

void TextInput::openBytes(std::string bytes) {
    close();
    bytes_ = std::move(bytes);
    inMemory_ = true;
}

void TextInput::close() {
    if (file_) fclose(file_);
    file_ = nullptr;
    inMemory_ = false;
    bytes_.clear();
    pos_ = 0;
    pushed_ = EOF;
    ended_ = false;
}

bool TextInput::failed() const {
    return file_ && ferror(file_);
}

int TextInput::rawGet() {
    if (file_) return getc_unlocked(file_); // single-threaded: no stream locks
    // The cast keeps byte 0xFF at 255; as a signed char it would become -1 and could pass for EOF.
    if (inMemory_ && pos_ < bytes_.size()) return static_cast<unsigned char>(bytes_[pos_++]);
    return EOF;
}

void TextInput::rawUnget(int c) {
    if (c == EOF) return;
    if (file_)
        ungetc(c, file_);
    else
        --pos_;
}

int TextInput::get() {
    // Looking here before ended_ lets a byte pushed back after the end still be read.
    if (pushed_ != EOF) {
        int c = pushed_;
        pushed_ = EOF;
        return c;
    }
    if (ended_) return EOF;
    int c = rawGet();
    if (c == '\r') {
        // One raw byte of lookahead settles a CR: for "a\r\r\n" the first CR sees another CR, puts
        // it back and is returned, then the second meets the LF and the pair becomes '\n'.
        int next = rawGet();
        if (next == '\n') return '\n';
        rawUnget(next);
    }
    if (c == TX_CTRLZ || c == EOF) {
        ended_ = true;
        return EOF;
    }
    return c;
}

void TextInput::unget(int c) {
    if (c != EOF) pushed_ = c;
}

TextOutput::~TextOutput() {
    close();
}

bool TextOutput::create(const std::string& name, LineEnd ends) {
    close();
    file_ = fopen(name.c_str(), "wb");
    ends_ = ends;
    ok_ = file_ != nullptr;
    return ok_;
}

void TextOutput::put(char c) {
    if (!file_) return;
    if (c == '\n' && ends_ == LineEnd::CRLF && putc('\r', file_) == EOF) ok_ = false;
    if (putc(c, file_) == EOF) ok_ = false;
}

void TextOutput::write(std::string_view text) {
    for (char c : text)
        put(c);
}

void TextOutput::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring the length uses up args, so the formatting pass needs its own copy.
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        ok_ = false;
        va_end(again);
        return;
    }
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    vsnprintf(buf.data(), buf.size(), format, again);
    va_end(again);
    write(std::string_view(buf.data(), static_cast<size_t>(n)));
}

bool TextOutput::close() {
    if (!file_) return ok_;
    if (ferror(file_)) ok_ = false;
    // Buffered bytes may reach the file only here, so a full disk can first show as a failing
    // fclose. A repeated close returns the same stored result.
    if (fclose(file_) != 0) ok_ = false;
    file_ = nullptr;
    return ok_;
}
