// The pieces of an index document that the index writer emits directly,
// without building a tree: the page-layout group, the body opening, and the
// opening and marked text of each entry paragraph.
#pragma once

#include "sdoc/sd_stream.h"

// Marker byte of entry texts: followed by one font position character.
constexpr int SD_FONTMARK = 5;

// Each returns true when everything was written.
bool sd_writeDocHeader(SdOutput& f);
// "(MAIN (BLOCK (NPARS n)" and a line end; npars must equal the number of
// PAR groups that follow.
bool sd_writeMainOpen(SdOutput& f, int npars);
// An entry paragraph hanging from column `column`, up to and including "(T ".
bool sd_writeEntryOpen(SdOutput& f, int column);
bool sd_writeTextOpen(SdOutput& f);

// Writes marked text with its font switches as F groups. Returns the last
// byte written (0 to 255), -1 when a write failed, 1 for empty text. A marker
// that ends the text has no position and is dropped.
int sd_writeMarked(const char* text, SdOutput& f);

// Font number of a position character: '1'-'9' are 1-9, '0' is 10, the
// characters 33-42 are 11-20, anything else 0.
int sd_fontOfChar(int ch);
