#!/bin/bash
# Makes the index benchmark's book: the licence texts every Debian system
# ships, their paragraphs repeated until the book holds MEGABYTES (default
# 20), cut into ten structured-format chapters DIR/CH01.QMK .. CH10.QMK
# with 500 pages (PAGES=n for another count) whatever the size, and their
# line-format twin in DIR/line/. Their vocabulary (about 2000 words) stays
# well below the 5000-entry word table, as a real book's would; with
# vocabulary and pages fixed, the index is the same size for any book size.
#
# The twin holds the same paragraphs as rows of at most 72 characters, an
# empty row between paragraphs and a form feed where the structured book
# ends a page, so both indexes hold the same entries.
#
#   bench/indexbook.sh DIR [megabytes]
set -euo pipefail
work="$1"
megabytes="${2:-20}"
mkdir -p "$work"
sources=$(find /usr/share/common-licenses -type f | sort)
[ -n "$sources" ] || sources=$(ls /usr/share/doc/*/copyright | head -200)

# One format-4 chapter per 1/10 of the target size, and its line-format twin.
mkdir -p "$work/line"
awk -v dir="$work" -v target=$((megabytes * 1024 * 1024)) -v pages="${PAGES:-500}" '
function esc(s) { gsub(/\\/, "\\\\", s); gsub(/\(/, "\\(", s); gsub(/\)/, "\\)", s); gsub(/[\001-\010\013-\037]/, " ", s); return s }
# The rows of a paragraph in the line format: at most 72 characters each,
# broken at blanks, a tab made a blank as the structured reader takes it;
# the caller ends the last.
function rows(s,    w, m, k, row, out) {
    gsub(/\\/, "\\\\", s); gsub(/[\001-\037]/, " ", s)
    m = split(s, w, / /); row = ""; out = ""
    for (k = 1; k <= m; k++) {
        if (w[k] == "") continue
        if (row != "" && length(row) + 1 + length(w[k]) > 72) { out = out row "\n"; row = "" }
        row = row == "" ? w[k] : row " " w[k]
    }
    return out row
}
function flush() { if (par != "") { twinRows[n] = rows(par); pars[n++] = esc(par); par = "" } }
BEGIN { n = 0 }
{ if ($0 ~ /^[ \t\f]*$/) flush(); else par = (par == "" ? $0 : par " " $0) }
END {
    flush()
    head = "(PAR (CSIZE NORMAL)(LFT 0 in)(RGT 0 in)(INDENT 0 in)(ALIGN T)(SPACE 3)"
    per = int(target / 10) + 1; total = 0; sincePage = 0; i = 0
    for (ch = 1; ch <= 10; ch++) {
        file = sprintf("%s/CH%02d.QMK", dir, ch); body = 0; count = 0
        twin = sprintf("%s/line/CH%02d.QMK", dir, ch)
        printf "\\1qm bench\n\\U1STANDARD\n\\U6SYMBOL\n" > twin
        # Paragraph texts first, so NPARS can be written before them.
        tmp = file ".body"
        while (body < per) {
            t = pars[i % n]; r = twinRows[i % n]; i++
            # A page ends after the paragraph: a form feed ends its last row.
            if (sincePage > target / pages) { t = t "(E S)"; r = r "\f"; sincePage = 0 }
            printf "%s\n(T %s))\n", head, t > tmp
            printf "%s\n\n", r > twin
            body += length(t) + length(head) + 6; sincePage += length(t); count++
        }
        close(twin)
        close(tmp)
        printf "(QUILLMARK 4)\n(FONT 1 STANDARD 6 SYMBOL)\n(MAIN (BLOCK (NPARS %d)\n", count > file
        while ((getline line < tmp) > 0) print line > file
        close(tmp); system("rm -f \"" tmp "\"")
        printf "))\n" > file; close(file)
    }
}' $sources

