// links: ldoc index_line index screen platform
// dict: line
// seeds: examples/line/*.QMK examples/numbering3/*.QMK
//
// The word stream of a line-format document, as vorlex3 reads it: the
// format line and header, then the tokens of the body. Read through the
// stream's fast paths and character by character, the tokens, their
// places, fonts and the pages must be the same, and a hash the stream
// offers must be the word table's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "index/cd_build.h"
#include "index/ha_table.h"
#include "index/rd_words.h"
#include "index/wd_entry.h"
#include "ldoc/ld_stream.h"
#include "platform/tx_text.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

namespace {

std::vector<std::string> tokens(const std::string& file, bool fast) {
    vorlex::setBuild(vorlex::vorlex3Build);
    dr_sortBuiltin();
    ft_reset();
    vorlex::rd_clearLookahead();
    TextInput in;
    in.openBytes(file);
    vorlex::LdDocument doc;
    doc.open(in, 1);
    vorlex::squiggle[1] = symbolFont;
    doc.setpage(1);
    doc.fastPaths = fast;
    std::vector<std::string> out;
    char token[vorlex::RD_BUFLEN];
    int16_t start;
    bool marked;
    while (doc.readToken(token, start, marked)) {
        out.push_back(std::string(token) + "@" + std::to_string(start) + (marked ? "m" : "") +
                      doc.font);
        int hash = doc.tokenHash(token);
        if (hash >= 0 && hash != vorlex::cd_hash(token)) std::abort();
    }
    out.push_back("end page " + std::to_string(doc.page));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);
    if (tokens(file, true) != tokens(file, false)) std::abort();
    return 0;
}
