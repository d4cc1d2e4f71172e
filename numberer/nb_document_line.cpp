#include "numberer/nb_document_line.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "numberer/nb_error.h"
#include "numberer/nb_run.h"
#include "platform/tx_text.h"

namespace tallix {

namespace {

unsigned char byteAt(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool isBlankOrZero(Cell c) {
    return c.font == 0 && (c.ch == 0 || c.ch == ' ');
}

// The value after a "\pPS", read as the standard conversion reads a
// decimal number and kept to 16 bits.
int16_t decimalValue(const std::string& s, size_t pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
    bool negative = pos < s.size() && s[pos] == '-';
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) ++pos;
    unsigned v = 0;
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos)
        v = (v * 10 + unsigned(s[pos] - '0')) & 0xFFFF;
    if (negative) v = (0x10000 - v) & 0xFFFF;
    return static_cast<int16_t>(v);
}

void rowsExhausted() {
    std::set_new_handler(nullptr);
    outOfMemory("(Document::Document)");
}

// While it lives, an allocation that fails is reported as the rows' own.
class RowMemory {
  public:
    RowMemory() : previous_(std::set_new_handler(rowsExhausted)) {}
    ~RowMemory() { std::set_new_handler(previous_); }
    RowMemory(const RowMemory&) = delete;
    RowMemory& operator=(const RowMemory&) = delete;

  private:
    std::new_handler previous_;
};

} // namespace

bool isFontChar(int c) {
    return (c >= '0' && c <= '9') || (c >= '!' && c <= '*');
}

namespace {

// Whether the escape "\d" stands for a cell of its own that is no
// character: a mark. Scanning a row (which decides whether it is copied as
// it stands) and reading its cells must agree on these.
bool isMarkCell(unsigned char d) {
    switch (d) {
    case '@':
    case 'A':
    case 'B':
    case '[':
    case '^':
    case '+':
    case '-':
        return true;
    default:
        return false;
    }
}

} // namespace

LineKind lineKind(std::string_view line) {
    if (line.empty() || line[0] != '\\') return LineKind::Main;
    if (line.size() < 2) return LineKind::Control;
    const unsigned char second = static_cast<unsigned char>(line[1]);
    if (second == '+') return LineKind::Upper;
    if (second == '-') return LineKind::Lower;
    if (second == '\\' || second == ' ') return LineKind::Main;
    if (isFontChar(second)) return startsWith(line, "\\1qm") ? LineKind::Control : LineKind::Main;
    return LineKind::Control;
}

Document::Document(TextInput& in, std::string name) : in_(in), name_(std::move(name)) {}

bool Document::readLine() {
    line_.clear();
    bool any = false;
    const unsigned char *begin, *end;
    while (in_.takeBlock(begin, end)) {
        any = true;
        const void* feed = std::memchr(begin, '\n', size_t(end - begin));
        const unsigned char* stop = feed ? static_cast<const unsigned char*>(feed) : end;
        line_.append(reinterpret_cast<const char*>(begin), size_t(stop - begin));
        if (feed) {
            in_.giveBack(stop + 1, end);
            return true;
        }
    }
    // A last line without a line feed is a line like any other.
    return any;
}

namespace {

// A row line that holds no escape and no form feed: blanks and text in the
// reader's font, a main row unless it follows a main row as a lower row.
bool isPlain(const unsigned char* begin, const unsigned char* end) {
    const size_t n = size_t(end - begin);
    return !std::memchr(begin, '\\', n) && !std::memchr(begin, '\f', n);
}

bool startsLowerRow(const unsigned char* p) {
    return p[0] == '\\' && p[1] == '-';
}

// The start of the line that holds `at`: after the last line feed before
// it, or `begin`.
const unsigned char* lineStart(const unsigned char* begin, const unsigned char* at) {
    const void* feed = memrchr(begin, '\n', size_t(at - begin));
    return feed ? static_cast<const unsigned char*>(feed) + 1 : begin;
}

// The line feeds in [begin, end), counted in blocks of at most 255 bytes so
// that the compiler counts many bytes at once.
size_t countLines(const unsigned char* begin, const unsigned char* end) {
    size_t n = 0;
    while (begin < end) {
        const size_t chunk = std::min(size_t(end - begin), size_t(255));
        unsigned char count = 0;
        for (size_t i = 0; i < chunk; ++i)
            count = static_cast<unsigned char>(count + (begin[i] == '\n'));
        n += count;
        begin += chunk;
    }
    return n;
}

} // namespace

