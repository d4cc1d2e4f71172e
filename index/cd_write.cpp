#include "index/cd_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "index/cd_driver.h"
#include "index/cd_format.h"
#include "index/cd_run.h"
#include "index/ha_table.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "platform/pl_files.h"
#include "platform/pl_fs.h"
#include "platform/pl_replace.h"
#include "platform/tx_text.h"
#include "screen/dr_collate.h"
#include "screen/fi_names.h"

namespace vorlex {

namespace {

constexpr size_t PIECELEN = 48;

// The prefix of the index's temporary file.
constexpr const char* TEMPORARY = ".vorlex-";

// Whether `path` could be written as the new index: a directory or a file
// we may not write is refused, as creating it would be.
bool replaceable(const std::string& path) {
    FileStatus st;
    int error = pl_fs().status(path, st);
    if (error != 0) return error == ENOENT;
    return !st.directory && pl_fs().writable(path) == 0;
}

bool writeDocument(Run& run, TextOutput& file, int entries) {
    std::unique_ptr<IndexLayout> layout = run.format().layout(file, run.settings);
    return cd_writeDocument(*layout, run.table, entries, run.settings, run.reporter);
}

// putDecimal of a value that is negative or has more than three digits.
char* putLongDecimal(char* out, long long value) {
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    if (value < 0) *out++ = '-';
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// The two digits of every number below 100, "00" to "99".
constexpr struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} digitPairs;

// Writes `value` in decimal at `out` and returns the end; what "%d" writes,
// by hand because every page reference of the index passes here, and
// inline for the one to three digits of most page numbers.
[[gnu::always_inline]] inline char* putDecimal(char* out, long long value) {
    if (value < 0 || value >= 1000) return putLongDecimal(out, value);
    int v = static_cast<int>(value);
    if (v < 10) {
        *out = static_cast<char>('0' + v);
        return out + 1;
    }
    if (v >= 100) {
        *out++ = static_cast<char>('0' + v / 100);
        v %= 100;
    }
    std::memcpy(out, digitPairs.text + 2 * v, 2);
    return out + 2;
}

// Writes the page reference at `out` and returns its end (no terminator);
// null, with nothing written, for an unknown style.
char* putPageText(char* out, int chapter, int page, int style) {
    switch (style) {
    case CS_BAD:
    case CS_PLAIN:
        break;
    case CS_ARABIC:
        out = putDecimal(out, chapter);
        *out++ = '-';
        break;
    case CS_ROMAN: {
        const char* roman = wd_roman(chapter);
        const size_t length = std::strlen(roman);
        std::memcpy(out, roman, length);
        out += length;
        *out++ = '-';
        break;
    }
    default:
        return nullptr;
    }
    return putDecimal(out, page);
}

// Collects small pieces of output and writes them in large ones.
class Staging {
  public:
    explicit Staging(EntryOutput& file) : file_(file) {}
    bool add(const char* text, size_t n) {
        if (used_ + n > sizeof buffer_ && !flush()) return false;
        if (n > sizeof buffer_) return file_.write(text, n);
        std::memcpy(buffer_ + used_, text, n);
        used_ += n;
        return true;
    }
    bool add(const char* text) { return add(text, std::strlen(text)); }
    // Room for n more bytes (at most the buffer's) at the end, written in
    // place and then kept with commit; null when a write failed.
    char* room(size_t n) {
        if (used_ + n > sizeof buffer_ && !flush()) return nullptr;
        return buffer_ + used_;
    }
    void commit(size_t n) { used_ += n; }
    bool flush() {
        bool ok = file_.write(buffer_, used_);
        used_ = 0;
        return ok;
    }

