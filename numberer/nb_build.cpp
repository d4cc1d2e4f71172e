/*
 * Keeps a pointer to the chosen build, so setBuild must precede build().
 */
#include "numberer/nb_build.h"

namespace tallix {

namespace {
const NumbererBuild* current = nullptr;
}

const NumbererBuild& build() {
    return *current;
}
void setBuild(const NumbererBuild& description) {
    current = &description;
}

} // namespace tallix
