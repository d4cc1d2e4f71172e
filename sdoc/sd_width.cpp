#include "sdoc/sd_width.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "sdoc/sd_read.h"

namespace {

// Storage that cannot be had ends the program with the library's message.
template <class F> auto orOutOfMemory(F f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        sd_outOfMemory();
    }
}

constexpr long MAXNUMBER = 2147483647; // numbers read saturate here, so sums cannot overflow

int byteAt(std::string_view text, size_t pos) {
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

// A decimal number at pos (leading white space skipped, optional sign);
// `end` receives the position after it. A token that only begins with
// digits ("1A") is no number: fitted, it would lose the rest of its bytes
// and read differently the next time.
std::optional<long> readNumber(std::string_view text, size_t pos, size_t* end = nullptr) {
    while (sd_isNumberSpace(byteAt(text, pos)))
        ++pos;
    bool negative = byteAt(text, pos) == '-';
    if (negative || byteAt(text, pos) == '+') ++pos;
    if (!std::isdigit(byteAt(text, pos))) return std::nullopt;
    long value = 0;
    for (; std::isdigit(byteAt(text, pos)); ++pos)
        value = std::min(MAXNUMBER, value * 10 + (byteAt(text, pos) - '0'));
    int after = byteAt(text, pos);
    if (after != 0 && after != '(' && after != ')' && after != '\\' && !sd_isWhite(after))
        return std::nullopt;
    if (end) *end = pos;
    return negative ? -value : value;
}

// Position just after the key's token, or nullopt when the key is absent.
std::optional<size_t> afterKey(std::string_view text, std::string_view key) {
    size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    // The key's "(" opens its group; its tag is the token after it.
    return sd_skipTokens(text, at + 1, 1);
}

std::string numberToken(long value) {
    return std::to_string(value) + ' ';
}

// Replaces, in one pass, the width of every column given a new value:
// the same result as one sd_setInfoField per column, without rescanning.
void rewriteWidths(const BufRef& head, const std::vector<std::optional<long>>& widths) {
    std::string_view text = sd_text(head);
    std::optional<size_t> start = afterKey(text, "(CINFO");
    if (!start) return;
    std::string edited(text.substr(0, *start));
    size_t copied = *start;
    size_t pos = *start;
    bool changed = false;
    for (const std::optional<long>& width : widths) {
        if (width) {
            edited.append(text.substr(copied, pos - copied));
            edited.append(numberToken(*width));
            copied = sd_skipTokens(text, pos, 1);
            changed = true;
        }
        pos = sd_skipTokens(text, pos, 3);
    }
    if (!changed) return;
    edited.append(text.substr(copied));
    head->remove(0, head->length());
    head->append(edited);
}

long absWidth(long w) {
    return w < 0 ? -w : w;
}

// Content width of a cell of the column `own`; `spanned(n)` gives the
// absolute widths of the n - 1 columns to its right that a span of n covers.
template <class Spanned>
long cellWidth(const BufRef& run, const CellInfo& own, int& span, Spanned spanned) {
    span = 0;
    long width = 0;
    int align = own.align;
    if (sd_type(run, 0) == TX_MCELL) {
        Mcell m = sd_mcellAt(run, 0);
        span = m.count;
        if (m.ch != '0') align = m.ch;
        width -= spanned(m.count);
    }
    if (align == 'T') return absWidth(own.width);
    for (size_t pos = 0; sd_type(run, pos) != TX_END; pos = sd_next(run, pos)) {
        switch (sd_type(run, pos)) {
        case TX_CHAR:
        case TX_BLOCK:
        case TX_UH:
        case TX_C:
            width += 1;
            break;
        case TX_S:
            width -= 1;
            break;
        case TX_BOX:
            if (align != 'D') width += sd_boxWidth(sd_boxAt(run, pos));
            break;
        default:
            break;
        }
    }
    return width;
}

// Widths of one box to fit: the columns CINFO gives, as parsed before any
// rewriting.
void fitBox(const Box& box) {
    if (box.ncols <= 0) return;
    std::vector<CellInfo> info = sd_parseCinfo(box);
    if (info.empty()) return;
    size_t ncols = size_t(box.ncols);
    size_t ncells = size_t(std::max(box.ncells, 0));
    // Rows past the last filled cell are not scanned: all their cells are
    // empty, so one empty cell per column stands for them.
    size_t filledRows = (std::min(sd_filledCells(box), ncells) + ncols - 1) / ncols;
    size_t rows = std::min(ncells / ncols, filledRows);
    bool emptyRows = rows < ncells / ncols;
    std::vector<std::optional<long>> widths(info.size());
    // before[k]: the absolute widths of the columns left of k, so that a
    // span of any length costs one subtraction.
    std::vector<long> before(info.size() + 1, 0);
    for (size_t k = 0; k < info.size(); ++k)
        before[k + 1] = before[k] + absWidth(info[k].width);
    size_t spanEnd = 0;
    for (size_t i = 0; i < info.size(); ++i) {
        long widest = 0;
        auto spanned = [&before, i](long count) {
            if (count <= 1) return 0L;
            size_t end =
                std::min(before.size() - 1, i + size_t(std::min<long>(count, long(before.size()))));
            return before[end] - before[i + 1];
        };
        for (size_t j = 0; j < rows; ++j) {
            int span = 0;
            long w = cellWidth(sd_cell(box, j * ncols + i), info[i], span, spanned);
            if (span > 1 && i + size_t(span) > spanEnd) spanEnd = i + size_t(span);
            widest = std::max(widest, w);
        }
        if (emptyRows) {
            int span = 0;
            widest = std::max(widest, cellWidth(BufRef(), info[i], span, spanned));
        }
        long width = info[i].width;
        bool tooNarrow = widest > absWidth(width);
        bool tooWide = width > widest && info[i].minWidth <= widest && i >= spanEnd;
        if (tooNarrow || tooWide) widths[i] = width < 0 ? -widest : widest;
    }
    rewriteWidths(box.head, widths);
}

// Alignment of one box against the shared widths: collect the wider ones,
// and when applying, write the shared width where this box is narrower.
void alignBox(const Box& box, std::vector<CellInfo>& shared, bool apply) {
    std::string_view text = sd_text(box.head);
    std::optional<size_t> pos = afterKey(text, "(CINFO");
    if (!pos || box.ncols <= 0) return;
    size_t columns = std::min(size_t(box.ncols), shared.size());
    std::vector<std::optional<long>> widths(columns);
    for (size_t i = 0; i < columns; ++i) {
        std::optional<long> v = readNumber(text, *pos);
        if (!v) break;
        long& s = shared[i].width;
        if (absWidth(s) < absWidth(*v))
            s = *v;
        else if (apply && absWidth(*v) < absWidth(s))
            widths[i] = s;
        pos = sd_skipTokens(text, *pos, 3);
    }
    rewriteWidths(box.head, widths);
}

} // namespace

