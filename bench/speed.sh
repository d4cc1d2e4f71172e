#!/bin/bash
# The speed of the four programs beside their anchors, on books of each size
# given (default 20 and 80 MB):
#
#   vorlex -a   on the index book            beside  LC_ALL=C wc -w
#   vorlex3 -a  on its line-format twin      beside  LC_ALL=C wc -w
#   tallix -THS on the counters book         beside  LC_ALL=C sed -i 's/E/E/'
#   tallix3 -THS on its line-format twin     beside  the same sed
#
# Program and anchor take turns REPEAT times (3 unless set) on the same two
# cores (see pin below); each time is the fastest of its turns. The numberers
# start every turn from a fresh copy of their book. For each program the
# table gives both times, their ratio, the peak memory, and (when valgrind
# is there, on the first size) the instructions per input byte of program
# and anchor over one chapter.
#
#   bench/speed.sh [bin-dir] [megabytes...]    (KEEP=1 keeps the books)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "${1:-build/bin}" && pwd)"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20 80)
repeat="${REPEAT:-3}"
work="$(mktemp -d)"
if [ -n "${KEEP:-}" ]; then echo "books kept in $work" >&2; else trap 'rm -rf "$work"' EXIT; fi
export LC_ALL=C

calc() { awk "BEGIN { print $1 }"; }
rounded() { if [ "$1" = - ]; then echo -; else printf '%.0f' "$1"; fi; } # a count, or "-"
now() { date +%s.%N; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
# The indexers read each document ahead on a second thread, so every run,
# program and anchor alike, is pinned to the same two cores: the one the
# script started on and the next one it may run on.
pin=()
if command -v taskset >/dev/null; then
    first=$(awk '{ print $39 }' /proc/$$/stat)
    second=$(awk -v first="$first" '/^Cpus_allowed_list/ {
        n = split($2, ranges, ","); m = 0
        for (i = 1; i <= n; i++) {
            k = split(ranges[i], ends, "-"); hi = k > 1 ? ends[2] : ends[1]
            for (c = ends[1]; c <= hi; c++) cpus[m++] = c
        }
        for (i = 0; i < m; i++) if (cpus[i] == first) { print cpus[(i + 1) % m]; exit }
        print first
    }' /proc/$$/status)
    pin=(taskset -c "$first,$second")
fi
chapters="CH01 CH02 CH03 CH04 CH05 CH06 CH07 CH08 CH09 CH10"

# The command line of a program or its anchor, run in the book's directory.
command_of() {
    case "$1" in
    vorlex | vorlex3) echo "$bin/$1 $chapters -i BOOK -b '' -a" ;;
    tallix | tallix3) echo "$bin/$1 $chapters -THS" ;;
    wc) echo "wc -w CH*.QMK" ;;
    sed) echo "sed -i s/E/E/ CH*.QMK" ;;
    esac
}
# The directory a turn runs in: the numberers and sed rewrite their books,
# so each of their turns starts from a fresh copy.
prepare() { # NAME BOOK
    case "$1" in
    tallix | tallix3 | sed) rm -rf "$work/run"; cp -r "$2" "$work/run"; echo "$work/run" ;;
    *) rm -f "$2/BOOK.NDX" "$2/BOOK.OLD"; echo "$2" ;;
    esac
}
# Seconds of one turn of NAME on BOOK. Messages go where the output goes:
# the numberers warn of the bench book's unresolved references.
turn() {
    local dir t0 t1; dir=$(prepare "$1" "$2")
    t0=$(now)
    # A run that stopped early would be timed as a fast one: the whole
    # bench stops instead (turn runs in a command substitution).
    (cd "$dir" && eval "${pin[*]} $(command_of "$1")" >/dev/null 2>&1) ||
        { echo "bench: a turn of $1 failed" >&2; kill $$; exit 1; }
    t1=$(now)
    calc "$t1 - $t0"
}
# Peak resident memory (kB) of NAME on BOOK.
peak() {
    local dir; dir=$(prepare "$1" "$2")
    if [ -x /usr/bin/time ]; then
        (cd "$dir" && eval "/usr/bin/time -f %M -o $work/peak $(command_of "$1")" >/dev/null 2>&1) &&
            cat "$work/peak"
    else
        echo "?"
    fi
}
# Instructions per input byte of NAME over the first chapter of BOOK.
per_byte() {
    command -v valgrind >/dev/null || { echo "-"; return; }
    local dir cmd; dir=$(prepare "$1" "$2")
    cmd=$(command_of "$1" | sed "s/ $chapters/ CH01/; s/CH\*\.QMK/CH01.QMK/")
    local refs; refs=$(cd "$dir" && eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $cmd" 2>&1 >/dev/null |
        awk '/refs:/ { gsub(/,/, "", $NF); print $NF }')
    calc "$refs / $(wc -c <"$2/CH01.QMK")"
}

printf '%-8s %6s %9s %9s %7s %10s %9s %9s\n' program MB "time s" "anchor s" ratio "peak kB" "instr/B" "anchor"
for mb in "${sizes[@]}"; do
    bash "$here/indexbook.sh" "$work/index$mb" "$mb"
    python3 "$here/numbook.py" "$work/num$mb" "$mb" >/dev/null
    for pair in "vorlex wc index$mb" "vorlex3 wc index$mb/line" "tallix sed num$mb/struct" "tallix3 sed num$mb/line"; do
        read -r prog anchor book <<<"$pair"
        [ -x "$bin/$prog" ] || continue
        book="$work/$book"
        best="" bestAnchor=""
        for _ in $(seq "$repeat"); do
            bestAnchor=$(min "$bestAnchor" "$(turn "$anchor" "$book")")
            best=$(min "$best" "$(turn "$prog" "$book")")
        done
        ipb="-" ipbAnchor="-"
        if [ "$mb" = "${sizes[0]}" ]; then ipb=$(per_byte "$prog" "$book"); ipbAnchor=$(per_byte "$anchor" "$book"); fi
        printf '%-8s %6s %9.3f %9.3f %7.2f %10s %9s %9s\n' "$prog" "$(calc "$(cat "$book"/CH*.QMK | wc -c) / 1048576" | xargs printf '%.1f')" \
            "$best" "$bestAnchor" "$(calc "$best / $bestAnchor")" "$(peak "$prog" "$book")" \
            "$(rounded "$ipb")" "$(rounded "$ipbAnchor")"
    done
done
