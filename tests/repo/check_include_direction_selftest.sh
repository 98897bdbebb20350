#!/usr/bin/env bash
# The include-direction check itself must pass includes that point down and catch each kind of wrong one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cd "$tmp" && git init -q . && mkdir -p engine/core base data balance i18n core battle/actors battle/flow menu app tests
echo '#include "engine/core/Node.h"' > base/Ok.h
printf '#include "base/Ok.h"\n#include <vector>\n' > data/Ok.cpp
printf '#include "data/Ok.h"\n#include "i18n/Ok.h"\n' > balance/Ok.cpp
echo '#include "battle/actors/Ok.h"' > battle/flow/Ok.cpp
echo '#include "battle/flow/Ok.h"' > menu/Ok.cpp
echo '#include "menu/Ok.h"' > app/Ok.cpp
echo '#include "app/InstallGame.h"' > tests/Ok.cpp
echo '#include "Local.h"' > core/Ok.cpp
bash "$here/check_include_direction.sh" "$tmp" >/dev/null || { echo "clean tree rejected"; exit 1; }
cases=(
    "engine/core/bad.cpp|#include \"core/GameManager.h\"|engine including a game folder"
    "base/bad.h|  #  include \"data/DataManager.h\"|base including a middle folder"
    "data/bad.cpp|#include \"balance/LevelManager.h\"|data including balance"
    "i18n/bad.cpp|#include \"balance/CSVReader.h\"|i18n including balance"
    "data/bad.cpp|#include \"core/GameManager.h\"|data including core"
    "core/bad.cpp|#include \"menu/sceneMenu.h\"|core including menu"
    "battle/actors/bad.cpp|#include \"battle/flow/sceneGame.h\"|battle/actors including battle/flow"
    "battle/flow/bad.cpp|#include \"menu/sceneMenu.h\"|battle/flow including menu"
)
for c in "${cases[@]}"; do
    IFS='|' read -r file line what <<<"$c"
    echo "$line" > "$file"
    if bash "$here/check_include_direction.sh" "$tmp" >/dev/null; then echo "not caught: $what"; exit 1; fi
    rm "$file"
done
exit 0
