#!/usr/bin/env bash
# Lints every man page in the folder with mandoc (its warnings and errors
# fail) and groff (any warning fails).
#
#   tests/install/manLint.sh MANFOLDER
set -euo pipefail
folder="$1"
command -v mandoc >/dev/null || { echo "man lint: mandoc is missing (apt-get install mandoc)"; exit 1; }
command -v groff >/dev/null || { echo "man lint: groff is missing (apt-get install groff)"; exit 1; }
failures=0 pages=0
for page in "$folder"/*.[1-9]; do
    pages=$((pages + 1))
    from_mandoc="$(mandoc -T lint -W warning "$page" 2>&1)" || true
    from_groff="$(groff -ww -z -mdoc "$page" 2>&1)" || true
    if [ -n "$from_mandoc$from_groff" ]; then
        printf '%s\n' "$from_mandoc" "$from_groff" | sed '/^$/d'
        failures=$((failures + 1))
    fi
done
[ "$pages" -gt 0 ] || { echo "man lint: no pages in $folder"; exit 1; }
echo "man lint: $pages pages, $failures with findings"
[ "$failures" -eq 0 ]
