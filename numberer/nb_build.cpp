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

const char* const tallix3Banner[] = {
    "Tallix: A Reference Numbering Utility for Quillmark Files. Version 1.01",
    "Numbers counter variables, resolves labels and references across documents.",
    "Line-format (format 3) documents.",
    nullptr,
};

} // namespace

const NumbererBuild tallixBuild = {
    "tallix", tallixBanner, "in %s, page %d, line %d", true,
    false,    true,         nb_documentPass,           nb_tocClose,
};

const NumbererBuild tallix3Build = {
    "tallix3", tallix3Banner, "in %s, page %d, row %d", false, true, false, nullptr, nullptr,
};

namespace {
const NumbererBuild* current = &tallixBuild;
}

const NumbererBuild& build() {
    return *current;
}
void setBuild(const NumbererBuild& description) {
    current = &description;
}

} // namespace tallix
