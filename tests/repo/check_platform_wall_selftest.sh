#!/usr/bin/env bash
# The wall check itself must catch an SDL include outside engine/platform/ and pass one inside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cd "$tmp" && git init -q . && mkdir -p engine/platform core
echo '#include <SDL2/SDL.h>' > engine/platform/ok.cpp
echo 'int x;' > core/clean.cpp
bash "$here/check_platform_wall.sh" "$tmp" >/dev/null || { echo "clean tree rejected"; exit 1; }
echo '  #include "SDL_image.h"' > core/bad.cpp
if bash "$here/check_platform_wall.sh" "$tmp" >/dev/null; then echo "SDL include in core/ not caught"; exit 1; fi
exit 0
