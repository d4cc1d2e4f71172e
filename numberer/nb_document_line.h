// The line-format (format 3) document of `tallix3`. The file is a sequence
// of control lines and row groups: a main row with the rows printed above
// it ("\+") and below it ("\-"). Each row is decoded into cells of a font
// and a character, its counter variables are rewritten in the cells (every
// row of the group moving so that the columns stay aligned), and the group
// is encoded back into lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numberer/nb_var.h"

class TextInput;
class TextOutput;

namespace tallix {

// One printed position of a row. The font byte is a font position
// character, CELL_F or CELL_R, or 0 for a cell without a font: then the
// character is " " (a blank), 0 (a hard blank, the zero cell) or the letter
// of a control escape ("\@", "\A", "\B", "\[", "\^", "\+", "\-").
struct Cell {
    unsigned char font;
    unsigned char ch;
    bool operator==(const Cell&) const = default;
};

constexpr unsigned char CELL_F = 'F'; // the byte of a "\F" escape
constexpr unsigned char CELL_R = 'R'; // the byte of a "\]" escape
constexpr Cell ZERO_CELL = {0, 0};

using Row = std::vector<Cell>;

// "0" to "9" and "!" to "*": the fonts a backslash switches to.
bool isFontChar(int c);

// Marks of a row group, added together.
enum : unsigned { MARK_COMMA = 1, MARK_SLASH = 2, MARK_FORMFEED = 4 };

// What a line is, by its first bytes: a line that begins with a backslash
// is a control line unless the backslash is followed by "+" (an upper row),
// "-" (a lower row, where one can follow a main row), a second backslash, a
// blank, or a font position character that does not begin the format line
// "\1qm" (a main row).
enum class LineKind { Control, Upper, Lower, Main };
LineKind lineKind(std::string_view line);

// The storage of a group's edits (GroupText), kept from one group to the
// next so that editing a group allocates nothing once the rows are grown.
struct EditRows {
    std::vector<Row> fresh;
    std::vector<long> done;
    std::vector<char> touched;
    std::vector<size_t> reach;
    Row inserted;
};

class Document {
  public:
    // `in` is open for reading; `name` names it in messages.
    Document(TextInput& in, std::string name);

    // The reader's and writer's shortcuts: a row group that the writer
    // would write back as it stands is copied, a stretch of a row line
    // without escapes is scanned at once, a group ends on the first bytes
    // of the line after it, unread, and decodeFromCounter decodes part of
    // a row. Off, every group is read line by line, decoded and encoded;
    // the result is the same, and tests compare the two.
    bool shortcuts = true;

    // Reads the next control line or row group; false at the end of the
    // input. A line that holds an escape the reader does not know ends the
    // run ("Error reading file" with the line).
    bool getGroup();
    // The row groups at the front of the input that are one plain line each
    // (no escape, no form feed, no text in the counter font), taken at once:
    // as getGroup, numbering and putGroup would take them one by one, with
    // `out` (when given) the output and `font` its current font. They hold
    // no variable, end no page and are written back as they stand, so only
    // the count of rows changes. Returns how many were taken; none unless
    // `font` is the reader's.
    size_t takePlainRows(TextOutput* out, unsigned char font);
    // Whether the group just read ends a page (a form feed outside header,
    // footer and footnote blocks, not directly before a "\=" line).
    bool pageBreak() const { return breaks_; }
    // Whether the group just read is a control line that the table of
    // contents copies: the format line, a "\U" or a "\p" line.
    bool isProlog() const;
    // Whether the group has a main row, whose variables are numbered. A
    // group cut short before its main row is written back as it was read.
    bool hasMainRow() const { return mainRow_ >= 0; }
    // Whether the main row holds a cell in the counter font, where a
    // variable can begin (none can elsewhere).
    bool mayHoldVariables() const { return counterCell_; }
    // In pass 2: a group of one row whose bytes before the font change to
    // its first cell in the counter font the writer writes back as they
    // stand, from `font` (the writer's), keeps them as bytes; only the
    // cells from that font change on are decoded (and numbered, and
    // encoded after those bytes). False, and nothing done, when the group
    // does not allow it or when those cells hold one of `letters` (the
    // counters that the table of contents copies, for whose copy a group
    // needs all its cells).
    bool decodeFromCounter(unsigned char font, std::string_view letters);
    // The main row's cells from its first cell in the counter font on,
    // when it has one (mayHoldVariables).
    const Row& counterCells() const;
    bool header() const { return header_; }

    // Writes the group with `font` as the output's current font, which it
    // updates as a reader of the output would.
    void putGroup(TextOutput& out, unsigned char& font);
    // The same into a text (lines with "\n").
    void encodeGroup(std::string& text, unsigned char& font) const;

    // "in header, footer or footnote", or the document, the page and the
    // main row's place on its page.
    std::string where() const;
    // Appends "\[" and the page number to the main row, at `column` or two
    // cells after the group's text when that is longer.
    void putPage(int column);

