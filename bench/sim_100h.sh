#!/usr/bin/env bash
# 100 hours of play simulated for one seed (the target: at most 6 minutes on one core).
# Usage: bench/sim_100h.sh [BUILD_DIR] [SEED]
set -euo pipefail
build=${1:-build/release}
seed=${2:-1}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$(date +%s.%N)
"$build/app/manavolley" sim --seed "$seed" --hours 100 --out "$out" --no-plot
end=$(date +%s.%N)
wall=$(echo "$end - $start" | bc)
echo "100 hours, seed $seed: $wall s wall clock ($(wc -l <"$out/seed-$seed/stages.csv") stage rows)," \
  "$(echo "scale=2; $wall * 1000000 / (100 * 216000)" | bc) us per 60 Hz tick on average"
