/*
 * Moves bytes between sources or sinks and the inline fast paths of get, put and write, which come
 * here when their window or block runs out. On input, a pushed-back byte gets a one-byte window
 * that hides the source's until it is read; unread() reports both, so that destructors can hand
 * back what was not consumed. On output, bytes gather in a held block that flush passes to
 * writeBytes, and the first failure sticks.
 */
#include "sdoc/sd_stream.h"

#include <algorithm>
#include <new>

#include "sdoc/sd_tree.h"

void SdInput::unget(int c) {
    if (c == SD_EOF) return;
    if (!inPush_) {
        // Saved only on the first push: while inPush_ is set, next_ and end_ describe the one-byte
        // window, and saving them would lose the source's.
        savedNext_ = next_;
        savedEnd_ = end_;
        inPush_ = true;
    }
    pushed_ = static_cast<unsigned char>(c);
    next_ = &pushed_;
    end_ = next_ + 1;
}

int SdInput::nextWindow() {
    if (inPush_) {
        inPush_ = false;
        next_ = savedNext_;
        end_ = savedEnd_;
        if (next_ < end_) return *next_++;
    }
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
    if (!fill(begin, end) || begin >= end) {
        // An empty window sends the next get here again, so the source is asked once more after
        // its end.
        next_ = end_ = nullptr;
        return SD_EOF;
    }
    next_ = begin + 1;
    end_ = end;
    return *begin;
}

bool SdInput::widen() {
    // A pushed-back byte has a window of its own: nothing to widen.
    if (inPush_ || !next_) return false;
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
    if (!extend(next_, begin, end)) return false;
    next_ = begin;
    end_ = end;
    return true;
}

void SdInput::unread(int& pushed, const unsigned char*& begin, const unsigned char*& end) const {
    // inPush_ stays set after the pushed byte is read, until nextWindow runs, so the flag alone
    // does not mean a byte is waiting.
    pushed = inPush_ && next_ < end_ ? pushed_ : SD_EOF;
    begin = inPush_ ? savedNext_ : next_;
    end = inPush_ ? savedEnd_ : end_;
}

size_t SdStringInput::remaining() const {
    int pushed;
    const unsigned char* begin;
    const unsigned char* end;
    unread(pushed, begin, end);
    // With "abc", reading 'a' and pushing it back leaves two bytes in the saved window plus the
    // pushed one: 3.
    size_t left = size_t(end - begin) + (pushed != SD_EOF);
    return given_ ? left : left + bytes_.size();
}

bool SdStringInput::fill(const unsigned char*& begin, const unsigned char*& end) {
    if (given_) return false;
    given_ = true;
    begin = reinterpret_cast<const unsigned char*>(bytes_.data());
    end = begin + bytes_.size();
    return true;
}

SdFileInput::~SdFileInput() {
    int pushed;
    const unsigned char* begin;
    const unsigned char* end;
    unread(pushed, begin, end);
    // ungetc hands bytes back last in, first out, so the pushed byte, which must be read first,
    // goes second.
    if (begin < end) std::ungetc(*begin, f_);
    if (pushed != SD_EOF) std::ungetc(pushed, f_);
}

bool SdFileInput::fill(const unsigned char*& begin, const unsigned char*& end) {
    int c = std::getc(f_);
    if (c == EOF) return false;
    byte_ = static_cast<unsigned char>(c);
    begin = &byte_;
    end = begin + 1;
    return true;
}

SdTextInput::~SdTextInput() {
    int pushed;
    const unsigned char* begin;
    const unsigned char* end;
    unread(pushed, begin, end);
    in_.giveBack(begin, end);
    if (pushed != SD_EOF) in_.unget(pushed);
}

// Bytes that do not fit in what is held: the held bytes are handed on a
// full block at a time (which the file outputs take without a copy).
bool SdOutput::writeThrough(const void* bytes, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    if (begin_ == end_) {
        if (!writeBytes(p, n)) failed_ = true;
        return !failed_;
    }
    for (;;) {
        const size_t taken = std::min(n, size_t(end_ - next_));
        std::memcpy(next_, p, taken);
        next_ += taken;
        p += taken;
        n -= taken;
        if (n == 0) return !failed_;
        // With 65530 of 65536 bytes held, a write of 10 copies 6, flushes, then copies 4. A block
        // filled exactly stays held until more comes.
        if (!flush()) return false;
    }
}

bool SdOutput::flush() {
    const size_t n = size_t(next_ - begin_);
    // Emptied before the write, so bytes that fail are dropped, and after a failure nothing more
    // reaches writeBytes.
    next_ = begin_;
    if (n > 0 && !failed_ && !writeBytes(begin_, n)) failed_ = true;
    return !failed_;
}

// What "%ld" writes, by hand: the numbers in the groups of every index and
// contents entry pass here.
bool SdOutput::printNumber(long value) {
    char buf[24];
    char* p = buf + sizeof buf;
    // Negating as unsigned also works for the lowest long, whose positive value does not fit a
    // long.
    unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value)
                                        : static_cast<unsigned long>(value);
    // The digits are made last first; the body runs at least once, so 0 gives "0".
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) *--p = '-';
    return write(p, size_t(buf + sizeof buf - p));
}

bool SdStringOutput::writeBytes(const void* bytes, size_t n) {
    size_t room = limit_ > text_.size() ? limit_ - text_.size() : 0;
    // The part that fits is kept even when the write fails.
    size_t taken = std::min(n, room);
    try {
        text_.append(static_cast<const char*>(bytes), taken);
    } catch (const std::bad_alloc&) {
        sd_outOfMemory();
    }
    return taken == n;
}

SdTextOutput::SdTextOutput(TextOutput& out) : out_(out) {
    try {
        held_ = std::make_unique_for_overwrite<unsigned char[]>(HELD);
    } catch (const std::bad_alloc&) {
        sd_outOfMemory();
    }
    hold(held_.get(), HELD);
}

SdTextOutput::~SdTextOutput() {
    // Must happen here: in the base destructor writeBytes would no longer be this class's, and
    // held_ would be gone.
    flush();
}
