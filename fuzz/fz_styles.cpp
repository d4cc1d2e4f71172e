// links: numberer_structured numberer sdoc screen platform
// dict: styles
// seeds: examples/numbering/CONFIG.NUM fuzz/seeds/styles/*
//
// The counter style file "CONFIG.NUM", read into a counter table. However
// its parents are given (cycles included), every counter can then be
// stepped and numbered, and a value written in a counter's style reads back
// as itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "numberer/nb_counter.h"
#include "numberer/nb_style.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tallix;
    std::string text(reinterpret_cast<const char*>(data), size);
    CounterTable& table = counters;
    readStylesText(table, text);
    readStylesText(oldCounters, text);
    table.resetAll();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        Counter& c = table[letter];
        c.step();
        c.step();
        formatNumber(c, c.numbers(), c.depth);
        for (int16_t v :
             {int16_t(0), int16_t(1), int16_t(39), int16_t(4000), int16_t(-5), c.value}) {
            std::string written = formatValue(c.style, c.separator, v);
            if (written.empty() || parseValue(c.style, written.substr(1)) != v) std::abort();
        }
    }
    return 0;
}
