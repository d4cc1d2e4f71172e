// links: screen platform
// dict: collation
// seeds: fuzz/seeds/collation/*
//
// The sort-order file "VORLEX.SOR", read into the collation tables. The
// order it gives must be an order: every word compares equal to itself,
// and comparing two words either way gives opposite signs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/tx_text.h"
#include "screen/dr_collate.h"

namespace {

int sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    TextInput in;
    in.openBytes(text);
    dr_sortFrom(in);
    // Words made of the file's own bytes, NUL-terminated as the index keeps them.
    std::string a, b;
    for (size_t i = 0; i < size && i < 64; ++i) {
        char c = data[i] ? static_cast<char>(data[i]) : 'x';
        (i % 2 ? a : b) += c;
    }
    if (wordcomp(a.c_str(), a.c_str()) != 0) std::abort();
    if (sign(wordcomp(a.c_str(), b.c_str())) != -sign(wordcomp(b.c_str(), a.c_str()))) std::abort();
    dr_caps(a.c_str());
    return 0;
}
