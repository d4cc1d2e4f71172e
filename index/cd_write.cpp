#include "index/cd_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "index/cd_driver.h"
#include "index/ha_table.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "platform/pl_files.h"
#include "platform/tx_text.h"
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

// A fresh, empty file beside `path` with the permissions a new file gets.
std::string createTemporary(const std::string& path) {
    std::string name = pl_createUnique(pl_directoryOf(path), ".vorlex-");
    if (!name.empty()) ::chmod(name.c_str(), pl_newFileMode());
    return name;
}

// Whether `path` could be written as the new index: a directory or a file
// we may not write is refused, as creating it would be.
bool replaceable(const std::string& path) {
    if (pl_isDirectory(path)) return false;
    return !pl_exists(path) || ::access(path.c_str(), W_OK) == 0;
}

bool writeTemporary(const std::string& name, HashTable& table, int entries) {
    TextOutput file;
    if (!file.create(name, runSettings.indexLineEnd)) return false;
    SdTextOutput out(file);
    bool ok = cd_writeDocument(out, table, entries);
    return file.close() && ok && pl_syncFile(name);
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

void cd_write(const std::string& path, HashTable& table) {
    entryCounter = 0;
    table.apply(cd_countword, WD_INCLUDE);
    table.apply(cd_countword, WD_MAYBE);
    table.apply(cd_countword, WD_BORING);
    if (entryCounter == 0) {
        std::printf("%s", ms_nowords);
        return;
    }
    int entries = static_cast<int>(entryCounter);
    table.apply(cd_flipback, 0);
    table.sort(cd_compare);

    // A failed run ends with the previous index and no backup at all, as
    // when the backup had been made first and then put back. (An index
    // named like its backup is the previous index itself.)
    std::string backup = fi_formName(".OLD", path);
    auto dropBackup = [&] {
        if (backup != path) std::remove(backup.c_str());
    };
    std::string temporary = replaceable(path) ? createTemporary(path) : "";
    if (temporary.empty()) {
        dropBackup();
        cd_report("cd_write", ms_openError, path.c_str());
        return;
    }
    std::printf("%s %s...\n", ms_writing, path.c_str());
    if (!writeTemporary(temporary, table, entries)) {
        ::unlink(temporary.c_str());
        dropBackup();
        cd_report("cd_write", ms_writeError, path.c_str());
        return;
    }
    // Only now does the previous index become the backup. A second link
    // keeps it under its own name until the new index replaces it in one
    // step, so the index is never missing.
    std::remove(backup.c_str());
    bool linked = ::link(path.c_str(), backup.c_str()) == 0;
    bool moved = !linked && pl_exists(path) && std::rename(path.c_str(), backup.c_str()) == 0;
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        if (linked) ::unlink(backup.c_str());
        if (moved) std::rename(backup.c_str(), path.c_str());
        cd_report("cd_write", ms_writeError, path.c_str());
        return;
    }
    pl_syncDirectory(pl_directoryOf(path));
    cd_printCount(entryCounter, ms_wordsWritten, '\n');
}

} // namespace vorlex
