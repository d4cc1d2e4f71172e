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

sources=$(find /usr/share/common-licenses -type f | sort)
[ -n "$sources" ] || sources=$(ls /usr/share/doc/*/copyright | head -200)

# One format-4 chapter per 1/10 of the target size, and its line-format twin.
mkdir "$work/line"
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
