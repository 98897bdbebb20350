#!/usr/bin/env bash
# Wall time from process start to the first menu frame that takes input (headless, best of 5 runs).
# The input script presses Back on every tick: the first press the menu answers opens the quit question,
# the next one (one frame later) answers Yes, so the run ends one frame after the menu first took input.
# Usage: bench/menu_start.sh [path/to/manavolley]
set -euo pipefail
bin=${1:-build/release/app/manavolley}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in $(seq 0 1199); do echo "$t back"; done >"$work/back.txt"
best=0
for i in 1 2 3 4 5; do
  rm -rf "$work/data$i"
  start=$(date +%s%N)
  "$bin" --headless --frames 1200 --data-dir "$work/data$i" --input "$work/back.txt" >/dev/null 2>&1
  t=$(( $(date +%s%N) - start ))
  if (( best == 0 || t < best )); then best=$t; fi
done
printf 'process start to the first interactive menu frame (+1 frame): best of 5 = %d.%03d s\n' \
  $((best / 1000000000)) $(((best / 1000000) % 1000))