size_t sd_skipTokens(std::string_view text, size_t pos, int n) {
    for (; n > 0; --n) {
        while (pos < text.size()) {
            int c = byteAt(text, pos);
            // A token never takes a parenthesis or a backslash: a number
            // replaced in its place leaves the nesting of the text alone.
            if (c == 0 || c == '(' || c == ')' || c == '\\' || sd_isWhite(c)) break;
            ++pos;
        }
        while (pos < text.size() && sd_isWhite(byteAt(text, pos)))
            ++pos;
    }
    return pos;
}

void sd_setNumber(const BufRef& ref, size_t pos, long value) {
    return orOutOfMemory([&] {
        if (!ref) return;
        pos = std::min(pos, ref->length());
        size_t end = sd_skipTokens(sd_text(ref), pos, 1);
        ref->remove(pos, end - pos);
        std::string token = numberToken(value);
        ref->insert(pos, token.data(), token.size());
    });
}

void sd_setInfoField(const BufRef& ref, std::string_view key, int stride, int index, int extra,
                     long value) {
    std::string_view text = sd_text(ref);
    std::optional<size_t> pos = afterKey(text, key);
    if (!pos) return;
    for (int i = 0; i < index; ++i)
        *pos = sd_skipTokens(text, *pos, stride);
    if (extra != 0) *pos = sd_skipTokens(text, *pos, extra);
    sd_setNumber(ref, *pos, value);
}

std::vector<CellInfo> sd_parseCinfo(const Box& box) {
    return orOutOfMemory([&] {
        std::vector<CellInfo> info;
        std::string_view text = sd_text(box.head);
        std::optional<size_t> pos = afterKey(text, "(CINFO");
        if (!pos) return info;
        for (int i = 0; i < box.ncols; ++i) {
            size_t after = 0;
            std::optional<long> width = readNumber(text, *pos, &after);
            std::optional<long> minWidth = width ? readNumber(text, after) : std::nullopt;
            if (!minWidth) break;
            *pos = sd_skipTokens(text, *pos, 2);
            int align = static_cast<signed char>(byteAt(text, *pos));
            *pos = sd_skipTokens(text, *pos, 1);
            info.push_back(CellInfo{*width, *minWidth, align});
        }
        return info;
    });
}

