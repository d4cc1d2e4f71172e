#!/bin/bash
# Pictures the interactive screen: vorlex runs in a private tmux server with
# the picture driver, which shows the screen on the terminal as usual and
# writes it as a PNG file when the screen closes. Two pictures: the file
# dialog, and the word review of the example book with a phrase being
# selected. Usage:
#     examples/screenshot.sh [bin-dir] [output-dir]
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
out="${2:-docs}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
tmux=(tmux -S "$work/tmux.sock" -f /dev/null)
trap '"${tmux[@]}" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
# A system directory of its own beside a copy of the program, whose
# configuration names the picture driver.
mkdir "$work/sys" "$work/dialog" "$work/review"
cp "$bin"/vorlex "$bin"/qm.cs "$bin"/PICTURE.DRV "$bin"/SYSTEM.SFN "$bin"/STANDARD.SFN "$work/sys/"
sed 's/^GR .*/GR PICTURE/' "$bin/CONFIG.SCR" > "$work/sys/CONFIG.SCR"
printf '(QUILLMARK 4)\n' > "$work/dialog/CHAP1.QMK"
printf '(QUILLMARK 4)\n' > "$work/dialog/BORING.NDX"
cp "$here"/CHAP1.QMK "$here"/CHAP2.QMK "$here"/CHAP3.QMK "$here"/BORING.NDX "$work/review/"
mkdir -p "$out"

wait_for() {
  for _ in $(seq 200); do
    "${tmux[@]}" capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "screenshot: \"$1\" did not appear" >&2
  exit 1
}
keys() { "${tmux[@]}" send-keys "$@"; }
# Waits for the picture the closing screen writes in `dir` and keeps it as
# `name`.
keep_picture() {
  for _ in $(seq 200); do [ -s "$work/$1/SCREEN.PNG" ] && break; sleep 0.05; done
  cp "$work/$1/SCREEN.PNG" "$out/$2"
  echo "wrote $out/$2"
  "${tmux[@]}" kill-server 2>/dev/null || true
}

"${tmux[@]}" new-session -d -x 80 -y 24 -c "$work/dialog" "env LANG=C.UTF-8 $work/sys/vorlex; sleep 30"
wait_for "Input file 1:"
keys CHAP1 Enter
wait_for "Input file 2:"
keys Enter
wait_for "Index file:   CHAP1.NDX"
keys Enter
wait_for "Boring words: BORING.NDX"
keys C-c # the screen closes, as on any interrupt in the dialog, and the picture is written
keep_picture dialog file-dialog.png

"${tmux[@]}" new-session -d -x 80 -y 24 -c "$work/review" \
  "env LANG=C.UTF-8 $work/sys/vorlex CHAP1 CHAP2 CHAP3 -i BOOK; sleep 30"
wait_for "Input file 1:"
keys Enter Enter Enter Enter Enter Enter Enter
# word: the key that decides it
for answer in Vector:i Spaces:i space:i field:i set:b vectors:m together:b with:b \
              operations:i addition:i scalar:m; do
  wait_for "         ${answer%%:*}"
  keys "${answer##*:}"
done
wait_for "         multiplication"
keys p Up
wait_for "Combine this word"
sleep 0.2
# Termination closes the screen (writing the picture) and keeps the words.
pane="$("${tmux[@]}" display-message -p '#{pane_pid}')"
kill -TERM "$(cut -d' ' -f1 "/proc/$pane/task/$pane/children")"
keep_picture review review.png
