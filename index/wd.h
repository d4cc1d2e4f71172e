// Index entries: the words and phrases of an index with their classification
// and page references, the encoding of their texts, and the page-number texts
// the user writes ("12", "3-12", "iv-12").
#pragma once

// The form of page numbers, decided from the user's first page number.
enum ChapterStyle : int {
    CS_BAD = -1,   // not a page number
    CS_PLAIN = 0,  // "12": the page alone
    CS_ARABIC = 1, // "3-12": chapter-page, arabic chapter
    CS_ROMAN = 2,  // "iv-12": chapter-page, upper-case roman chapter
};

// Size of a page-number text buffer, terminating zero included.
constexpr int PAGENUMSIZE = 20;

// The form of a page-number text; CS_BAD unless the whole text is one of the
// three forms (no blanks, signs or other characters anywhere).
ChapterStyle wd_style(const char* text);

// Chapter of a page-number text; 0 when it has no "-". Chapters beyond 255 are
// kept as they are.
int wd_chapter(const char* text);

// Page of a page-number text: the number after the first "-", or at the start
// when there is none, as a 32-bit long conversion reads it, wrapped to 16 bits.
int wd_page(const char* text);

// Upper-case roman text of a chapter number (X, V and I only), in a static
// buffer that the next call overwrites. Exact up to 163; longer texts are cut
// to the buffer.
const char* wd_roman(int chapter);

// Value of the roman letters (X, V, I, either case) at the start of `text`.
int wd_romanValue(const char* text);
