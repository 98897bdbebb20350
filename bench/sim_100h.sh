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
echo "100 hours, seed $seed: $(echo "$end - $start" | bc) s wall clock ($(wc -l <"$out/seed-$seed/stages.csv") stage rows)"
