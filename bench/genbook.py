#!/usr/bin/env python3
"""Random structured-format books for differential runs of two builds.

genbook.py DIR SEED writes CH1.QMK .. CHn.QMK, DICT.NDX and CONFIG.NUM into
DIR: prose with tied phrases, font switches, boxes, notes, page ends, counter
variables in the COUNTER font and a sprinkle of damage (cut-off groups,
stray bytes), so that both the index generator and the numberer meet every
path a real book takes and some that only broken files take.
"""
import os
import random
import sys

WORDS = ("alpha beta gamma delta vector space field matrix linear algebra basis "
         "kernel image rank dimension eigenvalue norm inner product orthogonal "
         "Vector Space Matrix Linear the of and a to is in covered you work here "
         "x y z A B E1 12 3-4 iv-2 self-adjoint well-known co-ordinate").split()


def word(r):
    w = r.choice(WORDS)
    if r.random() < 0.1:
        w += r.choice([",", ".", ";", ":", "'s", "-"])
    return w


def tie():
    return "(F 6)~(F 1)"


def text(r, depth, counters):
    parts = []
    for _ in range(r.randint(1, 25)):
        x = r.random()
        if x < 0.55:
            parts.append(word(r) + " ")
        elif x < 0.65:
            n = r.randint(2, 7)
            sep = tie()
            ph = sep.join(word(r) for _ in range(n))
            if r.random() < 0.1:
                ph = sep + ph
            if r.random() < 0.1:
                ph = ph + sep
            parts.append(ph + " ")
        elif x < 0.70:
            parts.append("(F 3)" + word(r) + "(F 1) ")
        elif x < 0.74:
            parts.append("(E S)")
        elif x < 0.76:
            parts.append("(E H)")
        elif x < 0.80 and depth < 3:
            rows, cols = r.randint(0, 3), r.randint(0, 3)
            cells = "".join("(T %s)" % text(r, depth + 1, counters)
                            for _ in range(r.randint(0, rows * cols + 1)))
            parts.append("(BOX (DIM %d %d)%s)" % (rows, cols, cells))
        elif x < 0.82 and depth < 3:
            parts.append("(N (BLOCK (NPARS 1)\n%s\n))" % par(r, depth + 1, counters))
        elif x < 0.92 and counters:
            parts.append("(F 2)%s(F 1) " % r.choice(counters))
        elif x < 0.94:
            parts.append(r.choice(["\\(", "\\)", "\\\\", "(E L)", "(E T)", "(X 1)", "\x01", "~", "(F 5)q(F 1)"]))
        else:
            parts.append(word(r) + " ")
    return "".join(parts)


def par(r, depth, counters):
    head = r.choice(["(PAR (CSIZE NORMAL)(LFT 0 in)(RGT 0 in)(INDENT 0 in)(ALIGN L)(SPACE 3)\n",
                     "(PAR ", "(PAR (CSIZE LARGE)(ALIGN T)\n"])
    return head + "(T %s))" % text(r, depth, counters)


def document(r, counters, npars):
    fonts = r.choice(["(FONT 1 STANDARD 2 COUNTER 3 GREEK 6 SYMBOL)",
                      "(FONT 1 STANDARD)\n(FONT 2 COUNTER)\n(FONT 3 GREEK)\n(FONT 6 SYMBOL)",
                      "(FONT 1 STANDARD 2 COUNTER 5 SYMBOL)"])
    pars = [par(r, 0, counters) for _ in range(npars)]
    doc = "(QUILLMARK 4)\n%s\n(DOC (DPI 300)(PGSTART 1))\n(MAIN (BLOCK (NPARS %d)\n%s\n))\n" % (
        fonts, npars, "\n".join(pars))
    if r.random() < 0.05:
        doc = doc[: r.randint(0, len(doc))]
    return doc


def main():
    out, seed = sys.argv[1], int(sys.argv[2])
    r = random.Random(seed)
    os.makedirs(out, exist_ok=True)
    labels = ["eqa", "eqb", "fig", "sec"]
    counters = ["H", "S", "E", "F", "E=4", "e2", "S3"] + [">%s=E" % l for l in labels] + ["<%s" % l for l in labels] + ["<nowhere"]
    if r.random() < 0.3:
        counters = []
    for ch in range(1, r.randint(1, 4) + 1):
        with open(os.path.join(out, "CH%d.QMK" % ch), "w", newline="") as f:
            f.write(document(r, counters, r.randint(0, 12)))
    dict_words = [r.choice(WORDS) for _ in range(6)]
    dict_words += [tie().join(r.choice(WORDS) for _ in range(r.randint(2, 3))) for _ in range(3)]
    body = "\n".join("(PAR (T %s))" % w for w in dict_words)
    with open(os.path.join(out, "DICT.NDX"), "w") as f:
        f.write("(QUILLMARK 4)\n(FONT 1 STANDARD 3 GREEK 6 SYMBOL)\n(MAIN (BLOCK (NPARS %d)\n%s\n))\n"
                % (len(dict_words), body))
    with open(os.path.join(out, "CONFIG.NUM"), "w") as f:
        f.write("H - I . 1\nS H 1 . 2\nE S 1 . 1\nF H 1 . 1\n")


main()
