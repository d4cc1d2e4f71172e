#include "index/cd_build.h"

#include "index/wd_entry.h"

namespace vorlex {

const IndexBuild vorlexBuild = {
    "vorlex",
    4,
    SysdirSource::Marker,
    "qm.cs",
    nullptr,
    5,
    "-MAYBE-",
    "-BORING-",
    "-INCLUDE-",
    "Copyright (c) 1991 by the makers of Vorlex. All rights reserved.",
    "Designed and written by the Vorlex team.",
    false,
    2,
    5,
    2,
    ShownLength::FontGroups,
    {DriverCall::Stack, 5, false, true, true},
};

const IndexBuild vorlex3Build = {
    "vorlex3",
    3,
    SysdirSource::Environment,
    nullptr,
    "QMKFILES",
    '\\',
    "MAYBE",
    "BORING",
    "INCLUDE",
    "Copyright (c) 1990 by the makers of Vorlex. All rights reserved.",
    "Designed and written by the Vorlex 3 team.",
    true,
    5,
    3,
    3,
    ShownLength::Escapes,
    {DriverCall::Registers, '\\', true, false, false},
};

namespace {
const IndexBuild* current = &vorlexBuild;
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
