// The interactive screen of the index generator: its start-up on the
// terminal, its five areas, the file dialog that asks for the input
// documents, the index, the dictionary and the first page number, and the
// quit dialog.
#pragma once

#include <string>
#include <vector>

#include "screen/wn_window.h"

namespace vorlex {

class Reporter;

// The five areas, laid out by if_screen from the screen geometry.
extern Window titleArea; // title, rights notice, credits
extern Window fileArea;  // the file dialog's fields
extern Window wordArea;  // words under review
extern Window typeArea;  // the classification of each word
extern Window menuArea;  // instructions, menus and questions

// Field sizes of the dialog: names keep room for a four-character default
// extension.
constexpr int NAMEFIELDSIZE = 76;
constexpr int BORINGFIELDSIZE = 80;

// The display side of an interactive run: a terminal to show it on (else
// the run stops with a notice, exit code 1), the program's drivers, the
// configuration and driver, and the two screen fonts. Failures are fatal.
void if_startup();

// Opens the screen (driver functions 0 and 3) unless it is open.
void if_init();
// Closes the screen (driver functions 2 and 1) if it is open; safe at any
// time.
void if_term();
bool if_isOpen();

// Mutes `reporter` until the screen closes, so that nothing prints behind
// it. Closing also gives Ctrl+C back its default: it ends the program.
void if_muteWhileOpen(Reporter& reporter);

// Clears and lays out the five areas and writes the three title lines.
void if_screen();

// The file dialog over the texts the buffers hold: returns the number of
// input names entered (1 to maxFiles), `inputFiles` then holding just
// those, or 0 when the user chose to quit.
int if_getfiles(std::vector<std::string>& inputFiles, int maxFiles, std::string& indexFile,
                std::string& boringFile, std::string& firstPage);

// "Do you want to quit?": 1 for Yes, 0 for No or Esc.
int if_quit();

} // namespace vorlex
