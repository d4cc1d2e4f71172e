/*
 * Applies drawing operations to an array of cells stored row by row and turns the result into
 * text. The drawing methods clip to the grid, so coordinates from a driver call may lie outside
 * it; reset must come first, since until then there are no cells and drawing changes nothing. For
 * reading, shown merges the two half-lines of a terminal row into one cell, and text, reversed and
 * dump are built on it.
 */
#include "screen/dv_grid.h"

#include <algorithm>

#include "screen/cp_unicode.h"
#include "screen/ft_fonts.h"
#include "screen/kb_keys.h"

namespace {

const GridCell emptyCell;

} // namespace

void ScreenGrid::reset(int lastRow, int lastCol) {
    rows_ = std::clamp(lastRow + 1, 1, MAXROWS);
    cols_ = std::clamp(lastCol + 1, 1, MAXCOLS);
    cells_.assign(static_cast<size_t>(rows_) * cols_, GridCell());
}

bool ScreenGrid::glyph(GlyphOp op, int row, int col, const unsigned char* bitmap, int top,
                       int bot) {
    int position, code;
    if (row < top || row > bot || !inside(row, col) || !ft_glyphOf(bitmap, position, code))
        return false;
    GridCell& c = cell(row, col);
    // A solid cell alters the highlight and leaves the letter beneath in place; XORing it twice
    // restores the cell.
    bool solid = position == 0 && code == GLYPH_SOLID;
    if (solid) {
        c.reverse = op == GlyphOp::Xor ? !c.reverse : true;
        return true;
    }
    GridCell drawn = c;
    drawn.font = static_cast<uint8_t>(position);
    drawn.code = static_cast<uint8_t>(code);
    // XORing a glyph onto itself removes it. A different glyph replaces the old one under either
    // operation, as a cell holds one code.
    if (op == GlyphOp::Xor && c.code == drawn.code && c.font == drawn.font) drawn.code = 0;
    if (drawn.code == 0) drawn.font = 0;
    bool changed = !(drawn == c);
    c = drawn;
    return changed;
}

bool ScreenGrid::erase(int r1, int c1, int r2, int c2) {
    r1 = std::max(r1, 0);
    c1 = std::max(c1, 0);
    r2 = std::min(r2, rows_ - 1);
    c2 = std::min(c2, cols_ - 1);
    if (r1 > r2 || c1 > c2) return false;
    for (int r = r1; r <= r2; ++r)
        std::fill_n(&cell(r, c1), c2 - c1 + 1, GridCell());
    return true;
}

bool ScreenGrid::move(int r1, int c1, int r2, int c2, int dr, int dc) {
    if (r1 > r2 || c1 > c2) return false;
    // Source and target may overlap, so the source is copied whole before anything is written.
    // Source cells outside the grid read as empty and so blank their targets.
    std::vector<GridCell> copy(static_cast<size_t>(r2 - r1 + 1) * (c2 - c1 + 1));
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            copy[static_cast<size_t>(r - r1) * (c2 - c1 + 1) + (c - c1)] = at(r, c);
    bool changed = false;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            if (!inside(r + dr, c + dc)) continue;
            cell(r + dr, c + dc) = copy[static_cast<size_t>(r - r1) * (c2 - c1 + 1) + (c - c1)];
            changed = true;
        }
    }
    return changed;
}

const GridCell& ScreenGrid::at(int row, int col) const {
    return inside(row, col) ? cells_[static_cast<size_t>(row) * cols_ + col] : emptyCell;
}

GridCell ScreenGrid::shown(int line, int col) const {
    const GridCell& upper = at(2 * line - 1, col);
    const GridCell& lower = at(2 * line, col);
    GridCell c = lower.code ? lower : upper;
    c.reverse = upper.reverse || lower.reverse;
    return c;
}

std::string ScreenGrid::text(int line) const {
    std::string out;
    // Counted in bytes, since a character may take several.
    size_t kept = 0;
    for (int col = 0; col < cols_; ++col) {
        char32_t ch = dv_cellChar(shown(line, col));
        out += dv_utf8(ch);
        if (ch != U' ') kept = out.size();
    }
    out.resize(kept);
    return out;
}

std::string ScreenGrid::reversed(int line) const {
    std::string out;
    for (int col = 0; col < cols_; ++col)
        out += shown(line, col).reverse ? '#' : ' ';
    // With no "#" in the row the search gives npos, and npos + 1 wraps to 0, which clears the
    // string.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string ScreenGrid::dump() const {
    std::string out;
    for (int line = 0; line < lines(); ++line)
        out += text(line) + "\n";
    return out;
}

char32_t dv_cellChar(const GridCell& cell) {
    if (cell.isRule()) return U'\u2500';
    if (cell.code == 0) return U' ';
    char32_t c = cp_toUnicode(static_cast<unsigned char>(kb_fromxfont(cell.code)));
    return c ? c : U'?';
}

std::string dv_utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The rule U+2500 falls in this range and becomes the bytes E2 94 80.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}
