#!/usr/bin/env bash
# Saved record text, ours against the runtime's BinaryFormatter, in one run.
# Usage: bench/save_vs_mono.sh [BUILD_DIR]   (default build/release; needs bench_save and the interop harness)
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/bench_save"
harness="$build/tests/data/save/interop/SaveHarness.exe"
for f in "$bench" "$harness"; do
  [ -e "$f" ] || { echo "missing $f: build bench_save and save_interop_harness in $build first" >&2; exit 1; }
done

ours=$("$bench" --benchmark_filter='BM_(EncodeBase64|Base64Decode)FullRecord' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
# Median real time per call in microseconds, from the "_median" rows (time unit ns).
median_us() { echo "$ours" | awk -F, -v n="\"$1_median\"" '$1 == n { printf "%.2f", $3 / 1000 }'; }
ours_enc=$(median_us BM_EncodeBase64FullRecord)
ours_dec=$(median_us BM_Base64DecodeFullRecord)

theirs=$(mono "$harness" bench 2000)
mono_enc=$(echo "$theirs" | awk '$1 == "mono_encode_base64_us" { print $2 }')
mono_dec=$(echo "$theirs" | awk '$1 == "mono_base64_decode_us" { print $2 }')

printf '%-28s %12s %12s %8s\n' "full record" "ours (us)" "mono (us)" "ratio"
row() { awk -v w="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-28s %12s %12s %7.0fx\n", w, a, b, b / a }'; }
row "encode + Base64" "$ours_enc" "$mono_enc"
row "Base64 + decode" "$ours_dec" "$mono_dec"
"$bench" --benchmark_filter=BM_SaveData --benchmark_format=console 2>/dev/null | grep BM_SaveData