size_t Document::takePlainRows(TextOutput* out, unsigned char font) {
    // Nothing of such a line is a variable unless it is in the counter
    // font; the writer writes it back as it stands when its font is the
    // reader's.
    if (font_ == counterFont || (out && font != font_)) return 0;
    const unsigned char* begin;
    const unsigned char* end;
    if (!in_.takeBlock(begin, end)) return 0;
    const unsigned char* p = begin;
    size_t taken = 0;
    // A line ends its group when the next one is not a lower row: at least
    // two bytes of it must be at hand.
    auto endsGroup = [&](const unsigned char* next) {
        return end - next >= 2 && !startsLowerRow(next);
    };
    if (pending_) {
        const unsigned char* line = reinterpret_cast<const unsigned char*>(line_.data());
        if (!isPlain(line, line + line_.size()) || !endsGroup(p)) {
            in_.giveBack(begin, end);
            return 0;
        }
        if (out) {
            out->write(line_);
            out->put('\n');
        }
        pending_ = false;
        taken = 1;
    }
    // Every whole line before the block's first escape or form feed is
    // plain; the last of them ends its group unless a lower row follows it
    // (or too little of the next line is at hand to tell). Both are sought
    // in windows that double, so that the search never reads much further
    // than the first of them, which the reading then passes.
    const unsigned char* stop = end;
    for (size_t window = 256; p < end; window *= 2) {
        const unsigned char* from = stop == end ? p : stop;
        const unsigned char* to = end - from > ptrdiff_t(window) ? from + window : end;
        const void* escape = std::memchr(from, '\\', size_t(to - from));
        const unsigned char* found = escape ? static_cast<const unsigned char*>(escape) : to;
        if (const void* feed = std::memchr(from, '\f', size_t(found - from)))
            found = static_cast<const unsigned char*>(feed);
        stop = found;
        if (found < to || to == end) break;
    }
    const unsigned char* lines = lineStart(p, stop);
    if (lines > p && !endsGroup(lines)) lines = lineStart(p, lines - 1);
    taken += countLines(p, lines);
    if (out && lines > p)
        out->write(std::string_view(reinterpret_cast<const char*>(p), size_t(lines - p)));
    p = lines;
    in_.giveBack(p, end);
    if (taken == 0) return 0;
    // What getGroup does for the first of them, and for each the count of
    // rows before the next group on the page.
    startGroup();
    rowsBefore_ += long(taken);
    if (!header_) inBody_ = true;
    return taken;
}

void Document::startGroup() {
    rowsBefore_ += long(nrows_);
    // The page shown rises where the page counter stepped, with the group
    // after the one that ended the page.
    if (breaks_) {
        page_ = static_cast<int16_t>(page_ + 1);
        rowsBefore_ = 0;
    }
    breaks_ = false;
    marks_ = 0;
    nrows_ = 0;
    mainRow_ = -1;
    control_ = false;
    lastSwitch_ = 0;
    counterCell_ = false;
    prefix_ = 0;
    decoded_ = true;
}

bool Document::getGroup() {
    RowMemory memory;
    startGroup();
    if (!pending_ && !readLine()) return false;
    pending_ = false;
    LineKind kind = lineKind(line_);
    if (kind == LineKind::Control || kind == LineKind::Lower) {
        readControl();
        return true;
    }
    if (!header_) inBody_ = true;
    groupFont_ = font_;
    while (kind == LineKind::Upper) {
        takeRow(2, false);
        if (!readLine()) {
            endGroup(false);
            return true;
        }
        kind = lineKind(line_);
    }
    // Upper rows that a control line or a lower row follows have no main
    // row: they are written back as they were read.
    if (kind != LineKind::Main) {
        pending_ = true;
        endGroup(startsWith(line_, "\\="));
        return true;
    }
    mainRow_ = long(nrows_);
    takeRow(0, true);
    bool eq = false;
    while (!shortcuts || !nextEndsGroup(eq)) {
        if (!readLine()) {
            endGroup(false);
            return true;
        }
        if (lineKind(line_) != LineKind::Lower) {
            pending_ = true;
            endGroup(startsWith(line_, "\\="));
            return true;
        }
        takeRow(2, false);
    }
    endGroup(eq);
    return true;
}

