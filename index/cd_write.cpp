#include "index/cd_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "index/cd_driver.h"
#include "index/ha_table.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "platform/pl_files.h"
#include "platform/pl_fs.h"
#include "platform/pl_replace.h"
#include "screen/dr_collate.h"
#include "screen/fi_names.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_header.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

namespace {

// Writer state while one index is written.
long entryCounter = 0;
bool writeFailed = false;
SdOutput* output = nullptr;
int pageStyle = CS_PLAIN; // the style of the first page number, for every entry

constexpr size_t PIECELEN = 48;

// A section heading: an empty paragraph, the marker between arrows, and
// another empty paragraph.
bool heading(SdOutput& out, const char* marker, const char* rightArrows) {
    return out.print("(PAR )\n") && sd_writeEntryOpen(out, runSettings.pageColumn) &&
           out.print("<<<<<<<<<<<<<<<<") && out.print(marker) && out.print(rightArrows) &&
           out.print("(E L)))\n(PAR )\n");
}

bool fontHeader(SdOutput& out) {
    return ft_fontHeader([&](std::string_view line) { return out.print(line); },
                         FontHeaderForm::Structured) == 0;
}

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

} // namespace

namespace {

// Writes `value` in decimal at `out` and returns the end; what "%d" writes,
// by hand because every page reference of the index passes here.
char* putDecimal(char* out, long long value) {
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

} // namespace

namespace {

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

} // namespace

void wd_pageText(char* buffer, int chapter, int page, int style) {
    if (char* end = putPageText(buffer, chapter, page, style)) *end = '\0';
}

namespace {

// Collects small pieces of output and writes them in large ones.
class Staging {
  public:
    explicit Staging(SdOutput& file) : file_(file) {}
    bool add(const char* text, size_t n) {
        if (used_ + n > sizeof buffer_ && !flush()) return false;
        std::memcpy(buffer_ + used_, text, n);
        used_ += n;
        return true;
    }
    bool flush() {
        bool ok = file_.write(buffer_, used_);
        used_ = 0;
        return ok;
    }

  private:
    SdOutput& file_;
    char buffer_[1024];
    size_t used_ = 0;
};

} // namespace

int PageList::printto(SdOutput& file, int column, int margin, int style) const {
    // Staged: a long list costs a few writes instead of one or two per
    // reference.
    Staging out(file);
    long pos = column;
    int previousChapter = 0;
    for (const PageRef* r = begin(); r != end(); ++r) {
        char piece[PIECELEN + 4];
        char* stop = putPageText(piece, r->chapter, r->page,
                                 r->chapter == previousChapter ? CS_PLAIN : style);
        if (!stop) stop = piece;
        previousChapter = r->chapter;
        if (r + 1 != end()) *stop++ = ',', *stop++ = ' ';
        long length = static_cast<long>(stop - piece);
        pos += length;
        if (pos > margin) {
            if (!out.add("(E L)", 5)) return 0;
            pos = column + length;
        }
        if (!out.add(piece, static_cast<size_t>(length))) return 0;
    }
    return out.add("(E L)", 5) && out.flush() ? 1 : 0;
}

int Word::printto(SdOutput& file, int column, int margin, int style) const {
    if (sd_writeMarked(word, file) < 0) return 0;
    if (type == WD_MAYBE || type == WD_INCLUDE) {
        if (!file.put(' ') || !pages.printto(file, column, margin, style)) return 0;
    }
    return file.put(')') ? 1 : 0;
}

void cd_countword(Word* word) {
    if (word) ++entryCounter;
}

void cd_flipback(Word* word) {
    if (word->flipto != 0) word->flip(word->flipto);
}

void cd_printword(Word* word) {
    if (writeFailed) return;
    SdOutput& out = *output;
    if (!sd_writeEntryOpen(out, runSettings.pageColumn) ||
        !word->printto(out, runSettings.pageColumn, runSettings.rightMargin, pageStyle))
        writeFailed = true;
    if (++entryCounter % 100 == 0) cd_printCount(entryCounter, ms_wordsWritten, '\r');
    if (!writeFailed && !out.print(")\n")) writeFailed = true;
}

int cd_compare(const Word* const* a, const Word* const* b) {
    return wordcomp((*a)->word, (*b)->word);
}

bool cd_writeDocument(SdOutput& out, HashTable& table, int entries) {
    output = &out;
    pageStyle = wd_style(runSettings.firstPage.c_str());
    entryCounter = 0;
    writeFailed = !(out.print("(QUILLMARK 4)\n") && fontHeader(out) && sd_writeDocHeader(out) &&
                    sd_writeMainOpen(out, entries + 6));
    table.apply(cd_printword, WD_INCLUDE);
    if (!writeFailed) writeFailed = !heading(out, ms_maybe(), ">>>>>>>>>>>>>>>");
    table.apply(cd_printword, WD_MAYBE);
    if (!writeFailed) writeFailed = !heading(out, ms_boring(), ">>>>>>>>>>>>>>>>");
    table.apply(cd_printword, WD_BORING);
    if (!writeFailed) writeFailed = !out.print(")\n)\n");
    output = nullptr;
    return !writeFailed && !out.failed();
}

bool cd_write(const std::string& path, HashTable& table) {
    entryCounter = 0;
    table.apply(cd_countword, WD_INCLUDE);
    table.apply(cd_countword, WD_MAYBE);
    table.apply(cd_countword, WD_BORING);
    if (entryCounter == 0) {
        std::printf("%s", ms_nowords);
        return true;
    }
    int entries = static_cast<int>(entryCounter);
    table.apply(cd_flipback, 0);
    table.sort(cd_compare);

    // The previous index becomes the backup only once the new one is in
    // place; a failed run leaves both as they were. A directory at the
    // backup's name is refused before anything is written: it could not take
    // the previous index. (An index named like its backup is replaced.)
    std::string backup = fi_formName(".OLD", path);
    Replacement file;
    const std::string* refused = nullptr;
    if (!replaceable(path))
        refused = &path;
    else if (pl_isDirectory(backup))
        refused = &backup;
    else if (!file.create(path, runSettings.indexLineEnd, path, TEMPORARY))
        refused = &path;
    if (refused) {
        cd_report("cd_write", ms_openError, refused->c_str());
        return false;
    }
    std::printf("%s %s...\n", ms_writing, path.c_str());
    SdTextOutput out(file.text());
    if (!cd_writeDocument(out, table, entries) || !file.commit(backup)) {
        file.abandon();
        cd_report("cd_write", ms_writeError, path.c_str());
        return false;
    }
    cd_printCount(entryCounter, ms_wordsWritten, '\n');
    return true;
}

} // namespace vorlex
