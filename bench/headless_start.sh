#!/usr/bin/env bash
# Start-up wall time of a headless run that draws nothing: `manavolley --headless --frames 1` on an empty
# data folder each time (best of 10 runs). Most of it is the dynamic loader; libraries the run does not use
# (pictures, fonts, sound, HTTP) are opened only on first use.
# Usage: bench/headless_start.sh [path/to/manavolley]
set -euo pipefail
bin=${1:-build/release/app/manavolley}
best=0
for _ in $(seq 10); do
  data=$(mktemp -d)
  start=$(date +%s%N)
  "$bin" --headless --frames 1 --data-dir "$data" >/dev/null
  t=$(( $(date +%s%N) - start ))
  rm -rf "$data"
  if (( best == 0 || t < best )); then best=$t; fi
done
printf 'headless --frames 1: best of 10 = %d.%03d ms\n' $((best / 1000000)) $(((best / 1000) % 1000))
