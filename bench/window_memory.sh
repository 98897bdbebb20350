#!/bin/sh
# Resident size of the game in a real window with a battle on screen and the music playing.
#   bench/window_memory.sh [BUILD_DIR] [FRAMES]
# Starts a private X server (Xvfb), runs the game into a battle of stage 120 driven by the full-swing input
# script, samples /proc/PID/status while it runs and prints the peak resident size, the last smaps_rollup
# and the biggest mappings grouped by file (anonymous ones as [anon]). Sound goes to SDL's dummy device
# unless SDL_AUDIODRIVER says otherwise, so the music is decoded and mixed as on a real device.
# KEEP_SMAPS=FILE keeps the smaps of the peak.
set -eu
build=${1:-build/release}
frames=${2:-600}
game="$build/app/manavolley"
[ -x "$game" ] || { echo "no game at $game (build it first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing: apt-get install xvfb" >&2; exit 2; }

display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1280x1400x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
data=$(mktemp -d)
out=$(mktemp)
cleanup() {
    [ -n "${gpid:-}" ] && kill "$gpid" 2>/dev/null || true
    kill "$xpid" 2>/dev/null || true
    rm -rf "$data" "$out"
}
trap cleanup EXIT
sleep 1

DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} XDG_DATA_HOME="$data" \
    "$game" --frames "$frames" --debug-battle normal:119 --input tests/e2e/battle_in_full_swing.input \
    --data-dir "$data/game" >"$out" 2>&1 &
gpid=$!

peak=0
while kill -0 "$gpid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$gpid/status" 2>/dev/null || echo 0)
    if [ "${rss:-0}" -gt "$peak" ]; then
        # The picture of the mappings at the peak.
        peak=$rss
        cp "/proc/$gpid/smaps_rollup" "$data/rollup" 2>/dev/null || true
        cp "/proc/$gpid/smaps" "$data/smaps" 2>/dev/null || true
    fi
    sleep 0.25
done
wait "$gpid" || echo "game exited with $? ($(tail -3 "$out" | tr '\n' ' '))" >&2
gpid=

echo "peak VmRSS: $((peak / 1024)) MB ($peak kB)"
echo "--- smaps_rollup (at the peak)"
grep -E '^(Rss|Pss|Anonymous|Shared_Clean|Private_Clean|Private_Dirty)' "$data/rollup" || true
echo "--- biggest mappings by Rss (kB)"
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "") ? "[anon]" : $6 }
     /^Rss:/ { rss[name] += $2 }
     END { for (n in rss) if (rss[n] >= 512) printf "%8d  %s\n", rss[n], n }' "$data/smaps" |
    sort -rn | head -25
if [ -n "${KEEP_SMAPS:-}" ]; then cp "$data/smaps" "$KEEP_SMAPS"; fi
