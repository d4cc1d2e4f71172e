// The description of `tallix`, the build for structured-format (format 4)
// documents.
#include "numberer/nb_build.h"
#include "numberer/nb_pass.h"

namespace tallix {

namespace {

const char* const tallixBanner[] = {
    "Tallix: A Reference Numbering Utility for Quillmark Files. Version 2.0",
    "Numbers counter variables, resolves labels and references across documents,",
    "and keeps the previous text of every document it rewrites.",
    "Structured-format (format 4) documents.",
    nullptr,
};

} // namespace

const NumbererBuild tallixBuild = {
    "tallix", tallixBanner, "in %s, page %d, line %d", true,
    false,    true,         nb_documentPass,           nb_tocClose,
};

} // namespace tallix
