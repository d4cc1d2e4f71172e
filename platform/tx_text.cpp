#include "platform/tx_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include <cerrno>

#include "platform/pl_files.h"
#include "platform/pl_fs.h"

LineEnd tx_lineEnd(const std::string& name) {
    FileSystem& fs = pl_fs();
    int fd;
    if (fs.open(name, OpenMode::Read, 0, fd) != 0) return LineEnd::LF;
    LineEnd ends = LineEnd::LF;
    char block[512];
    char previous = 0;
    for (std::size_t got; fs.read(fd, block, sizeof block, got) == 0 && got > 0;) {
        const void* lf = memchr(block, '\n', got);
        if (lf) {
            std::size_t at = std::size_t(static_cast<const char*>(lf) - block);
            if ((at > 0 ? block[at - 1] : previous) == '\r') ends = LineEnd::CRLF;
            break;
        }
        previous = block[got - 1];
    }
    fs.close(fd);
    return ends;
}

TextInput::~TextInput() {
    close();
}

bool TextInput::open(const std::string& name) {
    close();
    // A directory opens for reading here but yields no bytes; DOS refused it.
    if (pl_isDirectory(name)) {
        absent_ = true;
        return false;
    }
    int error = pl_fs().open(name, OpenMode::Read, 0, fd_);
    if (error == 0) return true;
    fd_ = -1;
    absent_ = error == ENOENT || error == ENOTDIR;
    return false;
}

void TextInput::openBytes(std::string bytes) {
    close();
    bytes_ = std::move(bytes);
    inMemory_ = true;
}

void TextInput::close() {
    if (fd_ >= 0) pl_fs().close(fd_);
    fd_ = -1;
    readFailed_ = absent_ = false;
    inMemory_ = false;
    bytes_.clear();
    pos_ = 0;
    next_ = end_ = nullptr;
    carriedCR_ = drained_ = false;
    pushed_ = EOF;
}

bool TextInput::failed() const {
    return readFailed_;
}

// As many bytes as there are up to n: fewer only at the end or on a failure.
size_t TextInput::readRaw(unsigned char* to, size_t n) {
    if (fd_ >= 0) {
        size_t have = 0;
        while (have < n) {
            size_t got = 0;
            if (pl_fs().read(fd_, to + have, n - have, got) != 0) {
                readFailed_ = true;
                break;
            }
            if (got == 0) break;
            have += got;
        }
        return have;
    }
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
        // Every byte read is written before it is looked at: not cleared.
        if (!buffer_) buffer_ = std::make_unique_for_overwrite<unsigned char[]>(BLOCK + 1);
        unsigned char* d = buffer_.get();
        const size_t out = readAndDecode(d, 0);
        next_ = d;
        end_ = d + out;
        if (out > 0) return true;
    }
    return false;
}

// After the `keep` decoded bytes at d: the CR carried over, then as many
// bytes as the block has room for, read and decoded in place. Returns the
// decoded bytes there are at d in all.
size_t TextInput::readAndDecode(unsigned char* d, size_t keep) {
    size_t have = keep;
    if (carriedCR_) d[have++] = '\r';
    const size_t room = BLOCK - keep;
    const size_t got = readRaw(d + have, room);
    have += got;
    if (got < room) drained_ = true; // short only at the end or on a failure
    carriedCR_ = false;
    // Bytes before the first CR or Ctrl-Z stay where they are.
    size_t out = keep + firstSpecial(d + keep, have - keep);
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
    return out;
}

bool TextInput::extendBlock(const unsigned char* unread, const unsigned char*& begin,
                            const unsigned char*& end) {
    unsigned char* d = buffer_.get();
    if (!d || drained_ || pushed_ != EOF || next_ != end_ || unread < d || unread > end_)
        return false;
    const size_t keep = size_t(end_ - unread);
    if (keep >= BLOCK / 2) return false;
    std::memmove(d, unread, keep);
    const size_t out = readAndDecode(d, keep);
    begin = d;
    end = next_ = end_ = d + out;
    return true;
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
    int fd;
    if (pl_fs().open(name, OpenMode::Replace, 0666, fd) != 0) {
        ok_ = false;
        return false;
    }
    attach(fd, ends);
    return true;
}

void TextOutput::attach(int fd, LineEnd ends) {
    close();
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(BLOCK);
    fd_ = fd;
    ends_ = ends;
    ok_ = true;
    used_ = 0;
    unsynced_ = 0;
}

// Once a write has failed the rest is dropped: the file is lost anyway.
void TextOutput::flush() {
    if (used_ > 0) writeOut(buffer_.get(), used_);
    used_ = 0;
}

// A large file is put on the disk while the rest of it is being made: the
// sync at its end then waits for little more than its last stretch.
void TextOutput::writeOut(const char* bytes, std::size_t n) {
    if (!ok_) return;
    if (pl_fs().write(fd_, bytes, n) != 0) {
        ok_ = false;
        return;
    }
    unsynced_ += n;
    if (unsynced_ >= WRITEBACK) {
        pl_fs().startWriteback(fd_);
        unsynced_ = 0;
    }
}

// Whole stretches between line feeds at once; only a line feed of a CRLF
// file needs a byte of its own.
void TextOutput::write(std::string_view text) {
    if (fd_ < 0) return;
    // A block or more of a file whose line ends stay as they are goes to the
    // file as it stands, when nothing is held before it.
    if (ends_ == LineEnd::LF && used_ == 0 && text.size() >= BLOCK) {
        writeOut(text.data(), text.size());
        return;
    }
    while (!text.empty()) {
        size_t stretch = ends_ == LineEnd::CRLF ? text.find('\n') : std::string_view::npos;
        if (stretch == std::string_view::npos) stretch = text.size();
        while (stretch > 0) {
            if (used_ == BLOCK) flush();
            size_t n = std::min(stretch, BLOCK - used_);
            memcpy(buffer_.get() + used_, text.data(), n);
            used_ += n;
            text.remove_prefix(n);
            stretch -= n;
        }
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

bool TextOutput::sync() {
    if (fd_ < 0) return false;
    flush();
    if (ok_ && pl_fs().sync(fd_) != 0) ok_ = false;
    return ok_;
}

bool TextOutput::close() {
    if (fd_ < 0) return ok_;
    flush();
    if (pl_fs().close(fd_) != 0) ok_ = false;
    fd_ = -1;
    return ok_;
}
