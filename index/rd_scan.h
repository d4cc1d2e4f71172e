// Document word scanning: cutting the text of a structured document into
// candidate words, telling index words from other tokens, and reading an
// index document's entries together with their page references.
//
// `Document` walks a document paragraph by paragraph; the caller reads each
// paragraph with sd_readPar, hands its run to the Document and scans it with
// `read` (or `index`), then asks rd_nextPar for the next one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdoc/sd_tree.h"

class SdInput;

namespace vorlex {

class Word;

// Room for one cut token: MAXPHRASELEN x MAXWORDLEN bytes.
constexpr int RD_BUFLEN = 240;
// The escape byte of font marks inside word texts of the structured build.
constexpr char RD_FONTMARK = 5;

// c when c is a font position character ("0" to "9", codes 33 to 42), else 0.
int rd_isFontChange(int c);
// Whether character c in the font at position character `font` ends a word.
int rd_isSeparator(int c, int font);
// Whether a cut token is an index word.
int rd_isWord(const char* text);
// The same, telling also whether the text holds the build's escape byte
// (which a phrase's separator begins with).
int rd_isWord(const char* text, bool& marked);

class Document {
  public:
    SdInput* fi = nullptr;
    int chapter = 0;
    int16_t page = 0;
    size_t col = 0; // position of the current element in `run`
    char font = STANDARD_FONT;
    BufRef run; // the paragraph or box cell being scanned

    static constexpr char STANDARD_FONT = '1';

    virtual ~Document() = default;

    // Finds the first paragraph of the body: 1 with its PAR group open, 0
    // when the document has none at this level. Declares the fonts of the
    // document's FONT groups in automatic runs.
    int open(SdInput& input, int chapterNumber);
    // Sets the run to scan, from its start in the standard font.
    void scan(const BufRef& text);

    virtual int look(); // the current character, or -1 at a box or the end
    virtual void eat();

    void skipWhite();
    char* getWord(char* buffer, int buflen);
    // The next index word into `token` (RD_BUFLEN bytes) and the page it
    // starts on; false at the end of the text.
    bool readToken(char* token, int16_t& start);
    // The same, telling whether the word holds the escape byte (rd_isWord).
    bool readToken(char* token, int16_t& start, bool& marked);
    Word* read();  // the next index word, or null at the end of the text
    Word* index(); // the next entry of an index document with its pages
    int setpage(int p);

    // Whether the element at the scan position is a box.
    bool atBox() const;
    // The word table's hash (cd_hash) of `token`, the token just read, when
    // the scanner knows it cheaply; -1 when it does not.
    int tokenHash(const char* token) const;

  private:
    // Skips separator characters; true when it stopped at another character.
    bool skipSeparatorRun();
    char* cutToken(char* buffer, int buflen); // getWord from the scan position
    int plainRun(char* buffer, int& i, int limit);
    bool isWord(const char* token, bool& marked) const;

    // What cutToken learnt of the token it cut: the word bits
    // of its plain runs' characters, and whether any other was stored.
    unsigned char plainBits_ = 0;
    bool general_ = false;
    int length_ = 0; // of the token cut
};

// 1 when another paragraph of the same block follows (its PAR group is then
// open), 0 at the end of the block or of the input.
int rd_nextPar(SdInput& input);

// Forgets the token `Document::index` holds back for its next call.
void rd_clearLookahead();

} // namespace vorlex