  private:
    EntryOutput& file_;
    char buffer_[1024];
    size_t used_ = 0;
};

} // namespace

void wd_pageText(char* buffer, int chapter, int page, int style) {
    if (char* end = putPageText(buffer, chapter, page, style)) *end = '\0';
}

int PageList::printto(EntryOutput& file, int column, int margin, int style) const {
    // Staged: a long list costs a few writes instead of one or two per
    // reference.
    Staging out(file);
    const size_t lineBreak = std::strlen(file.lineBreak);
    long pos = column;
    int previousChapter = 0;
    for (const PageRef* r = begin(); r != end(); ++r) {
        // Each reference is written where the staging keeps it, and moved
        // there only when a line break goes before it.
        char* piece = out.room(PIECELEN + 4);
        if (!piece) return 0;
        char* stop = putPageText(piece, r->chapter, r->page,
                                 r->chapter == previousChapter ? CS_PLAIN : style);
        if (!stop) stop = piece;
        previousChapter = r->chapter;
        if (r + 1 != end()) *stop++ = ',', *stop++ = ' ';
        const size_t length = static_cast<size_t>(stop - piece);
        pos += static_cast<long>(length);
        if (pos > margin) {
            char moved[PIECELEN + 4];
            std::memcpy(moved, piece, length);
            if (!out.add(file.lineBreak, lineBreak)) return 0;
            pos = column + static_cast<long>(length);
            if (!out.add(moved, length)) return 0;
            continue;
        }
        out.commit(length);
    }
    return out.add(file.listEnd) && out.flush() ? 1 : 0;
}

int Word::printto(EntryOutput& file, int column, int margin, int style) const {
    if (!file.text(*this)) return 0;
    if (type == WD_MAYBE || type == WD_INCLUDE) {
        if (!file.beforePages(*this, column) || !pages.printto(file, column, margin, style))
            return 0;
    }
    return file.endEntry() ? 1 : 0;
}

void cd_countword(WriterState& state, Word* word) {
    if (word) ++state.entryCounter;
}

void cd_flipback(Word* word) {
    if (word->flipto != 0) word->flip(word->flipto);
}

void cd_printword(WriterState& state, Word* word) {
    if (state.writeFailed) return;
    if (!state.layout->entry(*word, state.pageStyle)) state.writeFailed = true;
    if (++state.entryCounter % 100 == 0) state.reporter->wordsWritten(state.entryCounter, '\r');
}

int cd_compare(const Word* const* a, const Word* const* b) {
    return wordcomp((*a)->word, (*b)->word);
}

bool cd_writeDocument(IndexLayout& layout, HashTable& table, int entries,
                      const RunSettings& settings, Reporter& reporter) {
    WriterState state;
    state.layout = &layout;
    state.reporter = &reporter;
    state.pageStyle = wd_style(settings.firstPage.c_str());
    auto print = [&state](Word* w) { cd_printword(state, w); };
    state.writeFailed = !layout.begin(entries);
    table.apply(print, WD_INCLUDE);
    if (!state.writeFailed) state.writeFailed = !layout.heading(WD_MAYBE);
    table.apply(print, WD_MAYBE);
    if (!state.writeFailed) state.writeFailed = !layout.heading(WD_BORING);
    table.apply(print, WD_BORING);
    if (!state.writeFailed) state.writeFailed = !layout.end();
    return !state.writeFailed && !layout.failed();
}

std::string cd_backupName(const std::string& path) {
    return fi_formName(".OLD", path);
}

bool cd_write(Run& run, const std::string& path) {
    HashTable& table = run.table;
    Reporter& reporter = run.reporter;
    WriterState count;
    auto countword = [&count](Word* w) { cd_countword(count, w); };
    table.apply(countword, WD_INCLUDE);
    table.apply(countword, WD_MAYBE);
    table.apply(countword, WD_BORING);
    if (count.entryCounter == 0) {
        reporter.noWords();
        return true;
    }
    int entries = static_cast<int>(count.entryCounter);
    table.apply(cd_flipback, 0);
    table.sort(cd_compare);

    // The previous index becomes the backup only once the new one is in
    // place; a failed run leaves both as they were. A directory at the
    // backup's name is refused before anything is written: it could not take
    // the previous index. (An index named like its backup is replaced.)
    std::string backup = cd_backupName(path);
    Replacement file;
    const std::string* refused = nullptr;
    if (!replaceable(path))
        refused = &path;
    else if (pl_isDirectory(backup))
        refused = &backup;
    else if (!file.create(path, run.settings.indexLineEnd, path, TEMPORARY))
        refused = &path;
    if (refused) {
        reporter.report("cd_write", ms_openError, refused->c_str());
        return false;
    }
    reporter.writing(path);
    if (!writeDocument(run, file.text(), entries) || !file.commit(backup)) {
        file.abandon();
        reporter.report("cd_write", ms_writeError, path.c_str());
        return false;
    }
    reporter.wordsWritten(entries, '\n');
    return true;
}

} // namespace vorlex
