// The screen as a grid of half-line rows by character columns, as the
// terminal and headless drivers keep it: a glyph lives on the half-line it
// is drawn at, so erasing and moving act exactly on half-lines. A terminal
// row k shows half-lines 2k - 1 and 2k.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/dv_driver.h"

// Glyphs of the font at position 0 that are graphics rather than letters.
constexpr int GLYPH_RULE = 117; // the horizontal rule atop every window
constexpr int GLYPH_SOLID = 99; // a solid cell: XORed, it highlights

struct GridCell {
    uint8_t font = 0;
    uint8_t code = 0; // glyph code; 0 for an empty cell
    bool reverse = false;
    bool isRule() const { return font == 0 && code == GLYPH_RULE; }
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

class ScreenGrid {
  public:
    // Grids larger than this are cut: no terminal shows more.
    static constexpr int MAXROWS = 1000;
    static constexpr int MAXCOLS = 1000;

    // An empty grid of half-lines 0 to lastRow and columns 0 to lastCol.
    void reset(int lastRow, int lastCol);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Terminal rows the grid needs.
    int lines() const { return rows_ / 2 + 1; }

    // What the drivers' operations do to the grid; each returns whether a
    // cell changed.
    bool glyph(GlyphOp op, int row, int col, const unsigned char* bitmap, int top, int bot);
    bool erase(int r1, int c1, int r2, int c2);
    bool move(int r1, int c1, int r2, int c2, int dr, int dc);

    const GridCell& at(int row, int col) const;
    // The cell terminal row `line` shows at `col`: the later of its two
    // half-lines that holds a glyph, reversed when either is.
    GridCell shown(int line, int col) const;

    // A terminal row as UTF-8 text (the rule as U+2500), trailing blanks
    // cut; and the same row with "#" where a cell is reversed.
    std::string text(int line) const;
    std::string reversed(int line) const;
    // Every terminal row, each ended by a line feed.
    std::string dump() const;

  private:
    bool inside(int row, int col) const {
        return row >= 0 && row < rows_ && col >= 0 && col < cols_;
    }
    GridCell& cell(int row, int col) { return cells_[static_cast<size_t>(row) * cols_ + col]; }

    int rows_ = 0, cols_ = 0;
    std::vector<GridCell> cells_;
};

// The Unicode character a cell shows: the rule, a blank for an empty cell,
// else the PC character of its glyph.
char32_t dv_cellChar(const GridCell& cell);

// A character as UTF-8.
std::string dv_utf8(char32_t c);
