#!/usr/bin/env python3
"""Random line-format books for differential runs of two builds of tallix3.

genbook3.py DIR SEED writes A.QMK, B.QMK and CONFIG.NUM into DIR: runs of
plain rows (some long enough to cross the reader's blocks), rows with every
escape, font switches that run on or end a row, rows in the counter font,
rows above and below, marks, form feeds, blocks, page starts and counter
variables, CR LF files, and for some documents a few bytes changed at
random (broken escapes, stray line ends, end-of-file marks).
"""
import os
import random
import sys

WORDS = ["the", "space", "E", "a", "x-y", "Vector", "12", "S", "H"]
LABELS = ["alpha", "beta", "gamma"]
ESCAPES = ["\\\\", "\\ ", "\\[", "\\A", "\\Fx", "\\]y", "\\,", "\\/", "\f", "\\3it\\1 ",
           "\\3", "\\1", "\\2x\\1 ", "\\+", "\\-", "\\@\\B\\^"]
EDGES = ["\\ ", "\\ \\ ", "\\,", "\\/", "\f", "\\3", "\\\\", "\\@", "", " "]
DAMAGE = "\\\\\n\f2-+ =E,q\r\x1a\x00U1F]"


def plain(r):
    words = [r.choice(WORDS) for _ in range(r.randrange(14))]
    return (" " if r.randrange(8) == 0 else "") + " ".join(words)


def variable(r):
    return r.choice([
        "\\2H\\1 ", "\\2S\\1 ", "\\2E\\1 ", "\\2E\\1 ", "\\2E%d\\1 " % r.randrange(30),
        "\\2E>%s=E\\1 " % r.choice(LABELS), "\\2<%s\\1 " % r.choice(LABELS), "\\2?\\1",
        "\\2e\\1 ", "\\2", "\\2E=%d\\1 " % r.randrange(9), "\\2<%s=3\\1 " % r.choice(LABELS)])


def token(r, variables):
    k = r.randrange(34 if variables else 22)
    if k < len(ESCAPES):
        return ESCAPES[k]
    if k >= 22:
        return variable(r)
    return plain(r)


def row(r, variables):
    return "".join(token(r, variables) for _ in range(r.randrange(6)))


def group(r):
    k = r.randrange(24)
    if k == 0:
        return "\\N\n" + row(r, True) + "\n\\=\n"
    if k == 1:
        return "\\pPS%d\n" % r.randrange(30)
    if k == 2:
        return "\\=\n"
    if k == 3:
        return "\\-" + row(r, False) + "\n"
    if k == 4:
        return "\\+" + row(r, False) + "\n\\=\n"
    if k == 5:
        return "\\U%sCOUNTER\n" % r.choice("23")
    if k in (6, 7):
        return row(r, True) + "\n"
    if k in (8, 9):
        return plain(r) + r.choice(EDGES) + variable(r) + (token(r, True) if r.randrange(2) else "") + "\n"
    if r.randrange(3):
        return "".join(plain(r) + r.choice(["", "", "", "", "", "", "", "", "\f", "\f\f"]) + "\n"
                       for _ in range(1 + r.randrange(30)))
    s = "".join("\\+" + row(r, False) + "\n" for _ in range(r.randrange(3) if r.randrange(4) == 0 else 0))
    s += plain(r) + row(r, True) + "\n"
    s += "".join("\\-" + row(r, False) + "\n" for _ in range(r.randrange(3) if r.randrange(4) == 0 else 0))
    return s


def document(r):
    s = "\\1qm\n" if r.randrange(20) else ""
    s += "\\U1STANDARD\n" + r.choice(["\\U2COUNTER\n"] * 6 + ["\\U3COUNTER\n", "\\U2counter\n"])
    s += "\\U3ITALIC\n"
    if r.randrange(2):
        s += "\\pPS%d\n" % r.randrange(9)
    if r.randrange(3) == 0:
        s += "\\H\n" + row(r, False) + "\n\\=\n"
    s += "\\=\n"
    s += "".join(group(r) for _ in range(3000 if r.randrange(10) == 0 else r.randrange(60)))
    if r.randrange(4) == 0:
        s += row(r, True)
    if r.randrange(6) == 0:
        s = s.replace("\n", "\r\n")
    if r.randrange(3) == 0:
        s = list(s)
        for _ in range(1 + r.randrange(4)):
            if not s:
                break
            at = r.randrange(len(s))
            how = r.randrange(3)
            if how == 0:
                s[at] = r.choice(DAMAGE)
            elif how == 1:
                s.insert(at, r.choice(DAMAGE))
            else:
                del s[at]
        s = "".join(s)
    return s


def main():
    out, seed = sys.argv[1], int(sys.argv[2])
    r = random.Random(seed)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "CONFIG.NUM"), "w") as f:
        f.write("H - I . 1\nS H 1 . 2\nE S 1 . 1\n")
    for name in ("A.QMK", "B.QMK"):
        with open(os.path.join(out, name), "w", newline="", encoding="latin-1") as f:
            f.write(document(r))


main()
