#!/bin/bash
# Pictures the file dialog: vorlex runs in a private tmux server with the
# picture driver, which shows the screen on the terminal as usual and
# writes it as a PNG file when the screen closes. Usage:
#     examples/screenshot.sh [bin-dir] [output.png]
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
out="${2:-docs/file-dialog.png}"
work="$(mktemp -d)"
tmux=(tmux -S "$work/tmux.sock" -f /dev/null)
trap '"${tmux[@]}" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
# A system directory of its own beside a copy of the program, whose
# configuration names the picture driver.
mkdir "$work/sys" "$work/book"
cp "$bin"/vorlex "$bin"/qm.cs "$bin"/PICTURE.DRV "$bin"/SYSTEM.SFN "$bin"/STANDARD.SFN "$work/sys/"
sed 's/^GR .*/GR PICTURE/' "$bin/CONFIG.SCR" > "$work/sys/CONFIG.SCR"
printf '(QUILLMARK 4)\n' > "$work/book/CHAP1.QMK"
printf '(QUILLMARK 4)\n' > "$work/book/BORING.NDX"
"${tmux[@]}" new-session -d -x 80 -y 24 -c "$work/book" "env LANG=C.UTF-8 $work/sys/vorlex; sleep 30"
wait_for() {
  for _ in $(seq 200); do
    "${tmux[@]}" capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "screenshot: \"$1\" did not appear" >&2
  exit 1
}
keys() { "${tmux[@]}" send-keys "$@"; }
wait_for "Input file 1:"
keys CHAP1 Enter
wait_for "Input file 2:"
keys Enter
wait_for "Index file:   CHAP1.NDX"
keys Enter
wait_for "Boring words: BORING.NDX"
keys C-c # the screen closes, as on any interrupt, and the picture is written
for _ in $(seq 200); do [ -s "$work/book/SCREEN.PNG" ] && break; sleep 0.05; done
mkdir -p "$(dirname "$out")"
cp "$work/book/SCREEN.PNG" "$out"
echo "wrote $out"
