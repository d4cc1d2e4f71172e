#include "index/cd_line.h"

#include <optional>

#include "index/cd_build.h"
#include "index/cd_collect.h"
#include "index/cd_driver.h"
#include "index/cd_run.h"
#include "index/rd_ahead.h"
#include "index/rd_batch.h"
#include "index/ms_messages.h"
#include "ldoc/ld_stream.h"
#include "platform/tx_text.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

// Reads the header of a document; a conflicting font declaration is fatal.
// The symbol font may have moved: phrases read from now on tie with it.
void openDocument(LdDocument& doc, TextInput& in, int chapter, const Run& run) {
    doc.loadGlyphs = !run.settings.automatic;
    doc.fastPaths = run.fastPaths;
    doc.open(in, chapter);
    if (const char* name = doc.fontConflict()) error("ft_read", ms_positionError, name);
    squiggle[1] = symbolFont;
}

// A document's words cut a batch at a time: each when the collection has
// read the one before, or ahead on a thread of their own.
class LineBatches final : public BatchSource {
  public:
    LineBatches(LdDocument& doc, bool ahead) : doc_(doc) {
        if (ahead)
            ahead_.emplace([this](Chunk& chunk) {
                chunk.batch.begin(doc_);
                chunk.ended = false;
                chunk.ended = !chunk.batch.fill(doc_, aheadRoom_);
                if (aheadRoom_ < AHEADBYTES) aheadRoom_ *= 2;
                return !chunk.ended;
            });
    }
    const TokenBatch* next() override {
        if (ended_) return nullptr;
        if (ahead_) {
            if (Chunk* chunk = ahead_->next()) {
                ended_ = chunk->ended;
                return &chunk->batch;
            }
            // No thread could be had: the document is read here.
            ahead_.reset();
        }
        batch_.begin(doc_);
        ended_ = !batch_.fill(doc_, BATCHBYTES);
        return &batch_;
    }

  private:
    static constexpr size_t BATCHBYTES = 16 * 1024;
    static constexpr size_t AHEADBYTES = 256 * 1024;

    struct Chunk {
        TokenBatch batch;
        bool ended = false; // the text ended
    };

    LdDocument& doc_;
    // The room of the next chunk read ahead, the reading thread's alone.
    // The collection waits while the first chunk of a document is cut, so
    // the first chunks are small, each twice the one before.
    size_t aheadRoom_ = BATCHBYTES;
    TokenBatch batch_;
    bool ended_ = false;
    std::optional<ReadAhead<Chunk>> ahead_;
};

class LineFormat final : public IndexFormat {
  public:
    // The whole document with one queue; a file that is no line-format
    // document is read as text from where its header stopped.
    DocumentRead readDocument(TextInput& in, const std::string& name, int chapter, int firstPage,
                              Run& run) const override {
        LdDocument doc;
        openDocument(doc, in, chapter, run);
        run.reporter.reading(name);
        doc.setpage(firstPage);
        DocumentRead read;
        read.scanned = true;
        // Words cut ahead are read ahead of the collection: only a run
        // that cannot end early cuts them so (a read failure past where
        // an interactive run was left would then be reported).
        if (run.fastPaths && run.settings.automatic) {
            // The page is read before the reading thread starts moving it.
            const auto startPage = doc.page;
            LineBatches batches(doc, run.readAhead);
            TokenReplay words(batches, chapter, startPage);
            read.quit = !cd_readWords(words, run);
            read.lastPage = words.page;
        } else {
            read.quit = !cd_readWords(doc, run);
            read.lastPage = doc.setpage(0);
        }
        return read;
    }

    // Every word of the document is an entry.
    bool readEntries(TextInput& in, bool withPages, Run& run, EntrySink& sink) const override {
        LdDocument doc;
        openDocument(doc, in, 0, run);
        while (Word* w = withPages ? doc.index() : doc.read())
            sink.take(w);
        return true;
    }

    std::unique_ptr<IndexLayout> layout(TextOutput& out,
                                        const RunSettings& settings) const override {
        LineSink sink = [&out](std::string_view text) {
            out.write(text);
            return out.ok();
        };
        return std::make_unique<LineIndexLayout>(sink, settings.pageColumn, settings.rightMargin);
    }
};

const LineFormat format;

// Hard blanks, written a stretch at a time.
constexpr char HARDBLANKS[] = "\\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ "
                              "\\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ \\ ";
constexpr long HARDBLANKS_HELD = (sizeof HARDBLANKS - 1) / 2;

// What wd_pad writes, handed to `put` a piece at a time.
template <class Put> bool pad(int n, int column, Put put) {
    if (column == 0) return put("  ", 2);
    for (long left = static_cast<long>(column) - 2 - n; left > 0; left -= HARDBLANKS_HELD) {
        const long now = left < HARDBLANKS_HELD ? left : HARDBLANKS_HELD;
        if (!put(HARDBLANKS, static_cast<size_t>(2 * now))) return false;
    }
    return put("\\[", 2);
}

} // namespace

const IndexFormat& lineFormat = format;

int wd_pad(EntryOutput& file, int n, int column) {
    return pad(n, column,
               [&file](const char* text, size_t length) { return file.write(text, length); });
}

LineIndexLayout::LineIndexLayout(LineSink out, int pageColumn, int rightMargin)
    : out_(std::move(out)), pageColumn_(pageColumn), rightMargin_(rightMargin) {
    continuation_ = "\\,\n\\+\n";
    pad(0, pageColumn, [this](const char* text, size_t length) {
        continuation_.append(text, length);
        return true;
    });
    lineBreak = continuation_.c_str();
    listEnd = "";
}

// Once a write has failed, no further one is tried.
bool LineIndexLayout::write(const char* text, size_t n) {
    if (failed_) return false;
    if (n != 0 && !out_(std::string_view(text, n))) failed_ = true;
    return !failed_;
}

bool LineIndexLayout::begin(int) {
    return print("\\1qm Vorlex\n") &&
           ft_fontHeader([this](std::string_view line) { return print(line); },
                         FontHeaderForm::Line) == 0;
}

bool LineIndexLayout::entry(const Word& word, int style) {
    return word.printto(*this, pageColumn_, rightMargin_, style) != 0;
}

// Two upper rows, the marker between arrows, a lower row.
bool LineIndexLayout::heading(int type) {
    return print("\\+\n\\+\n<<<<<<<<<<<<<<<< ") &&
           print(type == WD_MAYBE ? ms_maybe() : ms_boring()) &&
           print(" >>>>>>>>>>>>>>>>\\,\n\\-\n");
}

bool LineIndexLayout::end() {
    return print("\\=\n");
}

bool LineIndexLayout::text(const Word& word) {
    return print("\\+\n") && print(word.word);
}

bool LineIndexLayout::beforePages(const Word& word, int column) {
    return wd_pad(*this, word.nchar(), column) != 0;
}

bool LineIndexLayout::endEntry() {
    return print("\\,\n");
}

const IndexBuild vorlex3Build = {
    "vorlex3",
    &format,
    SysdirSource::Environment,
    nullptr,
    "QMKFILES",
    '\\',
    "MAYBE",
    "BORING",
    "INCLUDE",
    "Copyright (c) 1990 by the makers of Vorlex. All rights reserved.",
    "Designed and written by the Vorlex 3 team.",
    true,
    5,
    3,
    3,
    ShownLength::Escapes,
    {DriverCall::Registers, '\\', true, false, false},
    {false, true},
};

} // namespace vorlex
