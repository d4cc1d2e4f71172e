// The word stream of a line-format (format 3) document: the format line and
// the header are read by `open`, which declares the header's fonts; the body
// is offered a main row at a time as a character stream, its upper and lower
// rows passed over, its backslash codes interpreted, a row's end delivered as
// a blank and a hyphen before "\A" joining a row to the next. The shared
// word-level operations scan it.
//
// Rows are read whole from the decoded blocks of a text-mode input, in place
// where a line lies within one block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "index/rd_words.h"
#include "screen/ft_fonts.h"

class TextInput;

namespace vorlex {

// The quick steps (rd_scan.h) of row bytes; a hyphen is QS_OTHER, as it may
// join its row to the next.
extern const unsigned char* const ld_quickSteps;

class LdDocument final : public WordScan<LdDocument> {
  public:
    LdDocument() = default;
    LdDocument(const LdDocument&) = delete;
    LdDocument& operator=(const LdDocument&) = delete;

    TextInput* fi = nullptr;
    size_t col = 0; // read position in the current row

    // Reads the format line and the header, declaring the fonts of its "\U"
    // lines. 1 when the body was found: its first row is current, page 1,
    // font "1". 0 otherwise: a file that is no line-format document (its
    // first line no format line, or a header line without a backslash) is
    // read as text from the line where reading stopped, in font "1"; a file
    // that ended in the header, or a font declaration that conflicts with an
    // earlier one, leaves nothing to read.
    int open(TextInput& input, int chapterNumber);
    // Whether `open` also loads the screen glyphs of each font it declares
    // (an interactive run shows words in their fonts). A font whose screen
    // font cannot be loaded stays declared without glyphs.
    bool loadGlyphs = false;
    // The name of the font whose declaration stopped `open`, or null.
    const char* fontConflict() const { return conflict_.empty() ? nullptr : conflict_.c_str(); }

    // Reads rows up to one beginning "\=", the current row tested first.
    void skipBlock();
    // Leaves the current row, counting a page when it holds a form feed, and
    // reads on to the next main row: 1, or 0 when the text ended.
    int getrow();

    // The next character (0 to 255), a form feed (12), or -1 at the end of
    // the text; the row's end and every blank code read as a blank.
    int look() override;
    void eat() override;

    // The stream's fast paths and encoding (rd_words.h).
    bool skipSeparatorRun();
    int plainRun(char* buffer, int& i, int limit);
    void storeChar(char* buffer, int& i, int c);
    // In an alphabetic font, a row's blanks and separators are what look
    // and eat pass one byte at a time, and its plain characters what
    // plainRun copies; the row's end is a blank, eaten by reading the next
    // row. A token is taken only when it ends at a blank or separator of
    // its row (or the row's end) before the cut limit.
    bool quickToken(char* buffer, int& length, unsigned char& bits, int& hash) {
        if (!fastPaths || !ft_isAlphaFont(font) || !quickSeparators()) return false;
        const unsigned char* quick = ld_quickSteps;
        const unsigned char* const r = row_;
        const unsigned char* const rowEnd = r + length_;
        const unsigned char* p =
            cutQuick(r + col, rowEnd, quick, buffer, length, bits, hash, HyphenStays{*this});
        if (!p) return false;
        col = static_cast<size_t>(p - r);
        return true;
    }

