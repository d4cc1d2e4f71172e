/*
 * Keeps one process-wide pointer to the description that build() returns.
 */
#include "index/build.h"

const IndexBuild vorlexBuild = {
    "vorlex",
    4,
};

const IndexBuild vorlex3Build = {
    "vorlex3",
    3,
};

namespace {
const IndexBuild* current = &vorlexBuild;
}

const IndexBuild& build() { return *current; }
// Only the address is kept, so `description` must outlive later build() calls.
void setBuild(const IndexBuild& description) { current = &description; }
