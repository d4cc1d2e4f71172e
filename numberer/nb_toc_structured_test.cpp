#include "numberer/nb_toc_structured.h"

#include <gtest/gtest.h>

#include <string>

#include "sdoc/sd_read.h"

namespace tallix {

namespace {

Paragraph paragraphOf(const std::string& run) {
    Paragraph par;
    SdStringInput in("(ALIGN L)(T " + run + "))");
    sd_readPar(par, in);
    return par;
}

std::string entry(int above, int below, int width, const std::string& cell, int page) {
    return "(BOX (DIM 1 2)\n(BINFO (NAME tab)(BPOINT X0)(BASE 0)\n(RINFO " +
           std::to_string(above + below + 4) + " 0 0 " + std::to_string(above) + ")\n(CINFO -" +
           std::to_string(width) + " 1 L -5 1 L))\n" + cell + "(T " + std::to_string(page) + "))";
}

TEST(TocEntry, CutsTheRunBeforeThePageColumn) {
    struct Case {
        const char* run;
        int column;
        int above, below;
        const char* cell;
    } cases[] = {
        {"abcdef", 5, 0, 0, "(T abcd)"},
        {"abcd", 5, 0, 0, "(T abcd)"},
        {"", 5, 0, 0, "(T )"},
        // a character and the one after a shift count once
        {"a(S 2)bcdef", 4, 2, 0, "(T a(S 2)bcd)"},
        {"a(S -3)b", 60, 0, 3, "(T a(S -3)b)"},
        // a shift before a box joins nothing: the character counts alone
        {"ab(S 1)(BOX (DIM 1 1)(CINFO 2 1 L)(T xy))c", 5, 1, 0,
         "(T ab(S 1)(BOX (DIM 1 1)\n(CINFO 2 1 L)\n(T xy)))"},
        // a box that passes the limit is left out with what follows
        {"ab(BOX (DIM 1 1)(CINFO 3 1 L)(T xyz))c", 5, 0, 0, "(T ab)"},
        {"(BOX (DIM 1 1)(CINFO -9 1 L)(T x))", 5, 0, 0, "(T )"},
        // a box raises the entry by its base line and its rows
        {"(BOX (DIM 2 1)(BLINE 3)(CINFO 1 1 L)(RINFO 4 0 0 0 6 0 0 0)(T x)(T y))", 60, 3, 3,
         "(T (BOX (DIM 2 1)\n(BLINE 3)(CINFO 1 1 L)(RINFO 4 0 0 0 6 0 0 0)\n(T x)(T y)))"},
        // page ends and kept groups take no width
        {"a(E H)\nb(Q z)cd", 4, 0, 0, "(T a(E H)\nb(Q z)c)"},
        // a column below 2 keeps a width of 1
        {"abc", -3, 0, 0, "(T a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        Paragraph par = paragraphOf(c.run);
        SdStringOutput out;
        tocEntry(par, out, c.column, 7);
        EXPECT_EQ(out.text(), entry(c.above, c.below, c.column < 2 ? 1 : c.column - 1, c.cell, 7));
    }
}

} // namespace

} // namespace tallix
