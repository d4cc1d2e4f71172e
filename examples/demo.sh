#!/bin/bash
# Runs the main job on the bundled example book: an automatic index run over
# its three chapters, with the book's boring-word dictionary, then shows the
# index document it wrote; then the same with vorlex3 over the book's
# line-format twin in examples/line, whose index holds the same entries and
# pages. Works on a copy, so the example stays as shipped.
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
# vorlex3 finds the word processor's files through QMKFILES.
export QMKFILES="$bin"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# index PROGRAM SOURCE-DIR: the automatic run in a copy of the book.
index() {
    mkdir "$work/$1"
    cp "$2"/CHAP1.QMK "$2"/CHAP2.QMK "$2"/CHAP3.QMK "$2"/BORING.NDX "$work/$1"/
    cd "$work/$1"
    echo "\$ $1 CHAP1 CHAP2 CHAP3 -i BOOK -a"
    "$bin/$1" CHAP1 CHAP2 CHAP3 -i BOOK -a | tr '\r' '\n' | grep -v -e '^$' -e 'words read\.$' | uniq || true
    echo
    echo "--- BOOK.NDX ($1) ---"
    cat BOOK.NDX
}
index vorlex "$here"
echo
index vorlex3 "$here/line"

# The numbering job: tallix numbers the chapters, sections, equations and
# figures of the two-chapter book in examples/numbering, resolves its labels
# across the chapters, and writes a table of contents of chapters and
# sections. A second run on its own output changes nothing.
book="$work/numbering"
mkdir "$book"
cp "$here"/numbering/CONFIG.NUM "$here"/numbering/CHAP1.QMK "$here"/numbering/CHAP2.QMK "$book"/
cd "$book"
echo
echo "\$ tallix CHAP1 CHAP2 -THS"
"$bin/tallix" CHAP1 CHAP2 -THS
echo
echo "--- CHAP2.QMK before and after (diff CHAP2.OLD CHAP2.QMK) ---"
diff CHAP2.OLD CHAP2.QMK || true
echo
echo "--- CHAP1.NUM (labels and their numbers) ---"
cat CHAP1.NUM
echo
echo "--- CHAP1.TBL (table of contents) ---"
cat CHAP1.TBL
echo
cp CHAP1.QMK CHAP1.FIRST
"$bin/tallix" CHAP1 CHAP2 -THS >/dev/null
if cmp -s CHAP1.QMK CHAP1.FIRST; then
    echo "A second run reproduces every chapter byte for byte."
else
    echo "A second run changed CHAP1.QMK." >&2
    exit 1
fi

# The same book in the line format (examples/numbering3), numbered by
# tallix3: its chapters get the numbers and labels that tallix gave the
# structured book, and the same pages in the table of contents.
book3="$work/numbering3"
mkdir "$book3"
cp "$here"/numbering3/CONFIG.NUM "$here"/numbering3/CHAP1.QMK "$here"/numbering3/CHAP2.QMK "$book3"/
cd "$book3"
echo
echo "\$ tallix3 CHAP1 CHAP2 -THS"
"$bin/tallix3" CHAP1 CHAP2 -THS
echo
echo "--- CHAP2.QMK before and after (diff CHAP2.OLD CHAP2.QMK) ---"
diff CHAP2.OLD CHAP2.QMK || true
echo
echo "--- CHAP1.TBL (table of contents) ---"
cat CHAP1.TBL
echo
echo
if cmp -s CHAP1.NUM "$book"/CHAP1.NUM; then
    echo "Both builds give the book the same labels and numbers (CHAP1.NUM):"
    cat CHAP1.NUM
else
    echo "The two builds numbered the book differently:" >&2
    diff "$book"/CHAP1.NUM CHAP1.NUM >&2 || true
    exit 1
fi
# The pages of the contents, as each build wrote them.
pages4=$(echo $(sed -n 's/.*(T \([0-9]*\)))).*/\1/p; s/.*(T \([0-9]*\)))(BOX.*/\1/p' "$book"/CHAP1.TBL))
pages3=$(echo $(sed -n 's/.*\\\[\([0-9]*\)$/\1/p' CHAP1.TBL))
if [ "$pages4" = "$pages3" ]; then
    echo "and the same pages in their tables of contents: $pages3"
else
    echo "The tables of contents differ in their pages: $pages4 / $pages3" >&2
    exit 1
fi
cp CHAP1.QMK CHAP1.FIRST
"$bin/tallix3" CHAP1 CHAP2 -THS >/dev/null
if cmp -s CHAP1.QMK CHAP1.FIRST; then
    echo "A second tallix3 run reproduces every chapter byte for byte."
else
    echo "A second tallix3 run changed CHAP1.QMK." >&2
    exit 1
fi
