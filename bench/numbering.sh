#!/bin/bash
# Times tallix3 on the line-format twin of a counters book beside tallix on
# the structured one (bench/numbook.py: ten chapters of licence text with
# chapter, section and equation counters, labels, references and page
# ends), and checks that both builds give the book the same reference file.
# Each build numbers a fresh copy of the book with a table of contents, then
# numbers its own output again; the figures are the best of RUNS paired runs
# (default 3).
#
#   bench/numbering.sh [bin-dir] [megabytes]    (KEEP=1 keeps the book)
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
megabytes="${2:-20}"
runs="${RUNS:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
if [ -n "${KEEP:-}" ]; then echo "book kept in $work" >&2; else trap 'rm -rf "$work"' EXIT; fi

python3 "$here/numbook.py" "$work/book" "$megabytes"
chapters="CH01 CH02 CH03 CH04 CH05 CH06 CH07 CH08 CH09 CH10"
calc() { awk "BEGIN { print $1 }"; }
size() { cat "$1"/CH*.QMK | wc -c; }
now() { date +%s.%N; }

# time_run PROGRAM TWIN: seconds of a first run on a fresh copy of the twin
# and of a second run on its output, where every variable has its number.
time_run() {
    rm -rf "$work/run"; cp -r "$work/book/$2" "$work/run"
    local t0 t1 t2; t0=$(now)
    (cd "$work/run" && "$bin/$1" $chapters -THS >/dev/null)
    t1=$(now)
    (cd "$work/run" && "$bin/$1" $chapters -THS >/dev/null)
    t2=$(now)
    echo "$(calc "$t1 - $t0") $(calc "$t2 - $t1")"
}
min() { calc "($1 < $2) ? $1 : $2"; }
first4=999 again4=999 first3=999 again3=999
for _ in $(seq 1 "$runs"); do
    read -r a b <<<"$(time_run tallix struct)"; first4=$(min "$a" "$first4"); again4=$(min "$b" "$again4")
    cp "$work/run/CH01.NUM" "$work/refs4"
    read -r a b <<<"$(time_run tallix3 line)"; first3=$(min "$a" "$first3"); again3=$(min "$b" "$again3")
    cp "$work/run/CH01.NUM" "$work/refs3"
done
cmp -s "$work/refs4" "$work/refs3" || { echo "the two builds numbered the book differently" >&2; exit 1; }

peak() { # peak resident memory in kB of a second run of PROGRAM on TWIN
    rm -rf "$work/run"; cp -r "$work/book/$2" "$work/run"
    if [ -x /usr/bin/time ]; then
        (cd "$work/run" && "$bin/$1" $chapters -THS >/dev/null &&
            /usr/bin/time -f %M "$bin/$1" $chapters -THS 2>&1 >/dev/null | tail -1)
    else
        echo "?"
    fi
}
s4=$(size "$work/book/struct"); s3=$(size "$work/book/line")
printf 'book: 10 chapters, %d labels; structured %.1f MB, line format %.1f MB\n' \
    "$(wc -l <"$work/refs4")" "$(calc "$s4 / 1048576")" "$(calc "$s3 / 1048576")"
printf '                      first run   again      MB/s  peak (again)\n'
printf 'tallix  (structured): %7.3f s  %7.3f s  %6.1f  %s kB\n' "$first4" "$again4" \
    "$(calc "$s4 / 1048576 / $again4")" "$(peak tallix struct)"
printf 'tallix3 (line):       %7.3f s  %7.3f s  %6.1f  %s kB\n' "$first3" "$again3" \
    "$(calc "$s3 / 1048576 / $again3")" "$(peak tallix3 line)"
printf 'ratio (tallix3 / tallix): %.2f first run, %.2f again; both give the same reference file\n' \
    "$(calc "$first3 / $first4")" "$(calc "$again3 / $again4")"
