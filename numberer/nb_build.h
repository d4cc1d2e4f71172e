// The per-build description of the reference numberer: everything that
// differs between `tallix` (structured format) and `tallix3` (line format)
// is a field here, chosen once by the program's entry point. The numberer's
// modules read `build()` and carry no build conditionals of their own.
#pragma once

class TextInput;
class TextOutput;

namespace tallix {

// One document of one pass, as the run hands it to the document pass.
// `name` is the document's name as the run holds it (also `curFile`);
// `in` is open for reading in text mode. In pass 1 `out` and `toc` are
// null; in pass 2 `out` receives the rewritten document and `toc` is the
// table of contents (null without -T). `tocPending` (nb_run.h) is the table
// of contents while it still lacks its opening.
struct DocumentIO {
    const char* name;
    TextInput* in;
    TextOutput* out;
    TextOutput* toc;
};

// Walks one document in pass 1 (collect) or pass 2 (renumber). Faults end
// the program through `error`.
using DocumentPassFn = void (*)(int pass, const DocumentIO& io);

// Writes the closing text of the table of contents after the last document.
using TocCloseFn = void (*)(TextOutput& toc);

struct NumbererBuild {
    const char* programName;     // "tallix" or "tallix3"
    const char* const* banner;   // banner lines, title first, null-terminated
    const char* locationFormat;  // "in %s, page %d, line %d" / "..., row %d"
    bool fontNameIgnoresCase;    // how the counter font's name is matched
    bool stepsOldWithoutNumber;  // a variable without number steps the old counter
    DocumentPassFn documentPass; // null while the build has no document pass
    TocCloseFn tocClose;         // null while the build has no table of contents
};

// Each is defined beside its document pass (nb_structured.cpp, nb_line.cpp),
// so that a program links only the format it reads.
extern const NumbererBuild tallixBuild;
extern const NumbererBuild tallix3Build;

// The description in force, as the entry point (or a test) picked it; the
// numberer's tests start with `tallixBuild`.
const NumbererBuild& build();
void setBuild(const NumbererBuild& description);

} // namespace tallix
