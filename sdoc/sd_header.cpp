/*
 * Writes the pieces of an index document straight to an output: the layout header, the body
 * opening, then an opening and marked text for each entry. The openings leave their groups open,
 * so the caller has to write the closing parentheses. The first failed write ends a piece, and
 * what was written before it stays in the output.
 */
#include "sdoc/sd_header.h"

#include "sdoc/sd_write.h"

namespace {

bool writeLine(SdOutput& f, std::string_view text) {
    return f.print(text) && sd_newline(f);
}

} // namespace

bool sd_writeDocHeader(SdOutput& f) {
    return writeLine(f, "(DOC (DPI 300)(DPC 30)(LPI 24)(PWID 8.50 in)(PLEN 11.00 in)") &&
           writeLine(f, "     (LANDSCAPE 0)(TOP 1.00 in)(BOT 1.00 in)(LFT 1.00 in)(RGT 1.00 in)") &&
           writeLine(f, "     (FNSTYLE 0)(FNSTART 1)(PGSTART 1)(TAB 5 col)(HTHRES 3 col)") &&
           writeLine(f, "     (FNFONT 1)(PGFONT 1)(PMRG 0.00 in)(CODEPAGE 850)") &&
           writeLine(f, "     (USER VORLEX !@#$%)") && writeLine(f, ")");
}

bool sd_writeMainOpen(SdOutput& f, int npars) {
    return f.print("(MAIN (BLOCK (NPARS ") && f.printNumber(npars) && writeLine(f, ")");
}

bool sd_writeEntryOpen(SdOutput& f, int column) {
    // The negative indent cancels the left margin for the first line.
    return f.print("(PAR (CSIZE NORMAL)(LFT ") && f.printNumber(column) &&
           f.print(" col)(RGT 0.00 in)(INDENT -") && f.printNumber(column) &&
           writeLine(f, " col)(ALIGN L)(SPACE 3)") && sd_writeTextOpen(f);
}

bool sd_writeTextOpen(SdOutput& f) {
    return f.print("(T ");
}

int sd_fontOfChar(int ch) {
    if (ch >= '1' && ch <= '9') return ch - '0';
    if (ch == '0') return 10;
    if (ch >= 33 && ch <= 42) return ch - 33 + 11;
    return 0;
}

int sd_writeMarked(const char* text, SdOutput& f) {
    int result = 1;
    // Read as unsigned, so that byte 0xE9 gives 233 and cannot look like the failure value -1.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == SD_FONTMARK) {
            // Checked before stepping, or the loop would run past the terminating zero.
            if (!p[1]) break;
            ++p;
            bool ok = sd_writeFont(sd_fontOfChar(*p), f);
            result = ok ? ')' : -1;
        } else {
            result = f.put(*p) ? *p : -1;
        }
        if (result < 0) return -1;
    }
    return result;
}