    // WordScan::quickWords with the row's bytes and the token's state held
    // in locals from one token to the next (a token's bytes are stored
    // through a char pointer, which could be any member): each token
    // decided as quickToken decides it, the same state after.
    template <class Sink> void quickWords(Sink& sink) {
        if (!fastPaths || !ft_isAlphaFont(STANDARD_FONT)) {
            WordScan::quickWords(sink);
            return;
        }
        const unsigned char* const quick = ld_quickSteps;
        const bool letters = lettersQuick_;
        int length = 0;
        unsigned char bits = 0;
        int hash = -1;
        bool taken = false;
        // Row by row; reading the next row changes no font. The row's words
        // are written at a cursor with room for them all, so that the batch
        // does not fail to grow with the scan position in locals; a longer
        // row's words go the general way.
        while (!ended_ && !sink.full() && ft_isAlphaFont(font)) {
            if (length_ - col > QUICKROW) {
                quickWordsDone(length, taken, bits, hash);
                WordScan::quickWords(sink);
                return;
            }
            auto out = sink.cursor(length_ - col);
            const unsigned char* const r = row_;
            const unsigned char* const rowEnd = r + length_;
            const unsigned char* const readable = readable_;
            const unsigned char* p = r + col;
            // Where the next token starts, when the cut of the one before knew.
            const unsigned char* next = nullptr;
            for (;;) {
                p = next ? next : rd_skipQuickSeparators(p, rowEnd, quick);
                next = nullptr;
                if (p == rowEnd) break; // on to the next row
                char* const buffer = out.slot();
                // The common token sixteen bytes at a time: letters up to a
                // separator or the row's end, no hyphen.
                const unsigned char* q = nullptr;
                if (letters && readable - p >= 16)
                    q = rd_cutLetters(p, rowEnd, quick, buffer, length, bits, hash, next);
                if (!q)
                    q = cutQuick(p, rowEnd, quick, buffer, length, bits, hash, HyphenStays{*this});
                if (!q) {
                    sink.take(out);
                    col = static_cast<size_t>(p - r);
                    quickWordsDone(length, taken, bits, hash);
                    return;
                }
                taken = true;
                p = q;
                if (rd_isPlainWord(buffer, bits, length)) out.commit(length, false, page, hash);
                if (out.full()) {
                    sink.take(out);
                    col = static_cast<size_t>(p - r);
                    quickWordsDone(length, taken, bits, hash);
                    return;
                }
            }
            sink.take(out);
            col = length_;
            getrow();
        }
        quickWordsDone(length, taken, bits, hash);
    }

    // The longest rest of a row quickWords cuts in one go.
    static constexpr size_t QUICKROW = 4096;

    // Off, the word-level operations take every character through look and
    // eat; the tokens are the same, and tests compare the two.
    bool fastPaths = true;

    // The current row without its line end; empty at the end of the text.
    std::string_view row() const {
        return std::string_view(reinterpret_cast<const char*>(row_), length_);
    }
    bool ended() const { return ended_; }

  private:
    bool readLine();
    bool rowBegins(const char* text) const;
    bool upperOrLower() const { // "\+" or "\-"
        return length_ >= 2 && row_[0] == '\\' && (row_[1] == '+' || row_[1] == '-');
    }
    bool declareFont();
    void beginText();
    void end();
    // Passes the blanks and separators before a quick token, row after row:
    // false when the text ends first.
    bool quickSeparators() {
        const unsigned char* quick = ld_quickSteps;
        for (;;) {
            if (ended_) return false;
            const unsigned char* const r = row_;
            const unsigned char* const rowEnd = r + length_;
            const unsigned char* const p = rd_skipQuickSeparators(r + col, rowEnd, quick);
            col = static_cast<size_t>(p - r);
            if (p < rowEnd) return true;
            getrow();
        }
    }
    // For the quick token: a hyphen is a plain character of its row unless
    // it joins the row to the next.
    struct HyphenStays {
        const LdDocument& doc;
        bool operator()(const unsigned char* p) const {
            return *p == '-' && !doc.joinsNextRow(static_cast<size_t>(p - doc.row_));
        }
    };
    bool joinsNextRow(size_t at) const {
        return at + 2 < length_ && row_[at + 1] == '\\' && row_[at + 2] == 'A';
    }

    const unsigned char* row_ = nullptr; // the current row, in a block or in own_
    size_t length_ = 0;
    // Where the bytes that can be read from the row on end: a row read in
    // place is followed by its line feed and the rest of the block.
    const unsigned char* readable_ = nullptr;
    bool ended_ = true;                   // the text has ended (or not begun)
    const unsigned char* next_ = nullptr; // the block's bytes not yet taken
    const unsigned char* end_ = nullptr;
    std::string own_; // a line that ran across blocks
    std::string conflict_;
    // rd_cutLetters may cut its tokens: the run's sort order, fixed before
    // any document is read, folds letters as it expects.
    bool lettersQuick_ = false;
};

} // namespace vorlex
