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

bool Document::getGroup() {
    RowMemory memory;
    rowsBefore_ += long(nrows_);
    nrows_ = 0;
    mainRow_ = -1;
    control_ = false;
    raw_.clear();
    lastSwitch_ = 0;
    // The page shown rises where the page counter stepped, with the group
    // after the one that ended the page.
    if (breaks_) {
        page_ = static_cast<int16_t>(page_ + 1);
        rowsBefore_ = 0;
    }
    breaks_ = false;
    marks_ = 0;
    if (!pending_ && !readLine()) return false;
    pending_ = false;
    LineKind kind = lineKind(line_);
    if (kind == LineKind::Control || kind == LineKind::Lower) {
        readControl();
        return true;
    }
    if (!header_) inBody_ = true;
    while (kind == LineKind::Upper) {
        raw_.push_back(line_);
        readRow(nrows_++, 2);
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
        endGroup(true);
        return true;
    }
    raw_.clear();
    mainRow_ = long(nrows_);
    readRow(nrows_++, 0);
    for (;;) {
        if (!readLine()) {
            endGroup(false);
            break;
        }
        if (lineKind(line_) != LineKind::Lower) {
            pending_ = true;
            endGroup(true);
            break;
        }
        readRow(nrows_++, 2);
    }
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

void Document::readRow(size_t i, size_t from) {
    if (i >= rows_.size()) rows_.resize(i + 1);
    Row& row = rows_[i];
    row.clear();
    const size_t n = line_.size();
    for (size_t p = from; p < n;) {
        const unsigned char c = byteAt(line_, p++);
        if (c == ' ') {
            row.push_back({0, ' '});
        } else if (c == '\f') {
            marks_ |= MARK_FORMFEED;
        } else if (c != '\\') {
            row.push_back({font_, c});
        } else {
            if (p == n) unreadable();
            const unsigned char d = byteAt(line_, p++);
            switch (d) {
            case ' ':
                row.push_back(ZERO_CELL);
                break;
            case '@':
            case 'A':
            case 'B':
            case '[':
            case '^':
            case '+':
            case '-':
                row.push_back({0, d});
                break;
            case ',':
                marks_ |= MARK_COMMA;
                break;
            case '/':
                marks_ |= MARK_SLASH;
                break;
            case 'F':
            case ']':
                // The escaped byte is on the same line, or the line is broken.
                if (p == n) unreadable();
                row.push_back({d == 'F' ? CELL_F : CELL_R, byteAt(line_, p++)});
                break;
            case '\\':
                row.push_back({font_, '\\'});
                break;
            default:
                if (!isFontChar(d)) unreadable();
                font_ = lastSwitch_ = d;
                break;
            }
        }
    }
}

void Document::endGroup(bool lineFollows) {
    breaks_ = !header_ && (marks_ & MARK_FORMFEED) && !(lineFollows && startsWith(line_, "\\="));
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
    for (size_t k = 0; k < n; ++k) {
        const Cell c = row[k];
        if (c.font == 0) {
            if (c.ch != ' ') text += '\\';
            text += c.ch == 0 ? ' ' : char(c.ch);
        } else if (c.font == CELL_F || c.font == CELL_R) {
            text += c.font == CELL_F ? "\\F" : "\\]";
            text += char(c.ch);
        } else {
            if (c.font != font) {
                text += '\\';
                text += char(c.font);
                font = c.font;
            }
            if (c.ch == '\\') text += '\\';
            text += char(c.ch);
        }
    }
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
        for (const std::string& line : raw_) {
            text += line;
            text += '\n';
        }
        if (lastSwitch_) font = lastSwitch_;
        return;
    }
    for (size_t i = 0; i < nrows_; ++i)
        encodeRow(i, text, font);
}

void Document::putGroup(TextOutput& out, unsigned char& font) {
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
        size_t n = row.size();
        while (n > width && row[n - 1] == ZERO_CELL)
            --n;
        width = std::max(width, n);
    }
    return width;
}

void Document::putPage(int column) {
    RowMemory memory;
    const long width = long(textWidth());
    const long p = width < long(column) - 2 ? long(column) - 1 : width + 2;
    Row& row = rows_[size_t(mainRow_)];
    // Every cell from p - 1 on is a zero cell: the text ends before it.
    row.resize(size_t(p - 1), ZERO_CELL);
    row.push_back({0, '['});
    for (char digit : std::to_string(page_))
        row.push_back({'1', static_cast<unsigned char>(digit)});
}

GroupText::GroupText(Document& doc) : doc_(doc), main_(doc.mainIndex()) {}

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
    if (fresh_.empty()) {
        const size_t n = doc_.rowCount();
        fresh_.resize(n);
        done_.assign(n, 0);
        touched_.assign(n, 0);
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
    if (fresh_.empty()) return;
    RowMemory memory;
    for (size_t i = 0; i < fresh_.size(); ++i) {
        if (!touched_[i]) continue;
        take(i, long(doc_.row(i).size()));
        doc_.row(i).swap(fresh_[i]);
    }
    fresh_.clear();
}

} // namespace tallix