long sd_boxWidth(const Box& box) {
    std::string_view text = sd_text(box.head);
    std::optional<size_t> pos = afterKey(text, "(CINFO");
    if (!pos) return 0;
    long sum = 0;
    for (int i = 0; i < box.ncols; ++i) {
        std::optional<long> width = readNumber(text, *pos);
        if (!width) break;
        sum += absWidth(*width);
        *pos = sd_skipTokens(text, *pos, 3);
    }
    return sum;
}

long sd_rowSum(const Box& box) {
    if (box.ncols <= 0 || box.ncells <= 0) return 0;
    std::string_view text = sd_text(box.head);
    std::optional<size_t> pos = afterKey(text, "(RINFO");
    if (!pos) return 0;
    long sum = 0;
    for (int row = 0; row < box.ncells / box.ncols; ++row) {
        std::optional<long> height = readNumber(text, *pos);
        if (!height) break;
        sum += *height;
        *pos = sd_skipTokens(text, *pos, 4);
    }
    return sum;
}

long sd_blineValue(const Box& box) {
    std::string_view text = sd_text(box.head);
    std::optional<size_t> pos = afterKey(text, "(BLINE");
    if (!pos) return 0;
    return readNumber(text, *pos).value_or(0);
}

long sd_cellWidth(const BufRef& run, std::span<const CellInfo> info, int& span) {
    span = 0;
    if (info.empty()) return 0;
    return cellWidth(run, info[0], span, [info](long count) {
        long sum = 0;
        for (long k = 1; k < count && size_t(k) < info.size(); ++k)
            sum += absWidth(info[size_t(k)].width);
        return sum;
    });
}

void sd_fitColumns(const BufRef& run) {
    return orOutOfMemory([&] {
        // Depth-first with an explicit stack: a box is fitted once every box in
        // its cells has been, however deep they nest.
        struct Step {
            const BufRef* run; // scanning this run for boxes, from pos
            size_t pos;
            const Box* box; // or visiting this box's cells, from `pos`
        };
        std::vector<Step> stack{{&run, 0, nullptr}};
        while (!stack.empty()) {
            Step& top = stack.back();
            if (top.box) {
                const Box& box = *top.box;
                size_t cells = std::min(size_t(std::max(box.ncells, 0)), sd_filledCells(box));
                if (top.pos < cells) {
                    const BufRef& cell = sd_cell(box, top.pos++);
                    stack.push_back({&cell, 0, nullptr});
                } else {
                    fitBox(box);
                    stack.pop_back();
                }
                continue;
            }
            size_t pos = top.pos;
            while (sd_type(*top.run, pos) != TX_END && sd_type(*top.run, pos) != TX_BOX)
                pos = sd_next(*top.run, pos);
            if (sd_type(*top.run, pos) == TX_END) {
                stack.pop_back();
                continue;
            }
            top.pos = sd_next(*top.run, pos);
            const Box& box = sd_boxAt(*top.run, pos);
            stack.push_back({nullptr, 0, &box});
        }
    });
}

void sd_alignBoxes(const Paragraph& par, std::vector<CellInfo>& shared, bool apply) {
    return orOutOfMemory([&] {
        for (size_t pos = 0; sd_type(par.run, pos) != TX_END; pos = sd_next(par.run, pos)) {
            if (sd_type(par.run, pos) != TX_BOX) continue;
            const Box& box = sd_boxAt(par.run, pos);
            if (shared.empty())
                shared = sd_parseCinfo(box);
            else
                alignBox(box, shared, apply);
        }
    });
}

void sd_fitParagraph(const Paragraph& par) {
    // Every width fitted or aligned is a box's: a run that never held one
    // has nothing to fit.
    const TextRun* run = par.run.as<TextRun>();
    if (!run || run->boxCount() == 0) return;
    return orOutOfMemory([&] {
        sd_fitColumns(par.run);
        std::string_view head = sd_text(par.head);
        std::optional<size_t> pos = afterKey(head, "(ALIGN");
        if (!pos || byteAt(head, *pos) != 'T') return;
        std::vector<CellInfo> shared;
        sd_alignBoxes(par, shared, false);
        sd_alignBoxes(par, shared, true);
    });
}
