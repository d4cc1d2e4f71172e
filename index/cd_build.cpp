#include "index/cd_build.h"

#include "index/wd_entry.h"

namespace vorlex {

namespace {
const IndexBuild* current = nullptr;
}

const IndexBuild& build() {
    return *current;
}
void setBuild(const IndexBuild& description) {
    current = &description;
    sc_setBuild(description.screen);
    squiggle[0] = squiggle[3] =
        description.escapeByte; // the separator is written in the build's escapes
}

} // namespace vorlex
