#!/usr/bin/env bash
# Lints every man page in the folder with mandoc (every note it gives: style, warnings
# and errors fail, but for a reference to one of these pages, which are not
# installed while they are linted) and groff (any warning fails).
#
#   tests/install/manLint.sh MANFOLDER
set -euo pipefail
folder="$1"
command -v mandoc >/dev/null || { echo "man lint: mandoc is missing (apt-get install mandoc)"; exit 1; }
command -v groff >/dev/null || { echo "man lint: groff is missing (apt-get install groff)"; exit 1; }
failures=0 pages=0
for page in "$folder"/*.[1-9]; do
    pages=$((pages + 1))
    from_mandoc="$(mandoc -T lint "$page" 2>&1 |
        grep -Ev 'referenced manual not found: Xr (rangedoor 6|ctledit 1|localentry 1|clayvorantis 5)( |$)')" || true
    from_groff="$(groff -ww -z -mdoc "$page" 2>&1)" || true
    if [ -n "$from_mandoc$from_groff" ]; then
        printf '%s\n' "$from_mandoc" "$from_groff" | sed '/^$/d'
        failures=$((failures + 1))
    fi
done
[ "$pages" -gt 0 ] || { echo "man lint: no pages in $folder"; exit 1; }
echo "man lint: $pages pages, $failures with findings"
[ "$failures" -eq 0 ]
