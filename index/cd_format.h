// What the index generator asks of a document format: the collection pass
// over one input document, the entries of a dictionary or index document,
// and the layout of the index document it writes. Each build's description
// (cd_build.h) names its format; the modules the builds share reach
// documents only through here.
#pragma once

#include <memory>
#include <string>

class TextInput;
class TextOutput;

namespace vorlex {

class Run;
class Word;
struct RunSettings;

// What reading one input document gave.
struct DocumentRead {
    bool quit = false;    // the user quit the word review
    bool scanned = false; // the document held text to scan
    int lastPage = 0;     // the page the reading ended on
    bool cutOff = false;  // the input ended inside a group: read as if closed
};

// Receives the entries of a dictionary or index document in order.
class EntrySink {
  public:
    virtual void take(Word* entry) = 0; // takes the entry over

  protected:
    ~EntrySink() = default;
};

// The index document of one format, written to one output.
class IndexLayout {
  public:
    virtual ~IndexLayout() = default;
    // Everything before the first entry; `entries` is how many follow.
    virtual bool begin(int entries) = 0;
    // One entry, its page references in `style` (a ChapterStyle).
    virtual bool entry(const Word& word, int style) = 0;
    // The heading that opens the section of `type` (WD_MAYBE or WD_BORING).
    virtual bool heading(int type) = 0;
    virtual bool end() = 0;
    // Whether any write so far was lost, tested or not.
    virtual bool failed() const = 0;
};

class IndexFormat {
  public:
    // Scans the input document `name`, open as `in`, into the run: its words
    // in `chapter`, from page `firstPage` on.
    virtual DocumentRead readDocument(TextInput& in, const std::string& name, int chapter,
                                      int firstPage, Run& run) const = 0;
    // Hands every entry of the dictionary or index document open as `in` to
    // `sink`, with its page references when `withPages` is set. False when
    // the document holds nothing to read at all.
    virtual bool readEntries(TextInput& in, bool withPages, Run& run, EntrySink& sink) const = 0;
    // The layout of an index document written to `out`.
    virtual std::unique_ptr<IndexLayout> layout(TextOutput& out,
                                                const RunSettings& settings) const = 0;

  protected:
    ~IndexFormat() = default;
};

} // namespace vorlex
