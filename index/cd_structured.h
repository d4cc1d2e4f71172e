// The structured document format (format 4) of `vorlex`: the collection
// pass over its paragraphs, its dictionaries, and the index document it
// writes. The build's description, vorlexBuild, names it.
#pragma once

#include <memory>

#include "index/cd_format.h"
#include "index/wd_entry.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

extern const IndexFormat& structuredFormat;

// The index document in the structured format, written to `out`.
class SdIndexLayout : public IndexLayout, public EntryOutput {
  public:
    SdIndexLayout(SdOutput& out, int pageColumn, int rightMargin);

    bool begin(int entries) override;
    bool entry(const Word& word, int style) override;
    bool heading(int type) override;
    bool end() override;
    bool failed() const override { return out_.failed(); }

    bool write(const char* text, size_t n) override { return out_.write(text, n); }
    bool text(const Word& word) override;
    bool beforePages(const Word& word, int column) override;
    bool endEntry() override;

  private:
    SdOutput& out_;
    int pageColumn_;
    int rightMargin_;
};

} // namespace vorlex
