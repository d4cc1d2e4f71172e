/*
 * Prints each warning at once, and holds unresolved references in one list for the whole process
 * until they are reported or dropped.
 */
#include "numberer/nb_warn.h"

#include <cstdio>
#include <vector>

namespace tallix {

namespace {

struct Unresolved {
    std::string reference;
    std::string where;
};

std::vector<Unresolved> unresolved;

} // namespace

void warning(const std::string& subject, const std::string& text) {
    // Standard output first, so that a terminal shows both in order.
    std::fflush(stdout);
    std::fprintf(stderr, "TALLIX WARNING: %s %s.\n", subject.c_str(), text.c_str());
}

void noteUnresolved(const std::string& reference, const std::string& where) {
    unresolved.push_back({reference, where});
}

void reportUnresolved() {
    // With "e12" noted at "in A", the line printed is "TALLIX WARNING: Unresolved reference e12 in
    // A."
    for (const Unresolved& u : unresolved)
        warning("Unresolved reference " + u.reference, u.where);
    unresolved.clear();
}

void warningsClear() {
    unresolved.clear();
}

} // namespace tallix
