#!/usr/bin/env bash
# SDL headers belong to engine/platform/ alone: any other file including them fails.
set -euo pipefail
cd "$1"
hits=$( (git ls-files -co --exclude-standard '*.cpp' '*.h' '*.hpp' '*.cc' 2>/dev/null) | grep -v '^engine/platform/' | grep -v '^build/' \
  | xargs -r grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2/)?SDL' 2>/dev/null || true)
if [ -n "$hits" ]; then
  echo "SDL included outside engine/platform/:"; echo "$hits"; exit 1
fi
exit 0
