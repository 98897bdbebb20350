#!/usr/bin/env bash
# Wall time of `manavolley --headless --frames 600` from a new player's start (best of 5 runs).
# Usage: bench/engine_core_headless.sh [path/to/manavolley]
set -euo pipefail
bin=${1:-build/release/app/manavolley}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
best=0
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$bin" --headless --frames 600 --data-dir "$data" >/dev/null
  t=$(( $(date +%s%N) - start ))
  if (( best == 0 || t < best )); then best=$t; fi
done
printf 'headless --frames 600: best of 5 = %d.%03d s\n' $((best / 1000000000)) $(((best / 1000000) % 1000))
