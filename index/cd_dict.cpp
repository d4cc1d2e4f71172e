#include "index/cd_dict.h"

#include <cstdio>
#include <cstring>

#include "index/cd_collect.h"
#include "index/cd_driver.h"
#include "index/ha_table.h"
#include "index/ms_messages.h"
#include "index/rd_scan.h"
#include "index/wd_entry.h"
#include "platform/tx_text.h"
#include "sdoc/sd_read.h"
#include "sdoc/sd_stream.h"

namespace vorlex {

namespace {

struct DictReader {
    HashTable& table;
    int mode;
    int section;
    long counter = 0;

    // The section type a marker opens, or -1 for any other text.
    int markerSection(const char* text) const {
        if (std::strcmp(text, ms_maybe()) == 0) return WD_MAYBE;
        if (std::strcmp(text, ms_boring()) == 0) return mode == DICT_BORING ? WD_NONE : WD_BORING;
        if (std::strcmp(text, ms_include()) == 0) return WD_INCLUDE;
        return -1;
    }

    void take(Word* w) {
        if (runSettings.automatic && ++counter % 100 == 0)
            cd_printCount(counter, ms_wordsRead, '\r');
        int marked = markerSection(w->word);
        if (marked >= 0) {
            section = marked;
            delete w;
            return;
        }
        if (std::strstr(w->word, squiggle)) {
            w->phrase = 1;
            w->type = WD_INCLUDE;
        } else {
            w->type = static_cast<unsigned char>(section);
        }
        if (section == WD_MAYBE && mode != DICT_INPUT)
            delete w;
        else
            cd_addWord(table, w);
    }
};

// A file that fails part-way is unreadable, not shorter.
void failIfUnreadable(const TextInput& file, const std::string& path) {
    if (file.failed()) error("cd_readDict", ms_openError, path.c_str());
}

} // namespace

void cd_readDict(const std::string& path, HashTable& table, int mode) {
    if (path.empty()) return;
    TextInput file;
    if (!file.open(path)) {
        if (mode == DICT_PREVIOUS && file.absent()) return;
        error("cd_readDict", ms_openError, path.c_str());
    }
    if (runSettings.automatic) std::printf("%s %s...\n", ms_reading, path.c_str());
    SdTextInput in(file);
    Document doc;
    if (!doc.open(in, 0)) {
        failIfUnreadable(file, path);
        return;
    }
    DictReader reader{table, mode, mode == DICT_BORING ? WD_NONE : WD_INCLUDE};
    // Each paragraph is read into the storage of the one before, once the
    // scan has let go of it.
    Paragraph par;
    do {
        sd_readPar(par, in);
        if (sd_type(par.run, 0) == TX_END) continue;
        doc.scan(par.run);
        if (Word* w = mode == DICT_INPUT ? doc.index() : doc.read()) reader.take(w);
        doc.run.release();
    } while (rd_nextPar(in));
    failIfUnreadable(file, path);
    file.close();
    if (runSettings.automatic) cd_printCount(reader.counter, ms_wordsRead, '\n');
}

} // namespace vorlex
