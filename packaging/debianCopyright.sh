#!/usr/bin/env bash
# Writes the package's copyright file in Debian's machine-readable format
# from LICENSE, so the licence text lives in one place: its copyright line
# becomes the Copyright field and its text the Expat (MIT) licence's.
#
#   packaging/debianCopyright.sh LICENSE OUT
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: debianCopyright.sh LICENSE OUT" >&2; exit 2; }
license="$1" out="$2"
holder="$(sed -n 's/^Copyright (c) //p' "$license" | head -n 1)"
[ -n "$holder" ] || { echo "debianCopyright: no 'Copyright (c)' line in $license" >&2; exit 1; }
grep -q '^Permission is hereby granted' "$license" || { echo "debianCopyright: $license is not the MIT licence" >&2; exit 1; }
{
    echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    echo "Upstream-Name: Clayvorantis"
    echo
    echo "Files: *"
    echo "Copyright: $holder"
    echo "License: Expat"
    echo
    echo "License: Expat"
    sed -n '/^Permission is hereby granted/,$p' "$license" | sed 's/^$/./; s/^/ /'
} >"$out.tmp"
mv "$out.tmp" "$out"
