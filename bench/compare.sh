#!/bin/bash
# Differential check of two builds: runs both on the example books, a bench
# book and generated books, and compares every file they leave, their
# standard output and their exit codes. A speed-up or a reshaping of the code
# must leave all of it unchanged.
#
#   bench/compare.sh OLD-BIN-DIR NEW-BIN-DIR [generated-books] [bench-megabytes]
set -uo pipefail
old="$(cd "$1" && pwd)"; new="$(cd "$2" && pwd)"
books="${3:-300}"; megabytes="${4:-4}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
differences=0

# run NAME SETUP-DIR COMMAND...: the command (with PROG standing for a
# program) in a copy of SETUP-DIR, once per build; then the trees compared.
run() {
    local name="$1" setup="$2"; shift 2
    for side in old new; do
        local bin; [ $side = old ] && bin="$old" || bin="$new"
        rm -rf "$work/$side"; cp -r "$setup" "$work/$side"
        (cd "$work/$side" && for step in "$@"; do
            eval "${step//PROG/$bin/}" >>stdout.txt 2>>stderr.txt; echo "exit $?" >>stdout.txt
        done)
        find "$work/$side" -name '.vorlex-*' -o -name '.tallix-*' | sed "s|$work/$side/||" >>"$work/$side/stdout.txt"
    done
    if ! diff -r "$work/old" "$work/new" >"$work/diff.txt"; then
        differences=$((differences + 1))
        echo "DIFFERENT: $name"; head -20 "$work/diff.txt"
    fi
}

ex="$work/ex"; mkdir -p "$ex"; cp "$here"/../examples/*.QMK "$here"/../examples/BORING.NDX "$ex"/
run example-index "$ex" "PROGvorlex CHAP1 CHAP2 CHAP3 -i BOOK -a" "PROGvorlex CHAP1 CHAP2 CHAP3 -i BOOK -a" \
    "PROGvorlex CHAP1 CHAP2 -i F -a -f -p iv-3 -r 50 -c 20" "PROGvorlex CHAP3 BOOK.NDX -a -i G -p 2-1"
# The line-format scenarios need a vorlex3 that indexes on both sides.
lex="$work/lex"; mkdir -p "$lex"; cp "$here"/../examples/line/* "$lex"/
line=1
for bin in "$old" "$new"; do
    probe="$work/probe"; rm -rf "$probe"; cp -r "$lex" "$probe"
    (cd "$probe" && "$bin/vorlex3" CHAP1 -i BOOK -a >/dev/null 2>&1 && [ -f BOOK.NDX ]) || line=0
done
rm -rf "$work/probe"
if [ $line = 1 ]; then
    run example-index-line "$lex" "PROGvorlex3 CHAP1 CHAP2 CHAP3 -i BOOK -a" "PROGvorlex3 CHAP1 CHAP2 CHAP3 -i BOOK -a" \
        "PROGvorlex3 CHAP1 CHAP2 -i F -a -f -p iv-3 -r 50 -c 20" "PROGvorlex3 CHAP3 BOOK.NDX -a -i G -p 2-1"
else
    echo "line-format scenarios left out: a side's vorlex3 cannot index"
fi
num="$work/num"; mkdir -p "$num"; cp "$here"/../examples/numbering/* "$num"/
run example-numbers "$num" "PROGtallix CHAP1 CHAP2 -THS" "PROGtallix CHAP1 CHAP2 -THS" "PROGtallix CHAP1 CHAP2 -R"
if [ -x "$old/tallix3" ] && [ -x "$new/tallix3" ]; then
    num3="$work/num3"; mkdir -p "$num3"; cp "$here"/../examples/numbering3/* "$num3"/
    run example-numbers3 "$num3" "PROGtallix3 CHAP1 CHAP2 -THS" "PROGtallix3 CHAP1 CHAP2 -THS" \
        "PROGtallix3 CHAP1 CHAP2 -R"
    python3 "$here/numbook.py" "$work/nbook" 2 >/dev/null
    run bench-numbers3 "$work/nbook/line" "PROGtallix3 CH01 CH02 CH03 CH04 CH05 -THS" \
        "PROGtallix3 CH01 CH02 CH03 CH04 CH05 -THS"
fi

big="$work/big"; mkdir -p "$big"
kept="$work/indexbook"
bash "$here/indexbook.sh" "$kept" "$megabytes"
if [ -n "$kept" ]; then
    cp "$kept"/CH*.QMK "$big"/
    run bench-index "$big" "PROGvorlex CH*.QMK -i BOOK -b '' -a" "PROGvorlex CH*.QMK -i BOOK -b '' -a -f"
    if [ $line = 1 ] && [ -d "$kept/line" ]; then
        bigline="$work/bigline"; mkdir -p "$bigline"; cp "$kept"/line/CH*.QMK "$bigline"/
        run bench-index-line "$bigline" "PROGvorlex3 CH*.QMK -i BOOK -b '' -a" "PROGvorlex3 CH*.QMK -i BOOK -b '' -a -f"
        rm -rf "$bigline"
    fi
    printf 'E S 1 . 1\n' >"$big/CONFIG.NUM"
    run bench-numbers "$big" "PROGtallix CH01 CH02 CH03 -TE"
    rm -rf "$kept"
fi

for seed in $(seq 1 "$books"); do
    g="$work/gen"; rm -rf "$g"; python3 "$here/genbook.py" "$g" "$seed"
    chapters=$(cd "$g" && ls CH*.QMK | sort -V | tr '\n' ' ')
    run "book-$seed" "$g" "PROGvorlex $chapters -a -b DICT -i BOOK" "PROGvorlex $chapters -a -b DICT -i BOOK -f" \
        "PROGvorlex $chapters BOOK.NDX -a -b '' -i BOOK2 -p 3-1" "PROGtallix $chapters -TEHS" "PROGtallix $chapters -TEHS -R"
done
# Generated line-format books, sound and damaged, numbered, numbered again
# and stripped of their variables.
if [ -x "$old/tallix3" ] && [ -x "$new/tallix3" ]; then
    for seed in $(seq 1 "$books"); do
        g="$work/gen3"; rm -rf "$g"; python3 "$here/genbook3.py" "$g" "$seed"
        run "book3-$seed" "$g" "PROGtallix3 A B -THS -C30" "PROGtallix3 A B -TE" "PROGtallix3 A B -R -THS"
    done
fi
echo "$differences scenario(s) differ"
[ "$differences" -eq 0 ]
