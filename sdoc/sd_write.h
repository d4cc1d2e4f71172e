// Writing the structured-document tree back as format-4 text.
//
// Retained text (attributes, layout groups, other groups) is written byte for
// byte; runs are written in a normalised form: "(F n)" only before a
// non-blank character whose font differs from the one in force (starting
// from font 1), a backslash before every backslash and parenthesis, a line
// end after an E group only when another element follows. Every line end
// goes through `sd_newline`, so the output decides how lines end.
//
// The tree is walked with an explicit stack: boxes in cells and notes in
// boxes may nest as deeply as the input did.
//
// Every operation returns true when all its bytes were written; after the
// first failed write it stops, and the output's `failed()` stays set, so a
// caller can roll the whole file back.
#pragma once

#include <cstddef>

#include "sdoc/sd_stream.h"
#include "sdoc/sd_tree.h"

// One line end.
bool sd_newline(SdOutput& f);

// A PAR group and a line end; nothing for a record the reader never filled.
bool sd_writePar(const Paragraph& par, SdOutput& f);
// A BLOCK group and a line end; nothing for a block without paragraphs or
// kept text.
bool sd_writeBlock(const Block& block, SdOutput& f);
// A T group of the elements before byte position `limit` (0: the whole run).
bool sd_writeRun(const BufRef& run, SdOutput& f, size_t limit);
// The elements of a run and the close of its T group, written after the
// beginning of the group that was copied (sd_scan.h), `font` the font that
// beginning leaves in force.
bool sd_writeRunRest(const BufRef& run, SdOutput& f, int font);
// A BOX group; nothing for a box without head.
bool sd_writeBox(const Box& box, SdOutput& f);
// "(F n)": the characters after it are in font n.
bool sd_writeFont(int font, SdOutput& f);
bool sd_writeE(int ch, SdOutput& f);
bool sd_writeMcell(const Mcell& m, SdOutput& f);
// The retained text; nothing when there is none.
bool sd_writeGroup(const BufRef& ref, SdOutput& f);
