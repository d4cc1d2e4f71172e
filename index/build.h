// The per-build description of the index generator: everything that differs
// between `vorlex` (structured format) and `vorlex3` (line format) is a field
// here, chosen once by the program's entry point. Modules read `build()` and
// carry no build conditionals of their own.
#pragma once

struct IndexBuild {
    const char* programName; // "vorlex" or "vorlex3"
    int documentFormat;      // 4 (structured) or 3 (line)
};

extern const IndexBuild vorlexBuild;
extern const IndexBuild vorlex3Build;

// The description in force; `vorlexBuild` until an entry point (or a test)
// picks another.
const IndexBuild& build();
void setBuild(const IndexBuild& description);
