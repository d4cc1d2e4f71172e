#include "index/cd_structured.h"

#include <cstdint>

#include "index/cd_build.h"
#include "index/cd_collect.h"
#include "index/cd_run.h"
#include "index/ms_messages.h"
#include "index/rd_ahead.h"
#include "index/rd_batch.h"
#include "index/rd_pars_structured.h"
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

// The paragraphs of a document's body, each collected with a queue of its
// own once "Reading" was said for it: read in turn, or read ahead on a
// thread of their own in automatic runs (which cannot end early) with the
// fast paths.
class Body {
  public:
    Body(WideInput& in, SdDocument& doc, Run& run, const std::string& name)
        : in_(in), doc_(doc), run_(run), name_(name) {}

    // Reads the body from the paragraph whose PAR tag was read to the end
    // of the input: false when the user quit.
    bool read() {
        if (run_.fastPaths && run_.readAhead && run_.settings.automatic && readAhead()) return true;
        return readInTurn();
    }

  private:
    // Paragraphs read ahead at most for one chunk. Each keeps the storage
    // of the largest it held, so that chunks hold little memory.
    static constexpr size_t CHUNKPARS = 64;

    struct Chunk {
        std::vector<ReadParagraph> pars;
        size_t count = 0;
        bool ended = false; // the input was read to its end
    };

    // From the paragraph at the input on, each read and collected in turn.
    bool readInTurn() {
        do {
            run_.reporter.reading(name_);
            if (run_.fastPaths)
                rd_readParagraph(in_, par_, memo_);
            else
                par_.kind = ParKind::General;
            if (!collect(par_)) return false;
        } while (rd_nextPar(in_, &doc_));
        rd_finish(in_, doc_);
        return true;
    }

    // Reads ahead: true when the thread read to the end of the input. When
    // it stopped early, at a paragraph only the tree reader can read, every
    // paragraph it read is collected and the input stands at the next one.
    // A fault of its own is thrown here, where reading in turn meets it.
    bool readAhead() {
        SdDocument ahead; // the body's state as the reading thread finds it
        ahead.depth = doc_.depth;
        bool ended = false;
        {
            ReadAhead<Chunk> chunks([&](Chunk& chunk) { return fill(chunk, ahead); });
            while (Chunk* chunk = chunks.next()) {
                for (size_t i = 0; i < chunk->count && chunk->pars[i].kind != ParKind::General; ++i) {
                    run_.reporter.reading(name_);
                    collect(chunk->pars[i]);
                }
                ended = chunk->ended;
            }
        }
        doc_.depth = ahead.depth;
        doc_.cutOff = doc_.cutOff || ahead.cutOff;
        return ended || readInTurn();
    }

    // The reading thread's part: paragraphs, and the input past them.
    bool fill(Chunk& chunk, SdDocument& ahead) {
        chunk.count = 0;
        chunk.ended = false;
        for (;;) {
            if (chunk.count == chunk.pars.size()) chunk.pars.emplace_back();
            ReadParagraph& par = chunk.pars[chunk.count];
            rd_readParagraph(in_, par, memo_);
            ++chunk.count;
            if (par.kind == ParKind::General) return false;
            if (!rd_nextPar(in_, &ahead)) {
                rd_finish(in_, ahead);
                chunk.ended = true;
                return false;
            }
            if (chunk.count == CHUNKPARS) return true;
        }
    }

    // Collects a paragraph as read: false when the user quit.
    bool collect(ReadParagraph& par) {
        if (par.kind == ParKind::Tree) {
            SdStringInput bytes(par.bytes);
            return collectTree(bytes);
        }
        if (par.kind == ParKind::General) return collectTree(in_);
        if (!par.scanned) return true;
        OneBatch source(par.words);
        TokenReplay words(source, doc_.chapter, doc_.page, doc_.page);
        const bool going = cd_readWords(words, run_) != 0;
        doc_.page = words.page;
        return going;
    }

    // The tree reader's part: the paragraph whose PAR tag `from` just read.
    bool collectTree(SdInput& from) {
        if (!sd_readPar(tree_, from)) doc_.cutOff = true;
        if (sd_type(tree_.run, 0) == TX_END) return true;
        doc_.scan(tree_.run);
        const bool going = cd_readWords(doc_, run_) != 0;
        doc_.run.release();
        return going;
    }

    WideInput& in_;
    SdDocument& doc_;
    Run& run_;
    const std::string& name_;
    ReadParagraph par_;
    FrameMemo memo_; // the reading thread's while it reads, else the body's
    // Each paragraph the tree reader reads goes into the storage of the one
    // before, once the scan has let go of it.
    Paragraph tree_;
};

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
        WideInput in(file);
        SdDocument doc;
        DocumentRead read;
        read.scanned = doc.open(in, chapter, DECLARE_FONTS);
        if (!read.scanned) {
            rd_finish(in, doc);
            read.cutOff = doc.cutOff;
            return read;
        }
        doc.setpage(firstPage);
        read.quit = !Body(in, doc, run, name).read();
        read.lastPage = doc.setpage(0);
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

// The held output is handed on here, so that the write's own answer
// covers its last bytes too.
bool SdIndexLayout::end() {
    return out_.print(")\n)\n") && out_.flush();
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
