#include "sdoc/sd_scan.h"

#include <cstring>
#include <string_view>

#include "sdoc/sd_bytes.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_tree.h"

namespace {

// sd_isSpecial looked up: the scan asks it of every stretch's first bytes.
struct SpecialBytes {
    bool byte[256] = {};
    SpecialBytes() {
        for (int c = 0; c < 256; ++c)
            byte[c] = sd_isSpecial(static_cast<unsigned char>(c));
    }
};
const SpecialBytes specialBytes;

bool isSpecial(unsigned char c) {
    return specialBytes.byte[c];
}

// The bytes that sd_readTag stores and the writer's opening writes as they
// are. '(' would be part of the tag but not of the nesting: kept out.
struct TagBytes {
    bool byte[256] = {};
    TagBytes() {
        for (int c = 1; c < 256; ++c)
            byte[c] = c != '(' && c != ')' && c != '\\' && !sd_isWhite(c);
    }
};
const TagBytes tagBytes;

bool isTagByte(unsigned char c) {
    return tagBytes.byte[c];
}

// A tag compared with a name: most tags are one byte, and the length alone
// tells most of them apart.
template <size_t N> bool is(std::string_view tag, const char (&name)[N]) {
    return tag.size() == N - 1 && std::memcmp(tag.data(), name, N - 1) == 0;
}

// How the writer follows an E group: with a line end when another element
// comes after it. The reader takes one line end after the group.
enum class AfterE { None, WithLine, WithoutLine };

class Scanner {
  public:
    Scanner(const unsigned char* b, size_t n, int watch, SdParScan& s)
        : b_(b), n_(n), watch_(watch), s_(s) {}

    void paragraph() {
        size_t runAt = 0;
        if (!knownHead(runAt)) {
            if (!head(runAt)) return;
            s_.head.assign(reinterpret_cast<const char*>(b_), runAt);
            s_.headSame = same_;
        }
        p_ = runAt;
        if (!run()) return;
        // The run's close must close the paragraph too: a tail is kept by
        // the reader, and written after a line end.
        if (p_ >= n_) {
            ranOut();
            return;
        }
        if (b_[p_] != ')') return;
        s_.end = p_ + 1;
        s_.plain = true;
    }

    // Whether the bytes ended before the paragraph did (more of them might
    // make it plain).
    bool cut() const { return cut_; }

  private:
    // Paragraphs in a row mostly have the same head: bytes equal to the
    // head last scanned read as it did.
    bool knownHead(size_t& runAt) {
        const std::string& last = s_.head;
        if (last.empty() || last.size() > n_ || std::memcmp(b_, last.data(), last.size()) != 0)
            return false;
        runAt = last.size();
        same_ = s_.headSame;
        return true;
    }

    // The head up to the run's first element; the writer puts it on a line
    // of its own: no line end in it but the one before the T group.
    bool head(size_t& runAt) {
        size_t lines = 0;
        size_t lastLine = 0;
        for (size_t p = 0; p < n_;) {
            const unsigned char c = b_[p];
            if (c == '\n') {
                ++lines;
                lastLine = p++;
            } else if (c == '\\') {
                p += 2; // both bytes are kept
            } else if (c == ')') {
                return false; // a paragraph without a run
            } else if (c != '(') {
                ++p;
            } else {
                std::string_view tag;
                size_t q = p + 1;
                if (!readTag(q, tag)) return false;
                if (is(tag, "T")) {
                    same_ = lines == 1 && lastLine + 1 == p;
                    runAt = q;
                    return true;
                }
                if (!skipContent(q)) return false;
                p = q;
            }
        }
        return ranOut();
    }

    bool ranOut() {
        cut_ = true;
        return false;
    }

    // A tag at q (after its parenthesis) followed by a blank; q is left
    // after the blank.
    bool readTag(size_t& q, std::string_view& tag) {
        const size_t start = q;
        while (q < n_ && isTagByte(b_[q]) && q - start < SD_TAGLEN - 1)
            ++q;
        if (q >= n_) return ranOut();
        if (q == start || b_[q] != ' ') return false;
        tag = std::string_view(reinterpret_cast<const char*>(b_) + start, q - start);
        ++q;
        return true;
    }

    // The rest of a group, as sd_copyGroup reads it; q is left after its close.
    bool skipContent(size_t& q) {
        for (long depth = 1; q < n_;) {
            const unsigned char c = b_[q++];
            if (c == '\\') {
                ++q;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return true;
            }
        }
        return ranOut();
    }

    // The run's elements up to its close (left at p_).
    bool run() {
        while (p_ < n_) {
            const unsigned char c = b_[p_];
            if (c == ')') return endOfRun();
            if (!isSpecial(c)) {
                // Many stretches are a character or two between groups.
                size_t q = p_ + 1;
                if (q < n_ && !isSpecial(b_[q])) q = size_t(sd_findSpecial(b_ + q, b_ + n_) - b_);
                plainChars(p_, q);
                p_ = q;
            } else if (c == '\\') {
                if (p_ + 1 >= n_) return ranOut();
                escape(b_[p_ + 1]);
                p_ += 2;
            } else if (c == '\t' || c == '\n') {
                same_ = false; // read as a blank
                character(p_, ' ');
                ++p_;
            } else if (c != '(') {
                element(); // a byte no character can be: kept as a group
                ++p_;
            } else if (!group()) {
                return false;
            }
        }
        return ranOut();
    }