// Whether the next line begins otherwise than a lower row does (and
// whether it begins a "\=" line), from its first two bytes when they are
// at hand: the group then ends without reading it, and the line is read
// later with the lines that follow it.
bool Document::nextEndsGroup(bool& eq) {
    const unsigned char *begin, *end;
    if (!in_.takeBlock(begin, end)) return false;
    in_.giveBack(begin, end);
    if (end - begin < 2 || startsLowerRow(begin)) return false;
    eq = begin[0] == '\\' && begin[1] == '=';
    return true;
}

void Document::readControl() {
    control_ = true;
    switch (line_.size() > 1 ? line_[1] : 0) {
    case '=':
        font_ = '1';
        header_ = false;
        // Only the end of the header sets the page; later a "\=" ends a
        // block and the page runs on.
        if (!inBody_) {
            page_ = pageStart_;
            rowsBefore_ = 0;
        }
        break;
    case 'F':
    case 'H':
    case 'N':
    case 'S':
        header_ = true;
        break;
    case 'U':
        // Only a font position can hold the counter font: the characters
        // written in it must read back as characters.
        if (line_.size() > 2 && isFontChar(byteAt(line_, 2)) && isCounterFontName(line_.substr(3)))
            counterFont = byteAt(line_, 2);
        break;
    case 'p':
        if (line_.compare(2, 2, "PS") == 0) pageStart_ = decimalValue(line_, 4);
        break;
    default:
        break;
    }
}

void Document::unreadable() const {
    error("Error reading file", line_);
}

// The row line just read becomes the group's next row line; its cells wait
// until they are looked at.
void Document::takeRow(size_t from, bool main) {
    if (nrows_ == lines_.size()) lines_.emplace_back();
    RowLine& row = lines_[nrows_];
    row.from = from;
    row.font = font_;
    scanRow(nrows_, main);
    row.text.swap(line_);
    ++nrows_;
    decoded_ = false;
}

// What a row line does to the reader, as readRow reads it (its font
// changes, the group's marks; an escape it cannot read ends the run), and
// whether the writer writes it back as it stands, found without decoding
// its cells: most lines are plain text with a few font changes.
void Document::scanRow(size_t i, bool main) {
    RowLine& row = lines_[i];
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line_.data());
    const size_t n = line_.size();
    // The writer writes a font change only directly before a cell of text
    // in another font than its own, and the group's marks after the main
    // row's cells: comma, slash, then a form feed (on the last row).
    unsigned char writer = font_;
    bool same = true;
    bool pending = false; // a font change waits for its cell
    bool lastZero = false;
    int stage = 0; // 0 cells, then 1 after "\,", 2 after "\/", 3 after a form feed
    size_t cells = 0;
    size_t switchAt = 0; // where the pending font change begins
    row.formFeed = false;
    auto cell = [&](bool zero) {
        if (pending || stage > 0) same = false;
        lastZero = zero;
        ++cells;
    };
    auto text = [&](size_t at) {
        if (stage > 0) same = false;
        if (main && font_ == counterFont && !counterCell_) {
            counterCell_ = true;
            counterFrom_ = at;
            // The bytes before the font change to it, when the writer
            // writes their cells back as they stand and none of them can
            // be cut as trailing hard blanks, whatever follows.
            const bool prefix = same && pending && font_ != writer && stage == 0 && !lastZero;
            suffixFrom_ = prefix ? switchAt : NO_SUFFIX;
            suffixFont_ = writer;
            prefixCells_ = cells;
        }
        if (pending != (font_ != writer)) same = false;
        writer = font_;
        pending = false;
        lastZero = false;
        ++cells;
    };
    auto plain = [&](size_t p, size_t q) {
        for (; p < q; ++p) {
            if (s[p] == ' ') {
                cell(false);
            } else if (s[p] == '\f') {
                marks_ |= MARK_FORMFEED;
                row.formFeed = true;
                if (stage == 3) same = false;
                stage = 3;
            } else {
                text(p);
            }
        }
    };
    const void* feed = std::memchr(s + row.from, '\f', n - std::min(n, row.from));
    const size_t feedAt = feed ? size_t(static_cast<const unsigned char*>(feed) - s) : n;
    for (size_t p = row.from; p < n;) {
        const void* escape = std::memchr(s + p, '\\', n - p);
        const size_t q = escape ? size_t(static_cast<const unsigned char*>(escape) - s) : n;
        // Text in the writer's font and blanks, the bulk of every line.
        if (shortcuts && q > p && !pending && stage == 0 && font_ == writer && q <= feedAt &&
            !(main && font_ == counterFont)) {
            lastZero = false;
            cells += q - p;
        } else {
            plain(p, q);
        }
        if (q == n) break;
        if (q + 1 == n) unreadable();
        const unsigned char d = s[q + 1];
        p = q + 2;
        switch (d) {
        case ' ':
            cell(true);
            break;
        case ',':
            marks_ |= MARK_COMMA;
            if (!main || stage >= 1) same = false;
            stage = 1;
            break;
        case '/':
            marks_ |= MARK_SLASH;
            if (!main || stage >= 2) same = false;
            stage = 2;
            break;
        case 'F':
        case ']':
            // The escaped byte is on the same line, or the line is broken.
            if (p == n) unreadable();
            cell(false);
            ++p;
            break;
        case '\\':
            text(q);
            break;
        default:
            if (!isFontChar(d)) {
                if (!isMarkCell(d)) unreadable();
                cell(false);
                break;
            }
            if (pending) same = false;
            if (!pending) switchAt = q;
            pending = true;
            font_ = lastSwitch_ = d;
            break;
        }
    }
    if (pending || lastZero) same = false;
    row.same = same;
}

