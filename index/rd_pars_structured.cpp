#include "index/rd_pars_structured.h"

#include <cstdint>

#include "index/rd_direct_structured.h"
#include "platform/tx_text.h"

namespace vorlex {

namespace {

// A paragraph that would need a wider window than this is left to the tree
// reader, which reads any paragraph a piece at a time.
constexpr size_t MAXWIDE = 1 << 20;

} // namespace

WideInput::~WideInput() {
    int pushed;
    const unsigned char* begin;
    const unsigned char* end;
    unread(pushed, begin, end);
    const bool carried = !carry_.empty() && begin >= carry_.data() &&
                         begin <= carry_.data() + carry_.size();
    if (!carried) in_.giveBack(begin, end);
    if (pushed != SD_EOF) in_.unget(pushed);
}

bool WideInput::fill(const unsigned char*& begin, const unsigned char*& end) {
    if (draining_) return false;
    if (carried_) {
        carried_ = false;
        begin = carry_.data();
        end = begin + carry_.size();
        return true;
    }
    return in_.takeBlock(begin, end);
}

bool WideInput::extend(const unsigned char* unread, const unsigned char*& begin,
                       const unsigned char*& end) {
    return in_.extendBlock(unread, begin, end);
}

bool WideInput::widen() {
    // Where the window is the text input's block, the bytes not yet read
    // move to its front and the next ones are read after them, in place.
    if (SdInput::widen()) return true;
    // Else every byte not yet read is copied before the next block is
    // taken: the text input reuses its block's storage.
    int pushed;
    const unsigned char* begin;
    const unsigned char* end;
    unread(pushed, begin, end);
    std::vector<unsigned char>& wide = spare_;
    wide.assign(1, 0);
    if (pushed != SD_EOF) wide.push_back(static_cast<unsigned char>(pushed));
    wide.insert(wide.end(), begin, end);
    draining_ = true;
    for (;;) {
        const unsigned char* at;
        const unsigned char* stop;
        window(at, stop);
        consume(static_cast<size_t>(stop - at));
        if (get() == SD_EOF) break;
    }
    draining_ = false;
    const unsigned char* next;
    const unsigned char* nextEnd;
    const bool more = in_.takeBlock(next, nextEnd);
    // Should the block not fit, it goes back, and the window holds what it
    // held before.
    try {
        if (more) wide.insert(wide.end(), next, nextEnd);
    } catch (...) {
        in_.giveBack(next, nextEnd);
        carry_.swap(spare_);
        carried_ = true;
        get();
        throw;
    }
    carry_.swap(spare_);
    carried_ = true;
    get(); // the byte ahead of the window
    return more;
}

namespace {

// The words of a run, `length` bytes at `run`, into `words`.
void scanRun(const unsigned char* run, size_t length, TokenBatch& words) {
    SdBytesDocument text;
    text.page = 0;
    text.scan(run, length);
    words.begin(text);
    words.fill(text, SIZE_MAX);
}

} // namespace

void rd_readParagraph(WideInput& in, ReadParagraph& par, FrameMemo& memo) {
    const unsigned char* begin;
    const unsigned char* end;
    ParFrame frame;
    bool ended = false; // the input ends inside the paragraph
    for (;;) {
        in.window(begin, end);
        const size_t n = static_cast<size_t>(end - begin);
        frame = rd_framePar(begin, n, &memo);
        if (frame.kind != FrameKind::More || n >= MAXWIDE) break;
        if (!in.widen()) {
            in.window(begin, end);
            ended = true;
            break;
        }
    }
    switch (frame.kind) {
    case FrameKind::Plain:
        par.kind = ParKind::Words;
        par.scanned = frame.scanned;
        if (frame.scanned)
            scanRun(begin + frame.runBegin, frame.runEnd - frame.runBegin, par.words);
        in.consume(frame.end);
        return;
    case FrameKind::Box:
        par.kind = ParKind::Tree;
        par.bytes.assign(reinterpret_cast<const char*>(begin), frame.end);
        in.consume(frame.end);
        return;
    case FrameKind::More:
        if (ended) { // all there is: the tree reader finds it cut off
            const size_t n = static_cast<size_t>(end - begin);
            par.kind = ParKind::Tree;
            par.bytes.assign(reinterpret_cast<const char*>(begin), n);
            in.consume(n);
            return;
        }
        break;
    case FrameKind::General:
        break;
    }
    par.kind = ParKind::General;
}

} // namespace vorlex
