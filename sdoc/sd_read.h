// Reading structured (format 4) documents into the tree of sd_tree.h.
//
// A tool walks the document level itself: it finds an opening parenthesis,
// reads the tag with `sd_readTag`, and hands the rest of the group to one of
// the readers below, or passes it over with `sd_skipGroup` (copying it to up
// to two outputs). Every group reader is called after the opening
// parenthesis and the tag were consumed, consumes the rest of its group up
// to and including the closing parenthesis, and returns 1, or 0 when the
// input ended first (what was read so far is kept and terminated).
//
// Boxes and notes nested more than SD_MAXNEST levels deep are kept as
// verbatim TX_GROUP elements, so every recursive walk over a tree is
// bounded however the input nests.
#pragma once

#include "sdoc/sd_stream.h"
#include "sdoc/sd_tree.h"

constexpr int SD_TAGLEN = 32;   // tag buffer; longer tags are cut after 31 bytes
constexpr int SD_MAXNEST = 100; // levels of boxes and notes read as such

// 1 for blank, tab and line feed.
int sd_isWhite(int c);
// 1 for the white space a number may start after: blank, tab, line feed,
// vertical tab, form feed, carriage return.
int sd_isNumberSpace(int c);

// Reads a tag into buf (n bytes, NUL-terminated; at most n - 1 stored). The
// white space that ends it is consumed, a closing parenthesis left in the
// input.
void sd_readTag(SdInput& f, char* buf, int n);

// Writes "(", the tag and a blank to each output given, with a backslash
// before the tag bytes that only an escape pair can have put there, so the
// copy reads back as the same tag and nests as the input did.
void sd_echoTag(const char* tag, SdOutput* echo1, SdOutput* echo2 = nullptr);

// Reads a decimal number like "%d": leading white space skipped, optional
// sign, kept to 16 bits. 0 (and `out` unchanged) when no digit follows.
int sd_readNumber(SdInput& f, int& out);

// Copies the rest of a group. With `tag` given and `ref` holding a buffer,
// "(", the tag, a blank and every byte read (escape pairs included) are
// appended to it; every byte read is also written to each echo given. At
// the end of input the copy (kept and echoed) is closed: a parenthesis for
// every group still open, a lone backslash dropped.
int sd_copyGroup(SdInput& f, const BufRef& ref, const char* tag, SdOutput* echo1, SdOutput* echo2);
int sd_skipGroup(SdInput& f, SdOutput* echo1 = nullptr, SdOutput* echo2 = nullptr);

// Group readers; each replaces what its record held.
int sd_readRun(BufRef& ref, SdInput& f);
// The rest of a run whose beginning was taken elsewhere (sd_scan.h): its
// elements from here to its close, the characters in `font` until a font
// change.
int sd_readRunRest(BufRef& ref, SdInput& f, int font);
int sd_readBox(Box& box, SdInput& f);
int sd_readPar(Paragraph& par, SdInput& f);
int sd_readBlock(Block& block, SdInput& f);
int sd_readNested(SdInput& f, Block& block);
int sd_readE(int& out, SdInput& f);
int sd_readMcell(Mcell& out, SdInput& f);
int sd_readGroup(BufRef& ref, SdInput& f, const char* tag);