    // The rows of the group; the main row is `row(mainIndex())`. Their
    // cells are decoded from the lines when first looked at.
    size_t rowCount() const { return nrows_; }
    size_t mainIndex() const { return size_t(mainRow_); }
    Row& row(size_t i) {
        decode();
        return rows_[i];
    }
    const Row& row(size_t i) const {
        decode();
        return rows_[i];
    }
    int16_t page() const { return page_; }
    EditRows& editRows() { return edits_; }

  private:
    bool readLine();
    void readControl();
    void takeRow(size_t from, bool main);
    void scanRow(size_t i, bool main);
    void decode() const {
        if (!decoded_) decodeRows();
    }
    void decodeRows() const;
    void readRow(Row& row, const std::string& line, size_t from, unsigned char& font) const;
    [[noreturn]] void unreadable() const;
    // Where every group starts from: the rows before it counted on its page,
    // the page stepped where the one before ended it, no row taken yet.
    void startGroup();
    // The group's page end, given whether a "\=" line follows it.
    void endGroup(bool eqFollows);
    bool nextEndsGroup(bool& eq);
    bool copiable(unsigned char font) const;
    void encodeRow(size_t i, std::string& text, unsigned char& font) const;
    size_t textWidth() const;

    // A row line as the reader saw it: where its cells begin, the font in
    // force before it, and what the writer makes of it.
    struct RowLine {
        std::string text;
        size_t from = 0;
        unsigned char font = '1';
        bool same = false;     // encoded alone, its cells and marks give `text`
        bool formFeed = false; // it holds a form feed (last, when `same`)
    };

    TextInput& in_;
    std::string name_;
    std::string line_;     // the last line read, without its line end
    bool pending_ = false; // `line_` is the next line, not yet taken
    // The group's row lines and their rows; the first `nrows_` are in use,
    // the others keep their storage for later groups.
    std::vector<RowLine> lines_;
    mutable std::vector<Row> rows_;
    mutable bool decoded_ = true;
    bool counterCell_ = false; // the main row holds a cell in the counter font
    size_t counterFrom_ = 0;   // and the first of them begins at this byte
    mutable Row counterCells_; // counterCells' row
    static constexpr size_t NO_SUFFIX = size_t(-1);
    size_t suffixFrom_ = NO_SUFFIX;  // where decodeFromCounter may begin, if anywhere
    unsigned char suffixFont_ = '1'; // the font in force there
    size_t prefixCells_ = 0;         // the cells before it
    mutable size_t prefix_ = 0;      // bytes of the main row kept as they stand (decodeFromCounter)
    unsigned char groupFont_ = '1';  // the reader's font before the group
    size_t nrows_ = 0;
    long mainRow_ = -1; // -1 for a control line and a group without a main row
    bool control_ = false;
    unsigned char font_ = '1';     // the reader's current font
    unsigned char lastSwitch_ = 0; // the last font the group's lines switched to
    unsigned marks_ = 0;
    bool breaks_ = false;
    bool header_ = false;
    bool inBody_ = false; // a row group outside the blocks has been read
    long rowsBefore_ = 0; // rows of earlier groups on the current page
    int16_t pageStart_ = 1;
    int16_t page_ = 1;
    std::string encoded_; // putGroup's buffer
    EditRows edits_;
};

// The main row of a group as counter variables see it (cell indexes as
// positions), and the rewriting of its variables. Edits build the new rows
// beside the old ones, which the scan goes on reading, and replace them at
// `commit`: only the main row's cells are replaced, and every other row
// gains or loses cells at the variable's place so that the columns after it
// stay aligned and no character is lost.
class GroupText : public VarEditText {
  public:
    explicit GroupText(Document& doc);

    int charAt(long pos) const override;
    long skip(long pos) const override { return pos + 1; }
    int fontAt(long pos) const override;
    void remove(long from, long to) override;
    long insertChar(long pos, int ch, int font) override;
    // The font of the variable's last replaced cell, "1" when none is
    // replaced or when that is the counter font or no font position.
    int insertionFont(const CounterVar& var, const VarEdit& edit) const override;

    // Applies the edit that `remove` and `insertChar` described to every row.
    void finishEdit();
    // The cell of the old main row where the scan goes on after the last edit.
    long resume() const { return resume_; }
    // Puts the new rows in place of the old ones.
    void commit();

  private:
    void take(size_t i, long upTo);

    Document& doc_;
    const size_t main_;
    // The document's EditRows, whose storage one group after another uses.
    std::vector<Row>& fresh_;    // the new rows, as far as `done_` took the old ones
    std::vector<long>& done_;    // cells of each old row taken over or dropped
    std::vector<char>& touched_; // rows with a new version
    std::vector<size_t>& reach_; // other rows with cells at or after the next edit
    bool started_ = false;       // an edit was made: the vectors above are in use
    bool pending_ = false;
    long from_ = 0, to_ = 0; // the old cells the pending edit replaces
    Row& inserted_;          // and the cells it puts in their place
    long resume_ = 0;
};

} // namespace tallix