void Document::decodeRows() const {
    RowMemory memory;
    prefix_ = 0;
    if (rows_.size() < nrows_) rows_.resize(nrows_);
    for (size_t i = 0; i < nrows_; ++i) {
        unsigned char font = lines_[i].font;
        readRow(rows_[i], lines_[i].text, lines_[i].from, font);
    }
    decoded_ = true;
}

bool Document::decodeFromCounter(unsigned char font, std::string_view letters) {
    if (!shortcuts || nrows_ != 1 || mainRow_ != 0 || decoded_ || suffixFrom_ == NO_SUFFIX ||
        font != groupFont_)
        return false;
    const std::string& line = lines_[0].text;
    if (std::string_view(line).substr(suffixFrom_).find_first_of(letters) != std::string_view::npos)
        return false;
    RowMemory memory;
    if (rows_.empty()) rows_.resize(1);
    unsigned char from = suffixFont_;
    readRow(rows_[0], line, suffixFrom_, from);
    prefix_ = suffixFrom_;
    decoded_ = true;
    return true;
}

const Row& Document::counterCells() const {
    RowMemory memory;
    const RowLine& row = lines_[size_t(mainRow_)];
    unsigned char font = static_cast<unsigned char>(counterFont);
    readRow(counterCells_, row.text, counterFrom_, font);
    return counterCells_;
}

// The cells of a row line that scanRow has read (the marks and the
// escapes it checked are its).
void Document::readRow(Row& row, const std::string& line, size_t from, unsigned char& font) const {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line.data());
    const size_t n = line.size();
    // A byte gives at most one cell: the row is sized for them all, filled
    // in place and cut to what it holds.
    row.resize(n > from ? n - from : 0);
    Cell* out = row.data();
    for (size_t p = from; p < n;) {
        const unsigned char c = s[p++];
        if (c == ' ') {
            *out++ = {0, ' '};
            continue;
        }
        if (c == '\f') continue;
        if (c != '\\') {
            *out++ = {font, c};
            continue;
        }
        if (p == n) break;
        const unsigned char d = s[p++];
        switch (d) {
        case ' ':
            *out++ = ZERO_CELL;
            break;
        case ',':
        case '/':
            break;
        case 'F':
        case ']':
            if (p < n) *out++ = {d == 'F' ? CELL_F : CELL_R, s[p++]};
            break;
        case '\\':
            *out++ = {font, '\\'};
            break;
        default:
            // scanRow let no other escape through: a mark, or a font.
            if (isMarkCell(d))
                *out++ = {0, d};
            else
                font = d;
            break;
        }
    }
    row.resize(size_t(out - row.data()));
}

void Document::endGroup(bool eqFollows) {
    breaks_ = !header_ && (marks_ & MARK_FORMFEED) && !eqFollows;
}

bool Document::isProlog() const {
    if (!control_) return false;
    return startsWith(line_, "\\U") || startsWith(line_, "\\p") || startsWith(line_, "\\1qm");
}

