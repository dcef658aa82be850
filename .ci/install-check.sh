#!/usr/bin/env bash
# Installing Clayvorantis the Linux ways, checked as a sysop would meet them.
#
#   .ci/install-check.sh check   make install / make uninstall with PREFIX and
#                                DESTDIR; make package, the .deb checked by
#                                lintian, installed into a throw-away root, run
#                                and removed; warnings as errors only where the
#                                developers want them
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=""
cleanup() { [ -z "$scratch" ] || rm -rf "$scratch"; }

# make install and make uninstall into a staging root, under the default
# prefix and under another one.
check_make_install() {
    local stage="$scratch/stage" prefix
    for prefix in /usr/local /opt/clayv; do
        if [ "$prefix" = /usr/local ]; then
            make install DESTDIR="$stage" >/dev/null
        else
            make install DESTDIR="$stage" PREFIX="$prefix" >/dev/null
        fi
        tests/install/installCheck.sh "$stage" "$prefix"
        make uninstall DESTDIR="$stage" PREFIX="$prefix" >/dev/null
        local left
        left="$(find "$stage" \( -type f -o -type l \) -print)"
        [ -z "$left" ] || { echo "make uninstall left files behind:"; echo "$left"; return 1; }
        [ ! -e "$stage$prefix/share/clayvorantis" ] || { echo "make uninstall left share/clayvorantis"; return 1; }
        echo "make install and make uninstall under $prefix: ok"
    done
}

# The package built with one command, installed with dpkg into a throw-away
# root, run from there, and removed. The root's package database holds the
# package's dependencies as this machine has them installed, so dpkg checks
# them for real.
check_package() {
    make package >/dev/null
    local deb
    deb="$(ls build-release/clayvorantis_*.deb)"
    echo "package: $deb"
    dpkg-deb --field "$deb" Package Version Architecture Depends
    dpkg-deb --contents "$deb"
    # Debian's own check of a package, pedantic: no error and no warning; the
    # informational and pedantic tags are shown. Those the package overrides
    # (packaging/lintian-overrides) say why.
    command -v lintian >/dev/null || { echo "lintian is missing (apt-get install lintian)"; return 1; }
    lintian --pedantic --display-info --fail-on error,warning "$deb" ||
        { echo "lintian found errors or warnings in $deb"; return 1; }
    echo "lintian (pedantic): no errors, no warnings"
    local root="$scratch/dpkg-root"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    local dependency
    for dependency in $(dpkg-deb --field "$deb" Depends | tr ',|' '\n\n' | awk 'NF { print $1 }'); do
        dpkg-query --status "$dependency" >>"$root/var/lib/dpkg/status"
        echo >>"$root/var/lib/dpkg/status"
        : >"$root/var/lib/dpkg/info/$(dpkg-query --show --showformat='${binary:Package}' "$dependency").list"
    done
    : >"$root/var/lib/dpkg/available"
    dpkg --root="$root" --log=/dev/null --install "$deb"
    "$root/usr/bin/rangedoor" --version
    tests/install/installCheck.sh "$root" /usr
    dpkg --root="$root" --log=/dev/null --purge clayvorantis
    local left
    left="$(find "$root/usr" "$root/etc" \( -type f -o -type l \) -print 2>/dev/null || true)"
    [ -z "$left" ] || { echo "the package's removal left files behind:"; echo "$left"; return 1; }
    if dpkg --root="$root" --status clayvorantis 2>/dev/null | grep -q '^Status: install'; then
        echo "the package is still installed after its removal"
        return 1
    fi
    echo "package install, run and removal: ok"
}

# A warning the code trips (-Wpadded: struct padding), turned on through
# CXXFLAGS as a user's newer compiler would bring one: the plain build of
# the programs warns and goes on; make test's build stops at it.
check_warnings() {
    local plain="$scratch/warn-plain" tested="$scratch/warn-test" status=0
    CXXFLAGS=-Wpadded make programs BUILD="$plain" JOBS="${JOBS:-6}" >"$scratch/warn-plain.log" 2>&1 || status=$?
    grep -q 'Wpadded' "$scratch/warn-plain.log" || { echo "-Wpadded did not trip in the plain build"; return 1; }
    [ "$status" -eq 0 ] || { echo "a plain build failed on a warning:"; tail -20 "$scratch/warn-plain.log"; return 1; }
    [ -x "$plain/rangedoor" ] || { echo "the plain build made no rangedoor"; return 1; }
    status=0
    CXXFLAGS=-Wpadded make test TEST_BUILD="$tested" JOBS="${JOBS:-6}" >"$scratch/warn-test.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] || ! grep -q 'Werror=padded' "$scratch/warn-test.log"; then
        echo "make test's build did not stop at the warning:"; tail -20 "$scratch/warn-test.log"; return 1
    fi
    echo "warnings: a plain build warns and goes on, make test's build stops: ok"
}

case "${1:-}" in
check)
    scratch="$(mktemp -d)"
    trap cleanup EXIT
    check_make_install
    check_package
    check_warnings
    echo "install checks: 3 passed, 0 failed"
    ;;
*) echo "usage: .ci/install-check.sh check" >&2; exit 2 ;;
esac
