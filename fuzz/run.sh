#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs them.
#
#   fuzz/run.sh smoke           each target over its committed corpus, then 5 s
#                               more, one after another; fails on any finding
#   fuzz/run.sh long [seconds]  each target for the given time (default 600),
#                               at most 6 at once; the figures go to
#                               fuzz/results.txt
#
# The committed corpora in fuzz/corpus/<target> are only read; what the
# fuzzer adds goes to build-fuzz/fuzz-work/<target>, and a finding to
# build-fuzz/fuzz-work/<target>/findings/.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build-fuzz"
work="$build/fuzz-work"
targets=(fuzz_number_from_text fuzz_control_file fuzz_dorinfo fuzz_pcboard12 fuzz_pcboard14
         fuzz_chain fuzz_callinfo fuzz_infobbs fuzz_door32 fuzz_doorsys fuzz_rankings fuzz_fame fuzz_caller_input fuzz_key_decode
         fuzz_ansi fuzz_music fuzz_watch_protocol fuzz_watch_screen fuzz_telnet fuzz_outside_text
         fuzz_league_packet)
parallel=6

usage() {
    echo "usage: fuzz/run.sh smoke | long [seconds]" >&2
    exit 2
}

# True when the compiler links a libFuzzer target (clang and its runtime).
have_fuzzer() {
    local probe
    probe="$(mktemp -d)"
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
        >"$probe/probe.cc"
    local status=0
    "${CXX:-clang++}" -fsanitize=fuzzer "$probe/probe.cc" -o "$probe/probe" >/dev/null 2>&1 || status=1
    rm -rf "$probe"
    return "$status"
}

build() {
    CC="${CC:-clang}" CXX="${CXX:-clang++}" cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLAYV_FUZZ=ON -DCLAYV_TESTS=OFF -DCLAYV_WERROR=ON >/dev/null
    local jobs
    jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
    [ "$jobs" -le 8 ] || jobs=8
    cmake --build "$build" -j "$jobs" --target fuzz_targets
}

# run TARGET SECONDS: fuzzes one target, its log in $work/TARGET.log.
run() {
    local target="$1" seconds="$2"
    local dir="$work/$target"
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/findings"
    local start=$SECONDS status=0
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$dir/findings/" \
        "$dir/corpus" "$here/corpus/$target" >"$work/$target.log" 2>&1 || status=$?
    echo $((SECONDS - start)) >"$dir/seconds"
    echo "$status" >"$dir/status"
    return "$status"
}

# The figures of one finished run: target, seconds, execs, cov, findings.
figures() {
    local target="$1" dir="$work/$1" log="$work/$1.log"
    local execs cov findings
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //')
    findings=$(find "$dir/findings" -type f | wc -l)
    if [ "$(cat "$dir/status")" != 0 ] && [ "$findings" = 0 ]; then findings="failed"; fi
    printf '%-24s %8s %12s %6s %9s\n' "$target" "$(cat "$dir/seconds")" "${execs:-?}" "${cov:-?}" "$findings"
}

smoke() {
    if ! have_fuzzer; then
        echo "fuzz: skipped: ${CXX:-clang++} cannot link a libFuzzer target (install clang and libclang-rt-14-dev)"
        return 0
    fi
    build
    mkdir -p "$work"
    local failed=()
    for target in "${targets[@]}"; do
        if run "$target" 5; then
            echo "fuzz smoke: $target ok"
        else
            echo "fuzz smoke: $target FAILED (see $work/$target.log)"
            grep -E 'invariant broken|ERROR|SUMMARY' "$work/$target.log" | head -n 5 || true
            failed+=("$target")
        fi
    done
    local passed=$((${#targets[@]} - ${#failed[@]}))
    if [ ${#failed[@]} -gt 0 ]; then
        echo "fuzz smoke: findings in ${failed[*]}"
        echo "fuzz: $passed passed, ${#failed[@]} failed"
        exit 1
    fi
    echo "fuzz: $passed passed, 0 failed"
}

long() {
    local seconds="$1"
    build
    mkdir -p "$work"
    local running=0
    for target in "${targets[@]}"; do
        if [ "$running" -ge "$parallel" ]; then
            wait -n || true
            running=$((running - 1))
        fi
        echo "fuzz long: $target for $seconds s"
        run "$target" "$seconds" &
        running=$((running + 1))
    done
    wait || true
    {
        printf '%-24s %8s %12s %6s %9s\n' target seconds execs cov findings
        for target in "${targets[@]}"; do figures "$target"; done
    } >"$here/results.txt"
    cat "$here/results.txt"
    for target in "${targets[@]}"; do
        for finding in "$work/$target/findings"/*; do
            [ -e "$finding" ] && echo "finding: $finding"
        done
    done
    return 0
}

case "${1:-}" in
smoke) [ $# -eq 1 ] || usage; smoke ;;
long)
    [ $# -le 2 ] || usage
    seconds="${2:-600}"
    [[ "$seconds" =~ ^[0-9]+$ ]] || usage
    long "$seconds"
    ;;
*) usage ;;
esac
