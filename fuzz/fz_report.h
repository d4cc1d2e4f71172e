// How a harness reports a text that is not a fixed point: the place where
// the two writings part, with some bytes of each around it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fz {

[[noreturn]] inline void notFixed(const std::string& once, const std::string& twice,
                                  const char* what = "not a fixed point") {
    size_t at = 0;
    while (at < once.size() && at < twice.size() && once[at] == twice[at])
        ++at;
    size_t from = at > 80 ? at - 80 : 0;
    auto show = [&](const char* name, const std::string& s) {
        std::string part;
        for (unsigned char c : s.substr(std::min(from, s.size()), 160)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            part += c == '\n' || (c >= 32 && c < 127) ? std::string(1, char(c)) : hex;
        }
        std::fprintf(stderr, "%s (%zu bytes), from byte %zu:\n%s\n", name, s.size(), from,
                     part.c_str());
    };
    std::fprintf(stderr, "%s: the writings part at byte %zu\n", what, at);
    show("once", once);
    show("twice", twice);
    std::abort();
}

} // namespace fz