    bool endOfRun() {
        if (!stopped_ && (pending_ > 0 || afterE_ == AfterE::WithLine || elements_ == 0))
            same_ = false;
        ++p_;
        finish();
        return true;
    }

    void escape(unsigned char x) {
        if (x == 'c' || x == 'h' || x == 'H' || x <= SD_MAXCODE) {
            element();
            return;
        }
        // The writer escapes only these; any other byte it writes bare.
        if (x != '\\' && x != '(' && x != ')') same_ = false;
        character(p_, x);
    }

    // A group inside the run, from its parenthesis at p_.
    bool group() {
        const size_t at = p_;
        size_t q = p_ + 1;
        std::string_view tag;
        if (!readTag(q, tag)) return false;
        if (is(tag, "BOX") || is(tag, "N") || is(tag, "MCELL")) return false;
        if (is(tag, "F")) {
            if (!fontChange(at, q)) return false;
        } else if (is(tag, "E")) {
            if (q + 1 >= n_) return ranOut();
            if (b_[q + 1] != ')') return false;
            element();
            if (!stopped_) s_.ends += static_cast<char>(b_[q]);
            q += 2;
            const bool line = q < n_ && b_[q] == '\n';
            if (line) ++q;
            afterE_ = line ? AfterE::WithLine : AfterE::WithoutLine;
        } else {
            if (is(tag, "S"))
                stopAt(at);
            else
                element();
            if (!skipContent(q)) return false;
        }
        p_ = q;
        return true;
    }

    // "(F n)" with n the digits of a number: the reader keeps its low byte.
    bool fontChange(size_t at, size_t& q) {
        const size_t digits = q;
        unsigned v = 0;
        while (q < n_ && b_[q] >= '0' && b_[q] <= '9' && q - digits < 5)
            v = v * 10 + unsigned(b_[q++] - '0');
        if (q >= n_) return ranOut();
        if (q == digits || b_[q] != ')') return false;
        ++q;
        const int font = int(v & 0xFF);
        // As the writer writes it: the font's own digits.
        const bool written = v <= 255 && (b_[digits] != '0' || q - digits == 2);
        if (!stopped_) {
            if (pending_ == 0) pendingAt_ = at;
            ++pending_;
            pendingWritten_ = pending_ == 1 && written;
        }
        readFont_ = font;
        return true;
    }

    // Plain bytes [p, q): characters of the reader's font.
    void plainChars(size_t p, size_t q) {
        if (stopped_ && readFont_ != watch_) return;
        if (stopped_ || readFont_ == watch_) {
            for (; p < q; ++p)
                character(p, b_[p]);
            return;
        }
        character(p, b_[p]);
        elements_ += q - p;
        // The rest follows a character: no font change or E group waits,
        // but after a blank the writer may still owe the font.
        if (readFont_ != writeFont_) {
            while (++p < q && b_[p] == ' ') {
            }
            if (p < q) {
                same_ = false;
                writeFont_ = readFont_;
            }
        }
    }

    void character(size_t at, unsigned char ch) {
        if (stopped_) {
            if (readFont_ == watch_ && ch != ' ') s_.watched.set(ch);
            return;
        }
        if (readFont_ == watch_ && ch != ' ') {
            s_.watched.set(ch);
            stopAt(at);
            return;
        }
        if (ch != ' ' && readFont_ != writeFont_) {
            // The writer puts the font change directly before it.
            if (pending_ != 1 || !pendingWritten_) same_ = false;
            writeFont_ = readFont_;
            pending_ = 0;
        }
        element();
    }

    // An element that is not a character of the scan's font: the writer
    // puts no font change before it.
    void element() {
        if (stopped_) return;
        if (pending_ > 0 || afterE_ == AfterE::WithoutLine) same_ = false;
        pending_ = 0;
        afterE_ = AfterE::None;
        ++elements_;
    }

    // The rest of the run is read as a run from `at` on.
    void stopAt(size_t at) {
        if (stopped_) return;
        // The writer ends an E group's line before the next element only,
        // and the rest, once numbered, may hold none: the bytes after an E
        // group are not yet known to be what it writes.
        if (afterE_ != AfterE::None) same_ = false;
        stopped_ = true;
        s_.restAt = at;
        s_.copyEnd = pending_ > 0 ? pendingAt_ : at;
        s_.readFont = readFont_;
        s_.writeFont = writeFont_;
        s_.restIsRun = elements_ == 0;
    }

    void finish() {
        s_.stopped = stopped_;
        s_.same = same_;
    }

    const unsigned char* b_;
    size_t n_;
    int watch_;
    SdParScan& s_;
    size_t p_ = 0;
    bool same_ = true;
    bool stopped_ = false;
    int readFont_ = 1;
    int writeFont_ = 1;
    int pending_ = 0;             // font changes read since the last element
    bool pendingWritten_ = false; // the only one is written as the writer writes it
    size_t pendingAt_ = 0;        // where the first of them begins
    AfterE afterE_ = AfterE::None;
    size_t elements_ = 0;
    bool cut_ = false;
};

} // namespace

void sd_scanPar(const unsigned char* begin, const unsigned char* end, int watch, SdParScan& scan) {
    scan.plain = scan.same = scan.stopped = scan.restIsRun = scan.cut = false;
    scan.restAt = scan.copyEnd = scan.end = 0;
    scan.readFont = scan.writeFont = 1;
    scan.ends.clear();
    scan.watched.reset();
    Scanner scanner(begin, size_t(end - begin), watch, scan);
    scanner.paragraph();
    scan.cut = !scan.plain && scanner.cut();
}
