#!/usr/bin/env bash
# Removes what `cmake --install BUILD --prefix PREFIX` puts under
# DESTDIR/PREFIX: the install is replayed into a scratch folder, and each file
# it holds is removed from the real place, then the system's own folders
# (share/clayvorantis, share/doc/clayvorantis) when they are left empty.
#
#   packaging/uninstall.sh BUILD DESTDIR PREFIX
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: packaging/uninstall.sh BUILD DESTDIR PREFIX" >&2; exit 2; }
build="$1" destdir="$2" prefix="$3"
case "$prefix" in /*) ;; *) echo "uninstall: PREFIX must be absolute: $prefix" >&2; exit 2 ;; esac

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch" cmake --install "$build" --prefix "$prefix" >/dev/null

root="$destdir$prefix"
removed=0
while IFS= read -r -d '' file; do
    if [ -e "$root/$file" ] || [ -L "$root/$file" ]; then
        rm -f "$root/$file"
        echo "-- Removed: $root/$file"
        removed=$((removed + 1))
    fi
done < <(cd "$scratch$prefix" && find . \( -type f -o -type l \) -printf '%P\0')

while IFS= read -r -d '' dir; do
    [ -d "$root/$dir" ] && rmdir --ignore-fail-on-non-empty "$root/$dir"
done < <(cd "$scratch$prefix" && find . -depth -type d -name clayvorantis -printf '%P\0')
echo "-- $removed files removed from $root"
