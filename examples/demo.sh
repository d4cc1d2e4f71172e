#!/bin/bash
# Runs the main job on the bundled example book: an automatic index run over
# its three chapters, with the book's boring-word dictionary, then shows the
# index document it wrote. Works on a copy, so the example stays as shipped.
set -euo pipefail
bin="$(cd "${1:-build/bin}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here"/CHAP1.QMK "$here"/CHAP2.QMK "$here"/CHAP3.QMK "$here"/BORING.NDX "$work"/
cd "$work"
echo "\$ vorlex CHAP1 CHAP2 CHAP3 -i BOOK -a"
"$bin/vorlex" CHAP1 CHAP2 CHAP3 -i BOOK -a | tr '\r' '\n' | grep -v -e '^$' -e 'words read\.$' | uniq || true
echo
echo "--- BOOK.NDX ---"
cat BOOK.NDX
