// The word-level operations both builds share (skipWhite, getWord, the
// token and its verdict), over the character stream of a format class
// `Stream` that derives from WordScan<Stream> and is final, so that every
// call below goes straight to its members. Besides look and eat, Stream
// offers:
//
//   bool skipSeparatorRun();
//       a fast path over its own storage: skips separators and tells
//       whether it stopped at another character (standing there, with
//       `font` set); false when it takes nothing.
//   int plainRun(char* buffer, int& i, int limit);
//       copies letters and other plain characters of alphabetic fonts into
//       the token, never the escape byte, adding their WordBits to
//       plainBits_; tells whether it stopped at a character that ends the
//       token. 0, with nothing copied, when it takes nothing.
//   void storeChar(char* buffer, int& i, int c);
//       stores character c of the current font, just eaten, as the build
//       encodes word texts.
//   bool quickToken(char* buffer, int& length, unsigned char& bits, int& hash);
//       the common token in one go: skips separators, then, when the token
//       there is plain characters of an alphabetic font up to a character
//       that ends it (standing there), copies them into the buffer as
//       plainRun would and tells their length, WordBits and cd_hash
//       (rd_plainHash, folded in as they are copied). False when it meets
//       anything else, having passed only separators (in any number of its
//       steps); the general loops take over there.
//
// Each fast path does exactly what look and eat would do for the
// characters it takes.
#pragma once

#include "index/rd_scan.h"
#include "screen/ft_fonts.h"

