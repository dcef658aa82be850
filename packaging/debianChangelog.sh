#!/usr/bin/env bash
# Writes the Debian changelog of the package from CHANGELOG.md: one entry per
# "## VERSION (YYYY-MM-DD)" heading, its "- " items as "  * " items. Fails
# when the newest entry is not the build's version, so the package never
# claims a version its changelog does not describe.
#
#   packaging/debianChangelog.sh CHANGELOG.md VERSION "MAINTAINER <MAIL>" OUT
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: debianChangelog.sh CHANGELOG.md VERSION MAINTAINER OUT" >&2; exit 2; }
source="$1" version="$2" maintainer="$3" out="$4"

newest="$(sed -n 's/^## \([0-9][0-9.]*\) (.*$/\1/p' "$source" | head -n 1)"
if [ "$newest" != "$version" ]; then
    echo "debianChangelog: the newest entry of $source is '${newest:-none}', the build's version is $version" >&2
    exit 1
fi

# awk keeps the entries in the file's order; each entry's trailer carries
# its day at noon UTC in the RFC 2822 form Debian wants.
awk -v maintainer="$maintainer" '
function close_entry() {
    if (current == "") return
    cmd = "LC_ALL=C date -u -R -d \"" day " 12:00\""
    cmd | getline stamp
    close(cmd)
    printf "\n -- %s  %s\n", maintainer, stamp
    current = ""
}
/^## [0-9][0-9.]* \([0-9-]*\)$/ {
    close_entry()
    if (entries++) printf "\n"
    current = $2
    day = substr($3, 2, length($3) - 2)
    printf "clayvorantis (%s) unstable; urgency=medium\n\n", current
    next
}
current != "" && /^- / { printf "  * %s\n", substr($0, 3); next }
current != "" && /^  [^ ]/ { printf "    %s\n", substr($0, 3); next }
END { close_entry() }
' "$source" >"$out.tmp"
mv "$out.tmp" "$out"
