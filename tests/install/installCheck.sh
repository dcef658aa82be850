#!/usr/bin/env bash
# Checks an installed Clayvorantis as a sysop meets it: the files in their
# places, --version and --help of the three programs, and the installed door
# run in a door folder made from the installed CLAYV.CTL: its help screen
# ("?"), a local game as the sysop ("/S") to its welcome screen, the scores
# bulletin, and a whole local game whose save refreshes the bulletin.
#
#   tests/install/installCheck.sh --build BUILD   installs BUILD (cmake --install,
#                                                 prefix /usr) into a scratch root first
#   tests/install/installCheck.sh ROOT PREFIX     checks what is installed in ROOT/PREFIX
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

if [ "${1:-}" = "--build" ] && [ $# -eq 2 ]; then
    root="$scratch/root" prefix=/usr
    DESTDIR="$root" cmake --install "$2" --prefix "$prefix" >/dev/null
elif [ $# -eq 2 ]; then
    root="$1" prefix="$2"
else
    echo "usage: installCheck.sh --build BUILD | ROOT PREFIX" >&2
    exit 2
fi
installed="$root$prefix"
version="$(sed -n 's/^project(clayvorantis VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"
failures=0
fail() { echo "install check: $*"; failures=$((failures + 1)); }

expected="bin/ctledit
bin/localentry
bin/rangedoor
share/clayvorantis/CLAYV.CTL
share/clayvorantis/door32.sys
share/doc/clayvorantis/README.md
share/doc/clayvorantis/changelog.gz
share/doc/clayvorantis/copyright
share/lintian/overrides/clayvorantis
share/man/man1/ctledit.1.gz
share/man/man1/localentry.1.gz
share/man/man5/clayvorantis.5.gz
share/man/man6/rangedoor.6.gz"
found="$(cd "$installed" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)"
[ "$found" = "$expected" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$found") || true)"
cmp -s "$installed/share/clayvorantis/CLAYV.CTL" "$source/share/CLAYV.CTL" || fail "CLAYV.CTL is not the default one"
# Each man page names the version; the changelog's newest entry is this
# version.
for page in man1/ctledit.1 man1/localentry.1 man5/clayvorantis.5 man6/rangedoor.6; do
    zcat "$installed/share/man/$page.gz" 2>/dev/null | grep -qxF "This page describes Clayvorantis $version." ||
        fail "$page does not name version $version"
done
newest="$(zcat "$installed/share/doc/clayvorantis/changelog.gz" 2>/dev/null | head -n 1)" || true
[ "$newest" = "clayvorantis ($version) unstable; urgency=medium" ] || fail "the changelog starts '$newest'"
for program in rangedoor ctledit localentry; do
    [ -x "$installed/bin/$program" ] || { fail "$program is not executable"; continue; }
    answer="$("$installed/bin/$program" --version </dev/null)" || fail "$program --version failed"
    [ "$answer" = "$program (Clayvorantis) $version" ] || fail "$program --version: '$answer'"
    answer="$("$installed/bin/$program" --help </dev/null)" || fail "$program --help failed"
    [[ "$answer" == "Usage: $program "* ]] || fail "$program --help: '${answer%%$'\n'*}'"
    # The page --help points at is the one installed.
    page="$(cd "$installed/share/man" && ls man?/"$program".?.gz 2>/dev/null)" || true
    section="${page%.gz}" && section="${section##*.}"
    [[ -n "$page" && "$answer" == *"See $program($section)."* ]] || fail "$program --help does not point at its page ($page)"
done

door="$scratch/door"
mkdir -p "$door"
cp "$installed/share/clayvorantis/CLAYV.CTL" "$door/"
: >"$door/RANKS.CLV"
python3 "$here/ptyScreen.py" --cwd "$door" --expect "GateWright door runtime, version $version" \
    --expect "GateWright -=- Command Line options" --exit 0 -- "$installed/bin/rangedoor" '?' ||
    fail "rangedoor ? did not show its help screen"
python3 "$here/ptyScreen.py" --cwd "$door" --expect "welcomes you to" --terminate 143 \
    -- "$installed/bin/rangedoor" /S || fail "rangedoor /S did not reach its welcome screen"
# The caller's view without a host, from the sample drop file.
cp "$installed/share/clayvorantis/door32.sys" "$door/"
python3 "$here/ptyScreen.py" --cwd "$door" --expect "welcomes you to" --terminate 143 \
    -- "$installed/bin/rangedoor" 1 ./door32.sys || fail "rangedoor 1 ./door32.sys did not reach its welcome screen"
grep -q "start: TEST CALLER, drop file ./door32.sys" "$door/CLAYV.LOG" ||
    fail "rangedoor 1 ./door32.sys did not play as the sample's caller"
rm "$door/door32.sys"
answer="$(cd "$door" && "$installed/bin/rangedoor" /BULLETIN </dev/null)" || fail "rangedoor /BULLETIN failed"
[ "$answer" = "Wrote RANKS.ASC, RANKS.ANS, RANKS.HTM and RANKS.JSON (0 players)" ] ||
    fail "rangedoor /BULLETIN: '$answer'"
grep -q "No one has played yet." "$door/RANKS.ASC" 2>/dev/null || fail "RANKS.ASC is not the empty table's"
# Any key for every screen and shot, level 1, no second game.
python3 "$here/ptyScreen.py" --cwd "$door" --timeout 90 --answer "What level would you like to start at?" '1\r' \
    --answer "Play again (y/n)" n --pulse ' ' 0.4 --expect "Thanks for playing Clayvorantis" --exit 0 \
    -- "$installed/bin/rangedoor" /S || fail "a local game did not play to its end"
grep -q "^     1\.  *[0-9-]*     Sysop Local  *[A-Za-z]" "$door/RANKS.ASC" 2>/dev/null ||
    fail "the game's save did not refresh RANKS.ASC"
grep -q "Sysop Local" "$door/RANKS.ANS" 2>/dev/null || fail "the game's save did not refresh RANKS.ANS"
grep -q '<td class="name">Sysop Local</td>' "$door/RANKS.HTM" 2>/dev/null ||
    fail "the game's save did not refresh RANKS.HTM"
grep -q '"name": "Sysop Local"' "$door/RANKS.JSON" 2>/dev/null || fail "the game's save did not refresh RANKS.JSON"

if [ "$failures" -gt 0 ]; then
    echo "install check: $failures failed in $installed"
    exit 1
fi
echo "install check: $installed holds Clayvorantis $version and it runs"
