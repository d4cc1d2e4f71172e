#include "index/cd_structured.h"

#include <cstdint>

#include "index/cd_build.h"
#include "index/cd_collect.h"
#include "index/cd_run.h"
#include "index/ms_messages.h"
#include "index/rd_batch.h"
#include "index/rd_direct_structured.h"
#include "index/rd_structured.h"
#include "platform/tx_text.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_header.h"
#include "sdoc/sd_read.h"

namespace vorlex {

namespace {

// The index document written through a platform file.
struct TextOutputHolder {
    explicit TextOutputHolder(TextOutput& file) : out(file) {}
    SdTextOutput out;
};
class FileIndexLayout final : private TextOutputHolder, public SdIndexLayout {
  public:
    FileIndexLayout(TextOutput& file, const RunSettings& settings)
        : TextOutputHolder(file), SdIndexLayout(out, settings.pageColumn, settings.rightMargin) {}
};

// The paragraph whose PAR tag `in` just read, scanned straight from the
// input's bytes when they hold all of it and its run holds no box (see
// rd_direct_structured.h); false, with nothing read, when the tree reader
// must read it.
// Its words are cut into `batch` before the first is collected.
bool readDirect(SdInput& in, SdDocument& doc, TokenBatch& batch, Run& run, bool& quit) {
    const unsigned char* begin;
    const unsigned char* end;
    in.window(begin, end);
    const ParFrame frame = rd_framePar(begin, static_cast<size_t>(end - begin));
    if (frame.kind != FrameKind::Plain) return false;
    if (frame.scanned) {
        SdBytesDocument text;
        text.page = doc.page;
        text.scan(begin + frame.runBegin, frame.runEnd - frame.runBegin);
        batch.begin(text);
        batch.fill(text, SIZE_MAX);
        OneBatch source(batch);
        TokenReplay words(source, doc.chapter, doc.page);
        quit = !cd_readWords(words, run);
        doc.page = words.page;
    }
    in.consume(frame.end);
    return true;
}

// Interactive runs declare the documents' fonts as automatic ones do: a
// word set in bold is a word in both, and both indexes declare the symbol
// font their phrases are tied with.
constexpr bool DECLARE_FONTS = true;

class StructuredFormat final : public IndexFormat {
  public:
    // Paragraph by paragraph: each has a queue of its own, and "Reading" is
    // said once for every paragraph of the body.
    DocumentRead readDocument(TextInput& file, const std::string& name, int chapter, int firstPage,
                              Run& run) const override {
        SdTextInput in(file);
        SdDocument doc;
        DocumentRead read;
        read.scanned = doc.open(in, chapter, DECLARE_FONTS);
        if (!read.scanned) {
            rd_finish(in, doc);
            read.cutOff = doc.cutOff;
            return read;
        }
        doc.setpage(firstPage);
        // One paragraph at a time, each read into the storage of the one
        // before once the scan has let go of it.
        Paragraph par;
        TokenBatch batch;
        do {
            run.reporter.reading(name);
            if (run.fastPaths && readDirect(in, doc, batch, run, read.quit)) continue;
            if (!sd_readPar(par, in)) doc.cutOff = true;
            if (sd_type(par.run, 0) != TX_END) {
                doc.scan(par.run);
                read.quit = !cd_readWords(doc, run);
                doc.run.release();
            }
        } while (!read.quit && rd_nextPar(in, &doc));
        read.lastPage = doc.setpage(0);
        if (!read.quit) rd_finish(in, doc);
        read.cutOff = doc.cutOff;
        return read;
    }

    // The first word of every paragraph of the body.
    bool readEntries(TextInput& file, bool withPages, Run&, EntrySink& sink) const override {
        SdTextInput in(file);
        SdDocument doc;
        if (!doc.open(in, 0, DECLARE_FONTS)) return false;
        // Each paragraph is read into the storage of the one before, once
        // the scan has let go of it.
        Paragraph par;
        do {
            sd_readPar(par, in);
            if (sd_type(par.run, 0) == TX_END) continue;
            doc.scan(par.run);
            if (Word* w = withPages ? doc.index() : doc.read()) sink.take(w);
            doc.run.release();
        } while (rd_nextPar(in));
        return true;
    }

    std::unique_ptr<IndexLayout> layout(TextOutput& out,
                                        const RunSettings& settings) const override {
        return std::make_unique<FileIndexLayout>(out, settings);
    }
};

const StructuredFormat format;

} // namespace

const IndexFormat& structuredFormat = format;

SdIndexLayout::SdIndexLayout(SdOutput& out, int pageColumn, int rightMargin)
    : out_(out), pageColumn_(pageColumn), rightMargin_(rightMargin) {
    lineBreak = "(E L)";
    listEnd = "(E L)";
}

bool SdIndexLayout::begin(int entries) {
    return out_.print("(QUILLMARK 4)\n") &&
           ft_fontHeader([&](std::string_view line) { return out_.print(line); },
                         FontHeaderForm::Structured) == 0 &&
           sd_writeDocHeader(out_) && sd_writeMainOpen(out_, entries + 6);
}

// One paragraph: its opening, the entry, and its closing.
bool SdIndexLayout::entry(const Word& word, int style) {
    return sd_writeEntryOpen(out_, pageColumn_) &&
           word.printto(*this, pageColumn_, rightMargin_, style) && out_.print(")\n");
}

// An empty paragraph, the marker between arrows (fifteen after the maybe
// marker, sixteen after the boring one), and another empty paragraph.
bool SdIndexLayout::heading(int type) {
    const bool maybe = type == WD_MAYBE;
    return out_.print("(PAR )\n") && sd_writeEntryOpen(out_, pageColumn_) &&
           out_.print("<<<<<<<<<<<<<<<<") && out_.print(maybe ? ms_maybe() : ms_boring()) &&
           out_.print(maybe ? ">>>>>>>>>>>>>>>" : ">>>>>>>>>>>>>>>>") &&
           out_.print("(E L)))\n(PAR )\n");
}

bool SdIndexLayout::end() {
    return out_.print(")\n)\n");
}

bool SdIndexLayout::text(const Word& word) {
    return sd_writeMarked(word.word, out_) >= 0;
}

bool SdIndexLayout::beforePages(const Word&, int) {
    return out_.put(' ');
}

bool SdIndexLayout::endEntry() {
    return out_.put(')');
}

const IndexBuild vorlexBuild = {
    "vorlex",
    &format,
    SysdirSource::Marker,
    "qm.cs",
    nullptr,
    5,
    "-MAYBE-",
    "-BORING-",
    "-INCLUDE-",
    "Copyright (c) 1991 by the makers of Vorlex. All rights reserved.",
    "Designed and written by the Vorlex team.",
    false,
    2,
    5,
    2,
    ShownLength::FontGroups,
    {DriverCall::Stack, 5, false, true, true},
    {true, false},
};

} // namespace vorlex
