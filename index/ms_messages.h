// The index generator's message catalogue: every text it shows or prints.
#pragma once

#include "screen/me_menu.h"

namespace vorlex {

// Fatal reports, progress and usage.
extern const char ms_error[];
extern const char ms_warning[];
extern const char ms_cutOff[];
extern const char ms_openError[];
extern const char ms_usedTwice[];
extern const char ms_memoryError[];
extern const char ms_positionError[];
extern const char ms_pageNumber[];
extern const char ms_tableError[];
extern const char ms_reading[];
extern const char ms_writing[];
extern const char ms_nowords[];
extern const char ms_wordsRead[];
extern const char ms_wordsWritten[];
extern const char ms_writeError[];
extern const char ms_usage[];
extern const char ms_noTerminal[];

// Title screen and file dialog.
extern const char ms_title[];
extern const char ms_inputFile[];
extern const char ms_inputDone[];
extern const char ms_inputPrompt[];
extern const char ms_outputFile[];
extern const char ms_outputPrompt[];
extern const char ms_boringFile[];
extern const char ms_boringPrompt[];
extern const char ms_pagePrompt[];
extern const char ms_pageNum[];

// Word review and quit dialog.
extern const me_line ms_menu[6]; // Maybe, Boring, Include, Phrase, Quit
enum ReviewItem { RI_MAYBE = 1, RI_BORING, RI_INCLUDE, RI_PHRASE, RI_QUIT };
extern const char* const ms_types[4];
extern const char* const ms_fliplist[3]; // phrases of 2, 3, and 4 or more words
extern const char ms_quit[];
extern const char ms_yesno[];
extern const char ms_flip[];
extern const char ms_done[];
extern const char ms_ok[];

// Texts that differ between the builds.
const char* ms_copyright();
const char* ms_designers();
const char* ms_maybe(); // section markers of the dictionary and the index
const char* ms_boring();
const char* ms_include();

} // namespace vorlex
