/*
 * Defines the texts the index generator shows or prints, as constant arrays for those common to
 * all builds and as functions for those taken from the current build(). Other code relies on more
 * than the wording: list items are picked by position, one text is a printf format, and the
 * longest classification name sets a window's width.
 */
#include "index/ms_messages.h"

#include "index/cd_build.h"

namespace vorlex {

// Namespace-scope constants are internal to their file by default in C++; the extern declarations
// in the included header are what make these visible elsewhere.
const char ms_error[] = "VORLEX ERROR:";
const char ms_warning[] = "VORLEX WARNING:";
const char ms_cutOff[] = "ends inside a group: it was read as if closed";
const char ms_openError[] = "Can't open file";
const char ms_usedTwice[] = "File used twice";
const char ms_memoryError[] = "Out of memory";
const char ms_positionError[] = "Font position conflict:";
const char ms_pageNumber[] = "Bad page number:";
const char ms_tableError[] = "Table overflow";
const char ms_reading[] = "Reading";
const char ms_writing[] = "Writing";
const char ms_nowords[] = "No words in table--index file not written.";
const char ms_wordsRead[] = "words read.";
const char ms_wordsWritten[] = "words written.";
const char ms_writeError[] = "Error writing file";

const char ms_usage[] = "USAGE: VORLEX input1 input2 ... [-i index] [-a] [other options]\n"
                        "       -i: index file (default: input1.NDX)\n"
                        "       -b: boring dictionary (default: BORING.NDX)\n"
                        "       -p: first page number (default: 1)\n"
                        "       -a: automatic run (default: no)\n"
                        "       -f: flip phrases during automatic run (default: no)\n"
                        "       -r: right margin of the index file (default: 66)\n"
                        "       -c: column for page numbers (default: 40)\n"
                        "EXAMPLES:\n"
                        "       VORLEX  ARTICLE\n"
                        "       VORLEX  CHAPTER1  CHAPTER2  CHAPTER3  -iINDEX.NDX  -a\n"
                        "To run VORLEX interactively, just enter \"VORLEX\"\n";

// No newline at the end, as std::puts adds one.
const char ms_noTerminal[] =
    "VORLEX needs a terminal for its interactive screen; use -a for an automatic run.";

const char ms_title[] = "Vorlex: An Index Generator for Quillmark Files. Version 1.03";
const char ms_inputFile[] = "Enter input file name.";
const char ms_inputDone[] = "Hit [Return] if no more input files.";
// A printf format taking exactly one int, the field number counted from 1. The result must fit the
// dialog's 32-byte buffer. With a one-digit number it is 14 characters long, like the three other
// prompts, so the fields line up; "Input file 10: " is one longer.
const char ms_inputPrompt[] = "Input file %d: ";
const char ms_outputFile[] = "Enter output file name.";
const char ms_outputPrompt[] = "Index file:   ";
const char ms_boringFile[] = "Enter the name of a dictionary with boring words.";
const char ms_boringPrompt[] = "Boring words: ";
const char ms_pagePrompt[] = "Enter the first page number of the first file.";
const char ms_pageNum[] = "First page#:  ";

// Entry 0 is the row of items and entries 1 to 5 explain them in the same order, so a ReviewItem
// value is also the index of its explanation: RI_PHRASE is 4, the "Combine" line.
const me_line ms_menu[6] = {
    {0, "Maybe   Boring   Include   Phrase   Quit"},
    {1, "Don't include this word in the index but ask again later."},
    {1, "Don't include this word in the index and don't ask about it again."},
    {1, "Include this word in the index."},
    {1, "Combine this word with preceding words to a phrase."},
    {1, "Save the words found so far and quit the program."},
};
// The order differs from the menu's, so a ReviewItem is no index here. "Include", with 7 letters,
// is the longest and makes the type area 9 columns wide.
const char* const ms_types[4] = {"Phrase", "Boring", "Maybe", "Include"};
const char* const ms_fliplist[3] = {
    "No   Yes",
    "No   1: xxx, xxx xxx  2: xxx xxx, xxx",
    "No   1: xxx, ...   2: xxx xxx, ...   3: xxx xxx xxx, ...",
};
const char ms_quit[] = "Do you want to quit?";
// if_quit takes item 0 as Yes and starts on item 1, so the order must stay.
const char ms_yesno[] = "Yes   No";
const char ms_flip[] = "Flip words?";
const char ms_done[] = "Done with all words.";
const char ms_ok[] = "OK";

// This and the functions below ask build() on each call, so a build selected later with setBuild
// takes effect at once.
const char* ms_copyright() {
    return build().copyright;
}
const char* ms_designers() {
    return build().designers;
}
const char* ms_maybe() {
    return build().maybeMarker;
}
const char* ms_boring() {
    return build().boringMarker;
}
const char* ms_include() {
    return build().includeMarker;
}

} // namespace vorlex
