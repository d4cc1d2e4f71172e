// The fast path of structured-format reading: a paragraph scanned straight
// from the input bytes, without building its tree.
//
// `rd_framePar` first finds where the paragraph ends, walking its bytes as
// the tree reader (sd_readPar) would consume them. Inside boxes and notes
// it only counts parentheses, which agrees with the tree reader's nested
// group readers unless a tag holds an opening parenthesis, or an E or
// MCELL group takes a parenthesis or backslash as its character: such a
// paragraph, or one whose bytes end first, is left to the tree reader.
//
// A paragraph whose run holds no box is then scanned by SdBytesDocument,
// which presents the run's bytes as the character stream SdDocument
// presents the run's tree: the same characters in the same fonts, the same
// page ends, notes and other groups passed over. So the shared word-level
// operations cut the same tokens from either.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "index/rd_words.h"
#include "screen/ft_fonts.h"

namespace vorlex {

// What framing made of the bytes of a paragraph whose PAR tag was read.
enum class FrameKind {
    Plain,   // complete, its run holds no box: SdBytesDocument reads it
    Box,     // complete, its run holds a box: the tree reader reads it
    More,    // the bytes end inside the paragraph
    General, // only the tree reader knows where it ends
};

struct ParFrame {
    FrameKind kind = FrameKind::More;
    size_t end = 0;      // the paragraph's bytes, its closing parenthesis included
    size_t runBegin = 0; // its run: the bytes inside the first T group
    size_t runEnd = 0;
    // The run holds an element (anything but font groups): the tree's run
    // does not begin with its end, and the paragraph is scanned.
    bool scanned = false;
};

// What framing learnt of the last paragraph's groups before its run: the
// paragraphs of a document mostly open with the same bytes.
class FrameMemo {
  public:
    // The length of the bytes before the run when `bytes` (n of them) open
    // as the paragraph remembered does; else 0.
    size_t runBegin(const unsigned char* bytes, size_t n) const {
        const size_t k = head_.size();
        return k != 0 && n >= k && std::memcmp(bytes, head_.data(), k) == 0 ? k : 0;
    }
    void remember(const unsigned char* bytes, size_t runBegin) {
        head_.assign(reinterpret_cast<const char*>(bytes), runBegin);
    }

  private:
    std::string head_; // the bytes before the run, its T tag's blank included
};

// Frames the paragraph at the start of `bytes` (n of them), read just after
// its PAR tag. With a memo, the paragraph's groups before its run are passed
// at once when they are the same bytes as the last paragraph's; framing
// walks only the bytes before the run to find where it begins, so the same
// bytes give the same beginning.
ParFrame rd_framePar(const unsigned char* bytes, size_t n, FrameMemo* memo = nullptr);

// The quick steps (rd_scan.h) of a run's bytes taken as characters.
extern const unsigned char* const rd_runQuickSteps;

class SdBytesDocument final : public WordScan<SdBytesDocument> {
  public:
    // Sets the run to scan, from its start in the standard font: the bytes
    // of a Plain frame's run, which stay valid while it is scanned.
    void scan(const unsigned char* run, size_t length);

    int look() override; // the current character, or -1 at the end
    void eat() override;

    // The stream's fast paths and encoding (rd_words.h).
    bool skipSeparatorRun();
    int plainRun(char* buffer, int& i, int limit);
    void storeChar(char* buffer, int& i, int c);
    // Between two groups every character is in the run's font.
    bool quickToken(char* buffer, int& length, unsigned char& bits, int& hash) {
        const char f = runFontChar_;
        if (!ft_isAlphaFont(f)) return false;
        const unsigned char* quick = rd_runQuickSteps;
        const unsigned char* const d = d_;
        const unsigned char* const end = d + end_;
        const unsigned char* p = rd_skipQuickSeparators(d + at_, end, quick);
        if (p > d + at_) font = f;
        at_ = static_cast<size_t>(p - d);
        // Stopped by the cut limit, the token is the general loop's; at the
        // run's end, look ends it as a separator would.
        p = cutQuick(p, end, quick, buffer, length, bits, hash);
        if (!p) return false;
        font = f;
        at_ = static_cast<size_t>(p - d);
        return true;
    }

    // WordScan::quickWords with the scan's state held in locals from one
    // token to the next (a token's bytes are stored through a char pointer,
    // which could be any member): the same tokens, the same state after.
    template <class Sink> void quickWords(Sink& sink) {
        const char f = runFontChar_;
        if (!ft_isAlphaFont(f) || !ft_isAlphaFont(STANDARD_FONT)) {
            WordScan::quickWords(sink);
            return;
        }
        const unsigned char* const quick = rd_runQuickSteps;
        const unsigned char* const d = d_;
        const unsigned char* const end = d + end_;
        const unsigned char* p = d + at_;
        const unsigned char* const first = p;
        const int16_t start = page;
        int length = 0;
        unsigned char bits = 0;
        int hash = -1;
        bool taken = false;
        const bool letters = lettersQuick_;
        // A piece of the run at a time, its words written at a cursor with
        // room for them all: words that start in the piece, and one more.
        // The last piece is cut up to the token that is not quick, as the
        // end of the run is one.
        // Where the next token starts, when the cut of the one before knew.
        const unsigned char* next = nullptr;
        for (bool going = true; going && !sink.full();) {
            const unsigned char* const piece = end - p > QUICKPIECE ? p + QUICKPIECE : end;
            auto out = sink.cursor(static_cast<size_t>(piece - p));
            while (!out.full() && (p < piece || piece == end)) {
                p = next ? next : rd_skipQuickSeparators(p, end, quick);
                next = nullptr;
                char* const buffer = out.slot();
                // As quickToken decides it; the common token sixteen bytes at a time.
                const unsigned char* q = nullptr;
                if (letters && end - p >= 16)
                    q = rd_cutLetters(p, end, quick, buffer, length, bits, hash, next);
                if (!q) q = cutQuick(p, end, quick, buffer, length, bits, hash);
                if (!q) {
                    going = false;
                    break;
                }
                taken = true;
                p = q;
                if (rd_isPlainWord(buffer, bits, length)) out.commit(length, false, start, hash);
            }
            sink.take(out);
        }
        if (p > first) font = f;
        at_ = static_cast<size_t>(p - d);
        quickWordsDone(length, taken, bits, hash);
    }

  private:
    // The most bytes of a run quickWords gives the batch room for at once.
    static constexpr ptrdiff_t QUICKPIECE = 4096;

    // Passes the group opening at the scan position, as its element in the
    // tree is passed: a font group sets the run's font, a page end counts.
    void passGroup();
    void setRunFont(int number);

    const unsigned char* d_ = nullptr;
    size_t at_ = 0;
    size_t end_ = 0;
    int runFont_ = 1;              // the number the run's last font group set
    char runFontChar_ = STANDARD_FONT; // its position character
    bool lettersQuick_ = false;        // rd_cutLetters may cut its tokens
};

} // namespace vorlex
