// The PC character set (code page 437) and Unicode, both ways, from the
// system's character-set conversion. Code 0x15 is the section sign, as the
// PC shows it, rather than the control character the conversion gives.
#pragma once

// The Unicode character a PC character code shows; 0 for codes below 32
// other than 0x15.
char32_t cp_toUnicode(unsigned char pc);

// The PC character code of a Unicode character; -1 when the set has none.
int cp_fromUnicode(char32_t c);