void Document::encodeRow(size_t i, std::string& text, unsigned char& font) const {
    const Row& row = rows_[i];
    // A row's trailing hard blanks are the zero cells it is padded with.
    size_t n = row.size();
    while (n > 0 && row[n - 1] == ZERO_CELL)
        --n;
    const bool isMain = long(i) == mainRow_;
    if (!isMain) text += long(i) < mainRow_ ? "\\+" : "\\-";
    const size_t start = text.size();
    const unsigned char before = font;
    if (isMain && prefix_ > 0) {
        text.append(lines_[i].text, 0, prefix_);
        font = suffixFont_;
    }
    // A cell takes at most four bytes (a font change and an escaped
    // backslash): written in place, then cut to size.
    const size_t cellsAt = text.size();
    text.resize(cellsAt + 4 * n);
    char* out = text.data() + cellsAt;
    for (size_t k = 0; k < n; ++k) {
        const Cell c = row[k];
        if (c.font == 0) {
            if (c.ch != ' ') *out++ = '\\';
            *out++ = c.ch == 0 ? ' ' : char(c.ch);
        } else if (c.font == CELL_F || c.font == CELL_R) {
            *out++ = '\\';
            *out++ = c.font == CELL_F ? 'F' : ']';
            *out++ = char(c.ch);
        } else {
            if (c.font != font) {
                *out++ = '\\';
                *out++ = char(c.font);
                font = c.font;
            }
            if (c.ch == '\\') *out++ = '\\';
            *out++ = char(c.ch);
        }
    }
    text.resize(size_t(out - text.data()));
    if (isMain) {
        if (marks_ & MARK_COMMA) text += "\\,";
        if (marks_ & MARK_SLASH) text += "\\/";
    }
    if (i + 1 == nrows_ && (marks_ & MARK_FORMFEED)) text += '\f';
    // A main row must not read back as a control line, an upper or lower
    // row or the format line: it then begins with a font switch, the one
    // it begins with or one to the font in force.
    if (isMain && lineKind(std::string_view(text).substr(start)) != LineKind::Main) {
        const bool switches = text[start] == '\\' && start + 1 < text.size() &&
                              isFontChar(static_cast<unsigned char>(text[start + 1]));
        const char prefix[2] = {'\\', switches ? text[start + 1] : char(before)};
        text.insert(start, prefix, 2);
    }
    text += '\n';
}

void Document::encodeGroup(std::string& text, unsigned char& font) const {
    if (control_) {
        text += line_;
        text += '\n';
        if (startsWith(line_, "\\=")) font = '1';
        return;
    }
    if (mainRow_ < 0) {
        for (size_t i = 0; i < nrows_; ++i) {
            text += lines_[i].text;
            text += '\n';
        }
        if (lastSwitch_) font = lastSwitch_;
        return;
    }
    decode();
    for (size_t i = 0; i < nrows_; ++i)
        encodeRow(i, text, font);
}

// A row group whose cells were never looked at (nothing renumbered them)
// and whose every line the writer writes back as it stands, starting from
// the font the reader had before it, is its lines: the writer's font then
// follows the reader's, line for line. The form feed goes on the last row.
bool Document::copiable(unsigned char font) const {
    if (!shortcuts || control_ || mainRow_ < 0 || decoded_ || font != groupFont_) return false;
    for (size_t i = 0; i < nrows_; ++i) {
        const RowLine& row = lines_[i];
        if (!row.same || (row.formFeed && i + 1 != nrows_)) return false;
    }
    return true;
}

void Document::putGroup(TextOutput& out, unsigned char& font) {
    if (copiable(font)) {
        for (size_t i = 0; i < nrows_; ++i) {
            out.write(lines_[i].text);
            out.put('\n');
        }
        font = font_;
        return;
    }
    encoded_.clear();
    encodeGroup(encoded_, font);
    out.write(encoded_);
}

std::string Document::where() const {
    return locationText(header_, name_, page_, int(rowsBefore_ + mainRow_ + 1));
}

size_t Document::textWidth() const {
    size_t width = 0;
    for (size_t i = 0; i < nrows_; ++i) {
        const Row& row = rows_[i];
        // A prefix kept as bytes ends in a cell that is not a hard blank.
        const size_t before = long(i) == mainRow_ && prefix_ > 0 ? prefixCells_ : 0;
        size_t n = row.size();
        while (n + before > width && n > 0 && row[n - 1] == ZERO_CELL)
            --n;
        width = std::max(width, n + before);
    }
    return width;
}

void Document::putPage(int column) {
    RowMemory memory;
    decode();
    const long width = long(textWidth());
    const long p = width < long(column) - 2 ? long(column) - 1 : width + 2;
    Row& row = rows_[size_t(mainRow_)];
    // Every cell from p - 1 on is a zero cell: the text ends before it.
    row.resize(size_t(p - 1) - (prefix_ > 0 ? prefixCells_ : 0), ZERO_CELL);
    row.push_back({0, '['});
    for (char digit : std::to_string(page_))
        row.push_back({'1', static_cast<unsigned char>(digit)});
}