namespace vorlex {

template <class Stream> class WordScan : public Document {
  public:
    using Document::readToken;

    void skipWhite() override {
        // Stopped at a character that is no separator, the scan stands
        // where look would leave it.
        while (!self().skipSeparatorRun()) {
            int c = self().look();
            if (c == -1 || !rd_separatorIn(c, font)) return;
            self().eat();
        }
    }

    // A token of phrase separators alone is no token: the next one is cut.
    char* getWord(char* buffer, int buflen) override {
        do
            skipWhite();
        while (cutToken(buffer, buflen));
        return buffer;
    }

    int readToken(char* token, int16_t& start, bool& marked) override {
        for (;;) {
            // The quick token changes no page once its separators are
            // passed: it starts on the page it ends on.
            if (self().quickToken(token, length_, plainBits_, hash_)) {
                general_ = false;
                start = page;
                if (isWord(token, marked)) return length_;
            } else if (const int length = generalToken(token, start, marked); length >= 0) {
                return length;
            }
        }
    }

    // Reads the index words at the scan position into `sink` (TokenBatch)
    // while they are quick tokens: what readToken gives for them, without a
    // call per token. Stops at the first token that is not quick (standing
    // before it, past only separators) or once the sink is full.
    template <class Sink> void quickWords(Sink& sink) {
        const bool plainVerdict = ft_isAlphaFont(STANDARD_FONT);
        while (!sink.full()) {
            char* text = sink.slot();
            if (!self().quickToken(text, length_, plainBits_, hash_)) return;
            general_ = false;
            bool marked = false;
            if (plainVerdict ? rd_isPlainWord(text, plainBits_, length_) : rd_isWord(text, marked))
                sink.commit(length_, marked, page, hash_);
        }
    }

    int tokenHash(const char* token) const override {
        if (general_) return -1;
        return hash_ >= 0 ? hash_ : rd_plainHash(token, length_);
    }

  protected:
    // What a stream's own quickWords leaves as the quick token's last call
    // would have: `length` that of the last token tried, `bits` and `hash`
    // those of the last one taken, if any was.
    void quickWordsDone(int length, bool taken, unsigned char bits, int hash) {
        length_ = length;
        if (!taken) return;
        general_ = false;
        plainBits_ = bits;
        hash_ = hash;
    }

    // For a format whose quick token holds its plain bytes alone.
    struct NoMoreBytes {
        bool operator()(const unsigned char*) const { return false; }
    };

    // Cuts the quick token at p, its separators passed, from bytes whose
    // quick steps are `steps` and whose stretch ends at `end` (reading
    // yields the end of the text or a blank there): copies its plain bytes
    // into `buffer`, with any byte short of the cut limit that `moreBytes`
    // tells is plain where it stands. The token is quick when it holds a
    // byte and ends as rd_quickTokenEnds tells: then its end, with the
    // buffer ended and `bits` (WordBits) and `hash` (cd_hash) set; else
    // null. `length` is that of the bytes copied either way.
    template <class MoreBytes = NoMoreBytes>
    static const unsigned char* cutQuick(const unsigned char* p, const unsigned char* end,
                                         const unsigned char* steps, char* buffer, int& length,
                                         unsigned char& bits, int& hash, MoreBytes moreBytes = {}) {
        const unsigned char* const stop = end - p > CUTLIMIT ? p + CUTLIMIT : end;
        char* out = buffer;
        unsigned char b = 0;
        uint32_t h = 0;
        for (;;) {
            p = rd_copyPlain(p, stop, steps, out, b, h);
            if (p == stop || !moreBytes(p)) break;
            *out++ = static_cast<char>(*p);
            b |= steps[*p];
            h = cd_hashStep(h, *p++);
        }
        length = static_cast<int>(out - buffer);
        if (length == 0 || !rd_quickTokenEnds(p, stop, end, steps)) return nullptr;
        *out = '\0';
        bits = static_cast<unsigned char>(b >> QS_SHIFT);
        hash = rd_copiedHash(h, buffer, length);
        return p;
    }

    // Room a token leaves at the end of its buffer, for a character the
    // general loop stores in several bytes, and so the most a token of
    // RD_BUFLEN bytes is cut to before it ends.
    static constexpr int STOREROOM = 6;
    static constexpr int CUTLIMIT = RD_BUFLEN - STOREROOM;

    unsigned char plainBits_ = 0; // what the plain runs learnt of the token being cut

  private:
    Stream& self() { return static_cast<Stream&>(*this); }

    // The token at the scan position through the general loops: its length
    // when it is an index word, 0 at the end of the text, -1 when reading
    // goes on. Out of the quick token's way.
    [[gnu::noinline]] int generalToken(char* token, int16_t& start, bool& marked) {
        skipWhite();
        start = page;
        if (cutToken(token, RD_BUFLEN)) return -1;
        if (token[0] == '\0') return 0;
        return isWord(token, marked) ? length_ : -1;
    }

    // Cuts the token at the scan position into `buffer`. The plain run is
    // tried before look: at a character both begin alike, and at anything
    // else the run stops at once and look takes over.
    //
    // The symbol font's tilde joins two word parts into a phrase, and only
    // two non-empty ones: a separator (with the comma kept before it, the
    // mark of a flipped phrase) is held back until a word part follows it,
    // so that separators at the start or the end of a token are dropped and
    // several in a row stand as the first of them. True when what was cut
    // held nothing but separators (the buffer is then empty, and reading
    // goes on after them).
    bool cutToken(char* buffer, int buflen) {
        int i = 0;
        plainBits_ = 0;
        general_ = false;
        hash_ = -1;
        const int limit = buflen - STOREROOM;
        char held[2 * 6]; // a kept comma and a separator, not yet stored
        int heldLength = 0;
        bool heldSeparator = false; // `held` ends in a separator
        bool droppedSeparator = false;
        for (int c; i < limit;) {
            if (heldLength == 0 && self().plainRun(buffer, i, limit)) break;
            if (i >= limit || (c = self().look()) == -1) break;
            if (c == ',' && ft_isAlphaFont(font)) {
                self().eat();
                if (self().look() == '~' && font == symbolFont) {
                    if (heldLength == 0) held[heldLength++] = ','; // else one more in a row
                    continue;
                }
                break;
            }
            if (rd_separatorIn(c, font)) break;
            const bool tie = c == '~' && font == symbolFont;
            // No room for a word part after a separator: the token ends
            // before the separator, and the character starts the next one.
            if (!tie && heldLength > 0 && i + heldLength >= limit) break;
            self().eat();
            if (tie) {
                if (i == 0) { // before any word part
                    heldLength = 0;
                    droppedSeparator = true;
                } else if (!heldSeparator) {
                    self().storeChar(held, heldLength, c);
                    heldSeparator = true;
                }
                continue;
            }
            if (heldLength > 0) {
                for (int k = 0; k < heldLength; ++k)
                    buffer[i++] = held[k];
                heldLength = 0;
                heldSeparator = false;
            }
            self().storeChar(buffer, i, c);
            general_ = true;
        }
        buffer[i] = '\0';
        length_ = i;
        return i == 0 && droppedSeparator;
    }

    // rd_isWord for the token just cut, from what its plain runs learnt
    // when nothing else was stored.
    bool isWord(const char* token, bool& marked) const {
        if (general_ || !ft_isAlphaFont(STANDARD_FONT)) return rd_isWord(token, marked);
        marked = false;
        return rd_isPlainWord(token, plainBits_, length_);
    }

    bool general_ = false; // a character was stored outside the plain runs
    int length_ = 0;       // of the token cut
    int hash_ = -1;        // its cd_hash, when the quick token computed it
};

} // namespace vorlex
