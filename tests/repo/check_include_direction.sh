#!/usr/bin/env bash
# Includes point down the folder layers (DESIGN-NOTES.md, "Layers"): a file may include its own folder and
# the folders below it, never one above or beside it. engine/ includes no game folder; battle/actors does
# not include battle/flow. tests/, bench/, tools/ and server/ are not checked.
set -euo pipefail
cd "$1"

# The folder a path belongs to (empty for folders the check leaves alone).
layer_of() {
    case "$1" in
    engine/*) echo engine ;;
    base/*) echo base ;;
    data/*) echo data ;;
    i18n/*) echo i18n ;;
    audio/*) echo audio ;;
    balance/*) echo balance ;;
    core/*) echo core ;;
    online/*) echo online ;;
    battle/actors/*) echo battle/actors ;;
    battle/flow/*) echo battle/flow ;;
    battle/*) echo battle ;;
    menu/*) echo menu ;;
    app/*) echo app ;;
    *) echo "" ;;
    esac
}

# What a folder may include besides itself.
allowed_below() {
    case "$1" in
    engine) echo "" ;;
    base) echo "engine" ;;
    data | i18n | audio) echo "engine base" ;;
    balance) echo "engine base data i18n" ;;
    core) echo "engine base data i18n audio balance" ;;
    online) echo "engine base data i18n audio balance core" ;;
    battle/actors) echo "engine base data i18n audio balance core online" ;;
    battle/flow | battle) echo "engine base data i18n audio balance core online battle/actors" ;;
    menu) echo "engine base data i18n audio balance core online battle/actors battle/flow battle" ;;
    app) echo "engine base data i18n audio balance core online battle/actors battle/flow battle menu" ;;
    esac
}

files=$( (git ls-files -co --exclude-standard '*.cpp' '*.h' '*.hpp' '*.cc' 2>/dev/null) | grep -v '^build/' || true)
bad=0
for f in $files; do
    [ -f "$f" ] || continue
    from=$(layer_of "$f")
    [ -z "$from" ] && continue
    allowed=" $from $(allowed_below "$from") "
    while IFS= read -r hit; do
        [ -z "$hit" ] && continue
        line=${hit%%:*}
        path=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$hit")
        to=$(layer_of "$path")
        [ -z "$to" ] && continue
        if [[ "$allowed" != *" $to "* ]]; then
            echo "$f:$line: $from/ includes \"$path\" from $to/, which is not below it"
            bad=1
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" || true)
done
exit $bad
