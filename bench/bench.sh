#!/bin/bash
# Times an automatic index run over a large structured-format book beside
# `wc -w` over the same files (each the fastest of REPEAT=3 runs, taking
# turns with the other build), and reports vorlex's peak memory; then the
# same for vorlex3 over the book's line-format twin.
#
# The book is made from the licence texts every Debian system ships: their
# paragraphs, repeated until the book holds at least 20 MB, cut into ten
# chapters, with 500 pages (PAGES=n for another count) whatever the size. Their vocabulary (about 2000
# words) stays well below the 5000-entry word table, as a real book's would.
# With vocabulary and pages fixed, the index is the same size for any book
# size, and so must be the memory the run needs: it grows with the page
# references the index holds, never with the bytes read.
#
# The twin (in line/) holds the same paragraphs as rows of at most 72
# characters, an empty row between paragraphs and a form feed where the
# structured book ends a page, so both indexes hold the same entries.
#
#   bench/bench.sh [bin-dir] [megabytes]    (KEEP=1 keeps the book)
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
megabytes="${2:-20}"
work="$(mktemp -d)"
if [ -n "${KEEP:-}" ]; then echo "book kept in $work" >&2; else trap 'rm -rf "$work"' EXIT; fi

bash "$(dirname "$0")/indexbook.sh" "$work" "$megabytes"

cd "$work"
calc() { awk "BEGIN { print $1 }"; }
now() { date +%s.%N; }

# Every run on the core this script started on, where taskset is there: a
# run placed on a slower core would decide a ratio otherwise.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$(awk '{ print $39 }' /proc/$$/stat)"); fi

# once NAME DIR: wc -w and NAME -a over the chapters in DIR, side by side;
# prints the two times and the peak memory (kB). Leaves DIR/BOOK.NDX.
once() {
    local name="$1" dir="$2"
    (
        cd "$dir"
        files=(CH*.QMK)
        rm -f BOOK.NDX BOOK.OLD # each run writes the index afresh
        t0=$(now); "${pin[@]}" wc -w "${files[@]}" | tail -1 >/dev/null; t1=$(now)
        if [ -x /usr/bin/time ]; then
            "${pin[@]}" /usr/bin/time -v -o run.time "$bin/$name" "${files[@]}" -i BOOK -b "" -a >run.out
            t2=$(now)
            peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' run.time)
        else
            # Without GNU time (Debian package "time"), sample the peak the
            # kernel keeps for the process while it runs.
            "${pin[@]}" "$bin/$name" "${files[@]}" -i BOOK -b "" -a >run.out &
            pid=$! peak=0
            while [ -r /proc/$pid/status ]; do
                hwm=$(awk '/^VmHWM:/ {print $2}' /proc/$pid/status 2>/dev/null || true)
                [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
                sleep 0.01
            done
            wait $pid
            t2=$(now)
        fi
        echo "$(calc "$t1 - $t0") $(calc "$t2 - $t1") $peak"
    )
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# The two builds take turns, REPEAT times (3 unless set); each time is the
# fastest of its turns.
wc_s="" vx_s="" wc3_s="" vx3_s=""
for _ in $(seq "${REPEAT:-3}"); do
    read -r w v peak < <(once vorlex "$work")
    wc_s=$(min "$wc_s" "$w"); vx_s=$(min "$vx_s" "$v")
    read -r w v peak3 < <(once vorlex3 "$work/line")
    wc3_s=$(min "$wc3_s" "$w"); vx3_s=$(min "$vx3_s" "$v")
done
size=$(cat CH*.QMK | wc -c); size3=$(cat line/CH*.QMK | wc -c)
printf 'book: %d chapters, %.1f MB; line-format twin: %d chapters, %.1f MB\n' "$(ls CH*.QMK | wc -l)" \
  "$(calc "$size / 1048576")" "$(ls line/CH*.QMK | wc -l)" "$(calc "$size3 / 1048576")"

written() { tail -c 200 "$1" | tr '\r' '\n' | grep 'words written' | tail -1 || true; }
echo "vorlex:  $(written run.out)"
echo "vorlex3: $(written line/run.out)"
printf 'wc -w:      %8.3f s   (line-format twin: %.3f s)\n' "$wc_s" "$wc3_s"
printf 'vorlex -a:  %8.3f s   ratio %.2f (vorlex / wc)\n' "$vx_s" "$(calc "$vx_s / $wc_s")"
printf 'vorlex3 -a: %8.3f s   ratio %.2f (vorlex3 / wc on the twin)\n' "$vx3_s" "$(calc "$vx3_s / $wc3_s")"
printf 'vorlex3 / vorlex: %.2f\n' "$(calc "$vx3_s / $vx_s")"
refs=$(awk '/^\(T / { sub(/^\(T [^ ]* ?/, ""); n += gsub(/[0-9]+/, "") } END { print n + 0 }' BOOK.NDX)
printf 'vorlex peak memory: %d kB (index: %d entries, %d page references)\n' "$peak" \
  "$(grep -c '^(T [^<]' BOOK.NDX)" "$refs"
printf 'vorlex3 peak memory: %d kB\n' "$peak3"