GroupText::GroupText(Document& doc)
    : doc_(doc), main_(doc.mainIndex()), fresh_(doc.editRows().fresh), done_(doc.editRows().done),
      touched_(doc.editRows().touched), reach_(doc.editRows().reach),
      inserted_(doc.editRows().inserted) {}

int GroupText::charAt(long pos) const {
    const Row& row = doc_.row(main_);
    return pos >= 0 && pos < long(row.size()) ? row[size_t(pos)].ch : 0;
}

int GroupText::fontAt(long pos) const {
    const Row& row = doc_.row(main_);
    return pos >= 0 && pos < long(row.size()) ? row[size_t(pos)].font : 0;
}

void GroupText::remove(long from, long to) {
    pending_ = true;
    from_ = from;
    to_ = to;
    inserted_.clear();
}

long GroupText::insertChar(long pos, int ch, int font) {
    if (!pending_) {
        pending_ = true;
        from_ = to_ = pos;
        inserted_.clear();
    }
    inserted_.push_back({static_cast<unsigned char>(font), static_cast<unsigned char>(ch)});
    // Positions stay those of the old row.
    return pos;
}

int GroupText::insertionFont(const CounterVar& var, const VarEdit& edit) const {
    int font = editStart(var, edit.from) < var.end ? fontAt(var.end - 1) : '1';
    // A control cell or an escaped byte has no font the text could take.
    return font == counterFont || !isFontChar(font) ? '1' : font;
}

void GroupText::take(size_t i, long upTo) {
    const Row& old = doc_.row(i);
    const long stop = std::min(upTo, long(old.size()));
    if (stop > done_[i]) {
        fresh_[i].insert(fresh_[i].end(), old.begin() + done_[i], old.begin() + stop);
        done_[i] = stop;
    }
    touched_[i] = 1;
}

void GroupText::finishEdit() {
    if (!pending_) return;
    pending_ = false;
    RowMemory memory;
    if (!started_) {
        started_ = true;
        const size_t n = doc_.rowCount();
        if (fresh_.size() < n) fresh_.resize(n);
        for (size_t i = 0; i < n; ++i)
            fresh_[i].clear();
        done_.assign(n, 0);
        touched_.assign(n, 0);
        reach_.clear();
        for (size_t i = 0; i < n; ++i)
            if (i != main_ && !doc_.row(i).empty()) reach_.push_back(i);
    }
    const long grows = long(inserted_.size()) - (to_ - from_);
    take(main_, from_);
    Row& main = fresh_[main_];
    main.insert(main.end(), inserted_.begin(), inserted_.end());
    done_[main_] = to_;
    if (grows > 0) {
        // The other rows open a gap after the variable's old last column.
        for (size_t i : reach_) {
            if (long(doc_.row(i).size()) <= to_) continue;
            take(i, to_);
            fresh_[i].insert(fresh_[i].end(), size_t(grows), ZERO_CELL);
        }
    } else if (grows < 0) {
        // The other rows close the gap only where its columns hold nothing
        // in all of them; otherwise the main row keeps the columns empty.
        const long cut = to_ + grows;
        bool empty = true;
        for (size_t i : reach_) {
            const Row& old = doc_.row(i);
            for (long c = cut; c < std::min(to_, long(old.size())) && empty; ++c)
                empty = isBlankOrZero(old[size_t(c)]);
        }
        if (empty) {
            for (size_t i : reach_) {
                const long length = long(doc_.row(i).size());
                if (length <= cut) continue;
                take(i, cut);
                done_[i] = std::min(to_, length);
            }
        } else {
            main.insert(main.end(), size_t(-grows), ZERO_CELL);
        }
    }
    // A row that ends here meets no later edit, which all lie further on.
    reach_.erase(std::remove_if(reach_.begin(), reach_.end(),
                                [&](size_t i) { return long(doc_.row(i).size()) <= to_; }),
                 reach_.end());
    resume_ = to_;
}

void GroupText::commit() {
    if (!started_) return;
    RowMemory memory;
    for (size_t i = 0; i < doc_.rowCount(); ++i) {
        if (!touched_[i]) continue;
        take(i, long(doc_.row(i).size()));
        doc_.row(i).swap(fresh_[i]);
    }
    started_ = false;
}

} // namespace tallix
