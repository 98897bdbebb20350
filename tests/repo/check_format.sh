#!/usr/bin/env bash
# Fails when a committed or new C++ file differs from what .clang-format makes of it.
set -euo pipefail
cd "$1"
files=$( (git ls-files -co --exclude-standard '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h') | grep -v '^build/' || true)
[ -z "$files" ] && exit 0
fmt=$(command -v clang-format-14 || command -v clang-format)
bad=0
for f in $files; do
  [ -f "$f" ] || continue
  if ! "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1; then echo "not formatted: $f (run: make format)"; bad=1; fi
done
exit $bad
