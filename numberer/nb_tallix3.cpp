// The description of `tallix3`, the build for line-format (format 3)
// documents.
#include "numberer/nb_build.h"
#include "numberer/nb_linepass.h"

namespace tallix {

namespace {

const char* const tallix3Banner[] = {
    "Tallix: A Reference Numbering Utility for Quillmark Files. Version 1.01",
    "Numbers counter variables, resolves labels and references across documents.",
    "Line-format (format 3) documents.",
    nullptr,
};

} // namespace

const NumbererBuild tallix3Build = {
    "tallix3", tallix3Banner, "in %s, page %d, row %d", false,
    true,      false,         nb_linePass,              nb_lineTocClose,
};

} // namespace tallix
