#!/bin/bash
# Times an automatic index run over a large structured-format book beside
# `wc -w` over the same files, and reports vorlex's peak memory.
#
# The book is made from the licence texts every Debian system ships: their
# paragraphs, repeated until the book holds at least 20 MB, cut into ten
# chapters, with 500 pages (PAGES=n for another count) whatever the size. Their vocabulary (about 2000
# words) stays well below the 5000-entry word table, as a real book's would.
# With vocabulary and pages fixed, the index is the same size for any book
# size, and so must be the memory the run needs: it grows with the page
# references the index holds, never with the bytes read.
#
#   bench/bench.sh [bin-dir] [megabytes]    (KEEP=1 keeps the book)
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
megabytes="${2:-20}"
work="$(mktemp -d)"
if [ -n "${KEEP:-}" ]; then echo "book kept in $work" >&2; else trap 'rm -rf "$work"' EXIT; fi

sources=$(find /usr/share/common-licenses -type f | sort)
[ -n "$sources" ] || sources=$(ls /usr/share/doc/*/copyright | head -200)

# One format-4 chapter per 1/10 of the target size.
awk -v dir="$work" -v target=$((megabytes * 1024 * 1024)) -v pages="${PAGES:-500}" '
function esc(s) { gsub(/\\/, "\\\\", s); gsub(/\(/, "\\(", s); gsub(/\)/, "\\)", s); gsub(/[\001-\010\013-\037]/, " ", s); return s }
function flush() { if (par != "") { pars[n++] = esc(par); par = "" } }
{ if ($0 ~ /^[ \t\f]*$/) flush(); else par = (par == "" ? $0 : par " " $0) }
END {
    flush()
    head = "(PAR (CSIZE NORMAL)(LFT 0 in)(RGT 0 in)(INDENT 0 in)(ALIGN T)(SPACE 3)"
    per = int(target / 10) + 1; total = 0; sincePage = 0; i = 0
    for (ch = 1; ch <= 10; ch++) {
        file = sprintf("%s/CH%02d.QMK", dir, ch); body = 0; count = 0
        # Paragraph texts first, so NPARS can be written before them.
        tmp = file ".body"
        while (body < per) {
            t = pars[i % n]; i++
            if (sincePage > target / pages) { t = t "(E S)"; sincePage = 0 }
            printf "%s\n(T %s))\n", head, t > tmp
            body += length(t) + length(head) + 6; sincePage += length(t); count++
        }
        close(tmp)
        printf "(QUILLMARK 4)\n(FONT 1 STANDARD 6 SYMBOL)\n(MAIN (BLOCK (NPARS %d)\n", count > file
        while ((getline line < tmp) > 0) print line > file
        close(tmp); system("rm -f \"" tmp "\"")
        printf "))\n" > file; close(file)
    }
}' $sources

cd "$work"
files=(CH*.QMK)
size=$(cat "${files[@]}" | wc -c)
calc() { awk "BEGIN { print $1 }"; }
printf 'book: %d chapters, %.1f MB\n' "${#files[@]}" "$(calc "$size / 1048576")"

now() { date +%s.%N; }
t0=$(now); wc -w "${files[@]}" | tail -1 >/dev/null; t1=$(now)
if [ -x /usr/bin/time ]; then
    /usr/bin/time -v -o vorlex.time "$bin/vorlex" "${files[@]}" -i BOOK -b "" -a >vorlex.out
    t2=$(now)
    peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' vorlex.time)
else
    # Without GNU time (Debian package "time"), sample the peak the kernel
    # keeps for the process while it runs.
    "$bin/vorlex" "${files[@]}" -i BOOK -b "" -a >vorlex.out &
    pid=$! peak=0
    while [ -r /proc/$pid/status ]; do
        hwm=$(awk '/^VmHWM:/ {print $2}' /proc/$pid/status 2>/dev/null || true)
        [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
        sleep 0.01
    done
    wait $pid
    t2=$(now)
fi

wc_s=$(calc "$t1 - $t0")
vx_s=$(calc "$t2 - $t1")
tail -c 200 vorlex.out | tr '\r' '\n' | grep 'words written' | tail -1 || true
printf 'wc -w:     %8.3f s\n' "$wc_s"
printf 'vorlex -a: %8.3f s\n' "$vx_s"
printf 'ratio:     %8.2f (vorlex / wc)\n' "$(calc "$vx_s / $wc_s")"
refs=$(awk '/^\(T / { sub(/^\(T [^ ]* ?/, ""); n += gsub(/[0-9]+/, "") } END { print n + 0 }' BOOK.NDX)
printf 'vorlex peak memory: %d kB (index: %d entries, %d page references)\n' "$peak" \
  "$(grep -c '^(T [^<]' BOOK.NDX)" "$refs"
