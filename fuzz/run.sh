#!/bin/bash
# Builds the fuzz harnesses of fuzz/ with clang and runs each for a given
# time: FUZZ_SECONDS (default 60) a harness, the harnesses named as
# arguments (default all: fz_NAME.cpp is named NAME). Each keeps its corpus
# in $BUILD/corpus/NAME, seeded from the files its "// seeds:" line names,
# and its findings in $BUILD/findings. Prints executions per second; fails
# when any harness found something.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQT_FUZZ=ON >/dev/null || exit 1
cmake --build "$BUILD" -j "$JOBS" >/dev/null 2>&1 || { cmake --build "$BUILD"; exit 1; }

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in fuzz/fz_*.cpp; do names+=("$(basename "$src" .cpp | sed 's/^fz_//')"); done
fi

# The value of a harness's "// KEY:" line.
field() { sed -n "s|^// $2: *||p" "fuzz/fz_$1.cpp" | head -1; }

mkdir -p "$BUILD/findings"
failed=0
for name in "${names[@]}"; do
  corpus="$BUILD/corpus/$name"
  mkdir -p "$corpus"
  prefix=$(field "$name" seed-prefix)
  for pattern in $(field "$name" seeds); do
    for seed in $pattern; do
      [ -f "$seed" ] || continue
      target="$corpus/seed-$(basename "$seed")"
      if [ -n "$prefix" ]; then { printf "\\x$prefix"; cat "$seed"; } >"$target"; else cp "$seed" "$target"; fi
    done
  done
  dict=$(field "$name" dict)
  log="$BUILD/findings/$name.log"
  "$BUILD/fuzz/fuzz_$name" ${dict:+-dict=fuzz/dict/$dict.dict} -max_total_time="$SECONDS_EACH" \
    -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$name-" \
    "$corpus" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  rate=$(( ${runs:-0} / (${secs:-1} > 0 ? ${secs:-1} : 1) ))
  if [ $status -eq 0 ]; then
    printf '%-14s %8s runs  %6s/s  no finding\n' "$name" "${runs:-0}" "$rate"
  else
    failed=1
    printf '%-14s FINDING, see %s\n' "$name" "$log"
    grep -m1 -E "ERROR|part at|exit code|runtime error" "$log"
  fi
done
exit $failed
