// The line document format (format 3) of `vorlex3`: the collection pass over
// its documents, its dictionaries, and the index document it writes. The
// build's description, vorlex3Build, names it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "index/cd_format.h"
#include "index/wd_entry.h"

namespace vorlex {

extern const IndexFormat& lineFormat;

// Where an index document's bytes go; false when a write failed.
using LineSink = std::function<bool(std::string_view)>;

// Fills a row from text column `n` to the page column `column`: hard blanks
// ("\ ") up to two columns before it, then "\["; two blanks for column 0.
// 1, or 0 when a write failed.
int wd_pad(EntryOutput& file, int n, int column);

// The index document in the line format: every entry a main row under an
// empty upper row, its page references from the page column on, continued
// on further rows past the margin.
class LineIndexLayout : public IndexLayout, public EntryOutput {
  public:
    LineIndexLayout(LineSink out, int pageColumn, int rightMargin);
    LineIndexLayout(const LineIndexLayout&) = delete; // lineBreak points into it
    LineIndexLayout& operator=(const LineIndexLayout&) = delete;

    bool begin(int entries) override;
    bool entry(const Word& word, int style) override;
    bool heading(int type) override;
    bool end() override;
    bool failed() const override { return failed_; }

    bool write(const char* text, size_t n) override;
    bool text(const Word& word) override;
    bool beforePages(const Word& word, int column) override;
    bool endEntry() override;

  private:
    bool print(std::string_view text) { return write(text.data(), text.size()); }

    LineSink out_;
    int pageColumn_;
    int rightMargin_;
    bool failed_ = false;
    std::string continuation_; // ends a row and starts the next at the page column
};

} // namespace vorlex
