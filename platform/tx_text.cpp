#include "platform/tx_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "platform/pl_files.h"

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
    next_ = end_ = nullptr;
    carriedCR_ = drained_ = false;
    pushed_ = EOF;
}

bool TextInput::failed() const {
    return file_ && ferror(file_);
}

size_t TextInput::readRaw(unsigned char* to, size_t n) {
    if (file_) return fread(to, 1, n, file_);
    if (!inMemory_) return 0;
    n = std::min(n, bytes_.size() - pos_);
    memcpy(to, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

namespace {

// The position of the first CR or Ctrl-Z among n bytes, n when none is.
size_t firstSpecial(const unsigned char* d, size_t n) {
    const void* cr = memchr(d, '\r', n);
    const size_t limit = cr ? static_cast<size_t>(static_cast<const unsigned char*>(cr) - d) : n;
    const void* z = memchr(d, TX_CTRLZ, limit);
    return z ? static_cast<size_t>(static_cast<const unsigned char*>(z) - d) : limit;
}

} // namespace

// Reads the next block and decodes it in place: a CR directly before a LF
// is dropped, a Ctrl-Z ends the input. A CR that ends the block waits at
// the start of the next one, where its LF may be. False at the end.
bool TextInput::refill() {
    while (!drained_) {
        if (buffer_.size() < BLOCK + 1) buffer_.resize(BLOCK + 1);
        unsigned char* d = buffer_.data();
        size_t have = carriedCR_ ? 1 : 0;
        if (carriedCR_) d[0] = '\r';
        const size_t got = readRaw(d + have, BLOCK);
        have += got;
        if (got < BLOCK) drained_ = true; // fread comes short only at the end or on an error
        carriedCR_ = false;
        // Bytes before the first CR or Ctrl-Z stay where they are.
        size_t out = firstSpecial(d, have);
        for (size_t in = out; in < have; ++in) {
            const unsigned char c = d[in];
            if (c == TX_CTRLZ) {
                drained_ = true;
                break;
            }
            if (c == '\r' && in + 1 == have && !drained_) {
                carriedCR_ = true;
                break;
            }
            if (c == '\r' && in + 1 < have && d[in + 1] == '\n') continue;
            d[out++] = c;
        }
        next_ = d;
        end_ = d + out;
        if (out > 0) return true;
    }
    return false;
}

bool TextInput::takeBlock(const unsigned char*& begin, const unsigned char*& end) {
    if (pushed_ != EOF) {
        pushedByte_ = static_cast<unsigned char>(takePushed());
        begin = &pushedByte_;
        end = begin + 1;
        return true;
    }
    if (next_ == end_ && !refill()) return false;
    begin = next_;
    end = end_;
    next_ = end_;
    return true;
}

void TextInput::giveBack(const unsigned char* unread, const unsigned char* end) {
    if (unread >= end) return;
    if (unread == &pushedByte_)
        pushed_ = pushedByte_;
    else
        next_ = unread;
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
    if (c == '\n' && ends_ == LineEnd::CRLF && putc_unlocked('\r', file_) == EOF) ok_ = false;
    if (putc_unlocked(c, file_) == EOF) ok_ = false; // single-threaded: no stream locks
}

// Whole stretches between line feeds at once; only a line feed of a CRLF
// file needs a byte of its own.
void TextOutput::write(std::string_view text) {
    if (!file_) return;
    while (!text.empty()) {
        size_t stretch = ends_ == LineEnd::CRLF ? text.find('\n') : std::string_view::npos;
        if (stretch == std::string_view::npos) stretch = text.size();
        if (fwrite_unlocked(text.data(), 1, stretch, file_) != stretch) ok_ = false;
        text.remove_prefix(stretch);
        if (!text.empty()) {
            put(text.front());
            text.remove_prefix(1);
        }
    }
}

void TextOutput::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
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
    if (fclose(file_) != 0) ok_ = false;
    file_ = nullptr;
    return ok_;
}
