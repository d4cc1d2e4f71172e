#include "sdoc/sd_stream.h"

#include <algorithm>
#include <new>

#include "sdoc/sd_tree.h"

int SdStringInput::get() {
    if (pushed_ != SD_EOF) {
        int c = pushed_;
        pushed_ = SD_EOF;
        return c;
    }
    if (pos_ >= bytes_.size()) return SD_EOF;
    return static_cast<unsigned char>(bytes_[pos_++]);
}

void SdStringInput::unget(int c) {
    if (c != SD_EOF) pushed_ = c & 0xFF;
}

bool SdOutput::write(const void* bytes, size_t n) {
    if (n == 0) return true;
    bool ok = writeBytes(bytes, n);
    if (!ok) failed_ = true;
    return ok;
}

bool SdOutput::put(int c) {
    unsigned char b = static_cast<unsigned char>(c);
    return write(&b, 1);
}

bool SdOutput::printNumber(long value) {
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%ld", value);
    return write(buf, size_t(n));
}

bool SdStringOutput::writeBytes(const void* bytes, size_t n) {
    size_t room = limit_ > text_.size() ? limit_ - text_.size() : 0;
    size_t taken = std::min(n, room);
    try {
        text_.append(static_cast<const char*>(bytes), taken);
    } catch (const std::bad_alloc&) {
        sd_outOfMemory();
    }
    return taken == n;
}
