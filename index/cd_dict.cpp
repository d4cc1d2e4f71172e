/*
 * Loads a dictionary or index document into the run's table. cd_readDict opens the file and lets
 * the run's format parse it, passing a DictReader as the sink. The reader keeps a current section,
 * which marker entries switch and which sets the type of the words after them.
 */
#include "index/cd_dict.h"

#include <cstring>

#include "index/cd_driver.h"
#include "index/cd_format.h"
#include "index/cd_run.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "platform/tx_text.h"

namespace vorlex {

namespace {

class DictReader final : public EntrySink {
  public:
    DictReader(Run& run, int mode)
        : run_(run), mode_(mode), section_(mode == DICT_BORING ? WD_NONE : WD_INCLUDE) {}

    void take(Word* w) override {
        // Markers and dropped entries count too: 250 entries report 100, 200 and finally 250.
        if (++counter % 100 == 0) run_.reporter.wordsRead(counter, '\r');
        int marked = markerSection(w->word);
        if (marked >= 0) {
            section_ = marked;
            delete w;
            return;
        }
        // A phrase is included whatever its section, so squiggle must be set up before reading.
        if (std::strstr(w->word, squiggle)) {
            w->phrase = 1;
            w->type = WD_INCLUDE;
        } else {
            w->type = static_cast<unsigned char>(section_);
        }
        // This tests the section, not the type, so phrases under the maybe marker are dropped too.
        if (section_ == WD_MAYBE && mode_ != DICT_INPUT)
            delete w;
        else
            run_.add(w);
    }

    long counter = 0;

  private:
    // The section type a marker opens, or -1 for any other text.
    int markerSection(const char* text) const {
        if (std::strcmp(text, ms_maybe()) == 0) return WD_MAYBE;
        if (std::strcmp(text, ms_boring()) == 0) return mode_ == DICT_BORING ? WD_NONE : WD_BORING;
        if (std::strcmp(text, ms_include()) == 0) return WD_INCLUDE;
        return -1;
    }

    Run& run_;
    int mode_;
    int section_;
};

// A file that fails part-way is unreadable, not shorter.
void failIfUnreadable(const TextInput& file, const std::string& path) {
    if (file.failed()) error("cd_readDict", ms_openError, path.c_str());
}

} // namespace

void cd_readDict(Run& run, const std::string& path, int mode) {
    if (path.empty()) return;
    TextInput file;
    if (!file.open(path)) {
        // Only a previous index may be absent; any other failure to open is an error.
        if (mode == DICT_PREVIOUS && file.absent()) return;
        error("cd_readDict", ms_openError, path.c_str());
    }
    run.reporter.reading(path);
    DictReader reader(run, mode);
    bool read = run.format().readEntries(file, mode == DICT_INPUT, run, reader);
    // Checked before the result, so a read error is reported even when readEntries returns false.
    failIfUnreadable(file, path);
    if (!read) return;
    file.close();
    run.reporter.wordsRead(reader.counter, '\n');
}

} // namespace vorlex
