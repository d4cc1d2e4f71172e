// The per-build description of the index generator: everything that differs
// between `vorlex` (structured format) and `vorlex3` (line format) is a field
// here, chosen once by the program's entry point. Modules read `build()` and
// carry no build conditionals of their own. Each description is defined
// beside its document format (cd_structured.cpp, cd_line.cpp), so that a
// program links the format it reads and no other.
#pragma once

#include "screen/sc_build.h"

namespace vorlex {

class IndexFormat;

// How a build finds the word processor's system directory.
enum class SysdirSource {
    Marker,     // the directory holding a marker file, found at start-up
    Environment // an environment variable, read when first needed
};

// How Word::nchar counts the characters a word's text shows.
enum class ShownLength {
    FontGroups, // "(F" opens a five-byte font group that shows nothing
    Escapes,    // an escape and the byte after it show nothing; a doubled escape shows one
};

// How the interactive word review ends and treats a flipped phrase.
struct ReviewBuild {
    // The closing step ("Done with all words.") follows every collection,
    // also one the user quit; else only documents read to their end, which
    // the collection signals with a null word.
    bool closingAfterQuit;
    // A phrase marked in a document, once flipped, sends every entry shown
    // into the table.
    bool flipKeepsShown;
};

struct IndexBuild {
    const char* programName;   // "vorlex" or "vorlex3"
    const IndexFormat* format; // documents, dictionaries and the index document

    SysdirSource sysdirSource;
    const char* sysdirMarker;   // marker file of the system directory ("qm.cs")
    const char* sysdirVariable; // environment variable naming it ("QMKFILES")

    char escapeByte; // introduces a font change inside a word's text

    // Section markers of the dictionary and the index document.
    const char* maybeMarker;
    const char* boringMarker;
    const char* includeMarker;

    // Title screen lines 2 and 3.
    const char* copyright;
    const char* designers;

    // The rest of the encoding of word texts (escapeByte above).
    bool escapeDoubles;       // a doubled escape byte stands for the byte itself
    int escapeSpan;           // bytes unflip steps over at an escape that is not doubled
    int separatorMatch;       // separator bytes compared by Word() and flip()
    int separatorPrefixMatch; // separator bytes compared by phrasePrefix() and unflip()
    ShownLength shownLength;  // how nchar() counts

    // The toolkit's differences: driver calls, font changes on the screen,
    // configuration keys.
    ScreenBuild screen;

    ReviewBuild review;
};

extern const IndexBuild vorlexBuild;
extern const IndexBuild vorlex3Build;

// The description in force; until an entry point (or a test) picks one, a
// description of the structured encoding without a format.
const IndexBuild& build();
void setBuild(const IndexBuild& description);

} // namespace vorlex
