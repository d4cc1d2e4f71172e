// The word stream of a structured-format document: its body is walked
// paragraph by paragraph; the caller reads each paragraph with sd_readPar,
// hands its run to the document with `scan` and scans it with the shared
// word-level operations, then asks rd_nextPar for the next one.
#pragma once

#include <cstddef>

#include "index/rd_words.h"
#include "sdoc/sd_tree.h"

class SdInput;

namespace vorlex {

class SdDocument final : public WordScan<SdDocument> {
  public:
    SdInput* fi = nullptr;
    size_t col = 0;      // position of the current element in `run`
    BufRef run;          // the paragraph or box cell being scanned
    int depth = 0;       // groups of the body the walk is inside (MAIN, BLOCK)
    bool cutOff = false; // the input ended inside a group

    // Finds the first paragraph of the body: 1 with its PAR group open, 0
    // when the document has none at this level. Declares the fonts of the
    // document's FONT groups when `declareFonts` is set.
    int open(SdInput& input, int chapterNumber, bool declareFonts);
    // Sets the run to scan, from its start in the standard font.
    void scan(const BufRef& text);

    int look() override; // the current character, or -1 at a box or the end
    void eat() override;

    bool atBox() const override;
    bool holdsBox() const override;
    // Scans the cells of the box at the scan position as the writer writes
    // them (sd_cellsToWrite), a cell never filled as an empty text, so that a
    // document and its round trip index alike.
    int eachCell(CellScan& scan) override;

    // The stream's fast paths and encoding (rd_words.h).
    bool skipSeparatorRun();
    int plainRun(char* buffer, int& i, int limit);
    void storeChar(char* buffer, int& i, int c);
    bool quickToken(char*, int&, unsigned char&, int&) { return false; }
};

// Stores character c of `font`, just eaten, as the structured build encodes
// word texts: the symbol font's tilde becomes the phrase separator; every
// other character is stored whatever its font, a backslash twice.
void rd_storeStructured(char* buffer, int& i, int c, char font);

// 1 when another paragraph of the same block follows (its PAR group is then
// open), 0 at the end of the block or of the input.
int rd_nextPar(SdInput& input, SdDocument* doc = nullptr);
// Reads what follows the body to the end of the input, so that a document
// cut off after its last paragraph is known as such (doc.cutOff).
void rd_finish(SdInput& input, SdDocument& doc);

} // namespace vorlex
