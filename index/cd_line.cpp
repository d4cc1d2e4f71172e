// The line document format (format 3) of `vorlex3`. Its reader and index
// document are not built yet: the description has no format.
#include "index/cd_build.h"

namespace vorlex {

const IndexBuild vorlex3Build = {
    "vorlex3",
    nullptr,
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
    {false, true},
};

} // namespace vorlex
