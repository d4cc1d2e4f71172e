// Box column widths. A box declares its column widths in the CINFO group of
// its retained head; when cell contents change length, the widths are fitted
// to the content by editing those numbers in place, so the rest of the box is
// written back exactly as it was read. Layout numbers are decimal tokens
// separated by white space, found by searching the head for "(CINFO",
// "(RINFO" and "(BLINE".
//
// Nothing is done where there is nothing to read: a box without columns or
// without a readable CINFO keeps its head, and a column whose width and
// minimum cannot be read (a CINFO shorter than the box) ends the columns
// that are fitted.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "sdoc/sd_tree.h"

// One column of CINFO: width, minimum, alignment letter.
struct CellInfo {
    long width = 0;    // a negative width keeps its sign and is never narrowed
    long minWidth = 0; // narrowed only to a content width of at least this
    int align = 0;     // 'T': content width is the declared width; 'D': nested boxes count 0
};

// Fits the boxes of the paragraph's run; when its ALIGN group holds 'T',
// gives the boxes directly in the run common column widths.
void sd_fitParagraph(const Paragraph& par);
// Fits every box of the run, boxes nested in cells first. Notes are not
// entered.
void sd_fitColumns(const BufRef& run);
// One pass of the alignment over the boxes directly in the paragraph's run.
// An empty `shared` is seeded by the first box with readable columns; after
// that each column's widest width is collected in it and, when `apply` is
// set, written into every box whose column is narrower. Columns beyond
// those of `shared` are left alone.
void sd_alignBoxes(const Paragraph& par, std::vector<CellInfo>& shared, bool apply);

// Content width of a cell whose column entry is info[0] (info[1..] are the
// columns to its right, as far as CINFO gives them). `span` receives the
// count of a leading MCELL element, else 0.
long sd_cellWidth(const BufRef& run, std::span<const CellInfo> info, int& span);
// The columns of CINFO that can be read, at most `ncols` of them.
std::vector<CellInfo> sd_parseCinfo(const Box& box);
// Sum of the absolute CINFO widths; 0 without CINFO.
long sd_boxWidth(const Box& box);
// Sum of the first RINFO number of every row; 0 without RINFO.
long sd_rowSum(const Box& box);
// The BLINE number; 0 without one.
long sd_blineValue(const Box& box);

// In the retained text `ref`: after `key`, step over `index` × `stride`
// tokens and then `extra` more, and replace the number there. Nothing when
// the key is absent.
void sd_setInfoField(const BufRef& ref, std::string_view key, int stride, int index, int extra,
                     long value);
// Replaces the token at `pos` and the white space after it by `value` and
// one blank.
void sd_setNumber(const BufRef& ref, size_t pos, long value);
// Moves over n tokens: each time over the bytes up to white space, NUL, a
// parenthesis or a backslash, then over the white space. A parenthesis or
// a backslash stops it.
size_t sd_skipTokens(std::string_view text, size_t pos, int n);
