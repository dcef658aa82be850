#!/bin/sh
# The long reliability runs on the real door: 50 hang-ups, 100 kills during
# saves, 10 runs of every signal and kind of game, and floods of 20 s at every
# wait; the test command runs a handful of each. Prints the counts and
# outcomes. Usage: tests/reliability/long.sh [build folder], after the build
# folder's e2e_tests is built (default build). CLAYV_SEED=n repeats a run.
set -eu
build=${1:-build}
tests="$build/tests/e2e_tests"
if [ ! -x "$tests" ]; then
    echo "no $tests: build the e2e_tests target first" >&2
    exit 1
fi
export CLAYV_HANGUPS=${CLAYV_HANGUPS:-50}
export CLAYV_KILLS=${CLAYV_KILLS:-100}
export CLAYV_SIGNALS=${CLAYV_SIGNALS:-10}
export CLAYV_FLOOD_MS=${CLAYV_FLOOD_MS:-20000}
start=$(date +%s)
status=0
for suite in ReliabilityHangUp ReliabilitySave.Killed ReliabilitySignals ReliabilityHostile; do
    begun=$(date +%s)
    if ! "$tests" --gtest_filter="$suite*" --gtest_brief=1; then
        status=1
    fi
    echo "[$suite] $(( $(date +%s) - begun )) s"
done
echo "[long runs] $(( $(date +%s) - start )) s in all"
exit $status
