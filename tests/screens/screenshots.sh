#!/usr/bin/env bash
# The README's screenshots: screens_capture plays the real door and writes
# each screen as a page of its cells, and RANKS.HTM from the rankings those
# games made; headless chromium takes a picture of each into doc/screens/.
#
#   tests/screens/screenshots.sh BUILD
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
target="$here/../../doc/screens"
browser="${CLAYV_CHROMIUM:-$(command -v chromium || true)}"
[ -n "$browser" ] && [ -x "$browser" ] || { echo "screenshots: chromium is missing (apt-get install chromium)"; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$build/tests/screens_capture" "$scratch/pages"

# One picture: a fresh profile each time, the sandbox off only for root.
shoot() {
    local page="$1" png="$2" width="$3" height="$4" profile
    profile="$(mktemp -d "$scratch/profile.XXXXXX")"
    local flags=(--headless --disable-gpu --no-first-run --disable-background-networking
                 --disable-component-update --disable-sync --hide-scrollbars "--user-data-dir=$profile")
    [ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
    "$browser" "${flags[@]}" "--screenshot=$png" "--window-size=$width,$height" "file://$page" \
        </dev/null >"$scratch/browser.log" 2>&1 || { cat "$scratch/browser.log"; exit 1; }
    [ -s "$png" ] || { echo "screenshots: no picture of $page"; cat "$scratch/browser.log"; exit 1; }
    echo "screenshots: $png"
}

mkdir -p "$target"
# 80 columns of 16 px DejaVu Sans Mono (9.63 px each) and 20 px rows, with
# the page's 10 px border.
for screen in welcome round rankings; do
    shoot "$scratch/pages/$screen.html" "$target/$screen.png" 791 520
done
shoot "$scratch/pages/watch.html" "$target/watch.png" 791 540
shoot "$scratch/pages/RANKS.HTM" "$target/ranks-desktop.png" 1280 800
shoot "$scratch/pages/RANKS.HTM" "$target/ranks-phone.png" 390 844
