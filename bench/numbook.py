#!/usr/bin/env python3
"""A counters book for the numberer's benchmark, in both formats.

numbook.py DIR MEGABYTES writes DIR/struct/CH01.QMK .. CH10.QMK (format 4)
and DIR/line/CH01.QMK .. CH10.QMK (format 3), with a CONFIG.NUM in each:
the paragraphs of the licence texts every Debian system ships, repeated to
the size asked for, with a chapter counter at the start of each chapter, a
section every 20 paragraphs, an equation in most paragraphs, labels and
references to them, and 50 pages per chapter. The two twins hold the same
text and the same variables, so both builds must give them the same
numbers and reference file.
"""
import glob
import os
import sys

STYLES = "H - I . 1\nS H 1 . 2\nE S 1 . 1\n"
ROW = 72  # characters of text per row of the line format


def paragraphs():
    files = sorted(glob.glob("/usr/share/common-licenses/*")) or sorted(
        glob.glob("/usr/share/doc/*/copyright"))[:200]
    pars, cur = [], []
    for name in files:
        if not os.path.isfile(name):
            continue
        with open(name, encoding="latin-1") as f:
            for line in f:
                line = "".join(c if " " <= c <= "~" else " " for c in line.rstrip("\n"))
                if line.strip():
                    cur.append(line.strip())
                elif cur:
                    pars.append(" ".join(cur))
                    cur = []
    if cur:
        pars.append(" ".join(cur))
    return pars


def label(n):
    """A label for paragraph n: labels are letters only."""
    s = ""
    while True:
        s = chr(ord("a") + n % 26) + s
        n //= 26
        if n == 0:
            return "eq" + s


def pieces(n, text):
    """The paragraph's pieces: plain text and counter variables (in order)."""
    out = []
    if n % 20 == 0:
        out.append(("var", "S"))
        out.append(("text", " "))
    out.append(("text", text))
    if n % 3 != 2:
        out.append(("text", " "))
        out.append(("var", "E"))
        if n % 50 == 7:
            out.append(("var", ">%s=E" % label(n)))
    if n % 50 == 30:
        out.append(("text", " see equation "))
        out.append(("var", "<" + label(n - 23)))
        out.append(("text", "."))
    return out


def structured(pieces_, page_end):
    def esc(s):
        return s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
    t = "".join("(F 2)%s(F 1)" % v if k == "var" else esc(v) for k, v in pieces_)
    if page_end:
        t += "(E S)"
    return "(PAR (CSIZE NORMAL)(ALIGN L)(SPACE 3)\n(T %s))\n" % t


def line(pieces_, page_end):
    # Rows of about ROW characters, cut at blanks; a variable is never cut.
    rows, row, width = [], "", 0
    for kind, value in pieces_:
        if kind == "var":
            row += "\\2" + value + "\\1"
            width += len(value)
            continue
        for word in value.split(" "):
            if width > ROW:
                rows.append(row.rstrip(" "))
                row, width = "", 0
            row += word.replace("\\", "\\\\") + " "
            width += len(word) + 1
        row = row[:-1]
        width -= 1
    rows.append(row)
    if page_end:
        rows[-1] += "\f"
    return "".join(r + "\n" for r in rows)


def main():
    out, megabytes = sys.argv[1], float(sys.argv[2])
    target = int(megabytes * 1024 * 1024)
    pars = paragraphs()
    per = target // 10 + 1
    for sub in ("struct", "line"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
        with open(os.path.join(out, sub, "CONFIG.NUM"), "w") as f:
            f.write(STYLES)
    i = n = 0
    for ch in range(1, 11):
        body4, body3, size = [], [], 0
        count = 0
        while size < per:
            text = pars[i % len(pars)]
            i += 1
            ps = pieces(n, text)
            if count == 0:
                ps = [("text", "Chapter "), ("var", "H"), ("text", " ")] + ps
            # A page ends in the paragraph that crosses each 50th of the chapter.
            plain = len(structured(ps, False))
            page_end = (size + plain) * 50 // per > size * 50 // per
            body4.append(structured(ps, page_end))
            body3.append(line(ps, page_end))
            size += len(body4[-1])
            count += 1
            n += 1
        name = "CH%02d.QMK" % ch
        with open(os.path.join(out, "struct", name), "w", newline="") as f:
            f.write("(QUILLMARK 4)\n(FONT 1 STANDARD 2 COUNTER)\n(DOC (PGSTART 1))\n")
            f.write("(MAIN (BLOCK (NPARS %d)\n" % count)
            f.writelines(body4)
            f.write("))\n")
        with open(os.path.join(out, "line", name), "w", newline="") as f:
            f.write("\\1qm\n\\U1STANDARD\n\\U2COUNTER\n\\pPS1\n\\=\n")
            f.writelines(body3)


main()
