// links: index_structured index sdoc screen platform
// dict: sdoc
// seeds: fuzz/seeds/sdoc_groups/*
//
// vorlex's word scanning over a run of the structured format (its boxes,
// notes, font switches, page ends and phrase ties): every index word it
// reads is a word of at most the word buffer, and every hash the scanner
// offers for a token is the word table's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "index/cd_build.h"
#include "index/ha_table.h"
#include "index/rd_structured.h"
#include "index/rd_words.h"
#include "index/wd_entry.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"
#include "sdoc/sd_read.h"

namespace {

vorlex::SdDocument over(const std::string& content) {
    SdStringInput in(content);
    BufRef run;
    sd_readRun(run, in);
    vorlex::SdDocument doc;
    doc.chapter = 1;
    doc.page = 1;
    doc.scan(run);
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorlex::setBuild(vorlex::vorlexBuild);
    dr_sortBuiltin();
    ft_reset();
    ft_read("STANDARD", '1');
    ft_read("SYMBOL", '6');
    vorlex::squiggle[1] = symbolFont;
    vorlex::rd_clearLookahead();
    std::string content(reinterpret_cast<const char*>(data), size);
    {
        vorlex::SdDocument doc = over(content);
        while (vorlex::Word* w = doc.read()) {
            if (w->word[0] == '\0' || std::strlen(w->word) >= vorlex::RD_BUFLEN) std::abort();
            delete w;
        }
    }
    vorlex::rd_clearLookahead();
    vorlex::SdDocument doc = over(content);
    char token[vorlex::RD_BUFLEN];
    int16_t start;
    while (doc.readToken(token, start)) {
        int hash = doc.tokenHash(token);
        if (hash >= 0 && hash != vorlex::cd_hash(token)) std::abort();
    }
    ft_reset();
    return 0;
}
