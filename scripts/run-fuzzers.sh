#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# each one for a fixed time, starting from its seed corpus in tests/fuzz/corpus/<name>/.
# Usage: scripts/run-fuzzers.sh [seconds per fuzzer, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

cmake --preset fuzz
cmake --build --preset fuzz

artifacts="$PWD/build/fuzz/fuzz-artifacts"
mkdir -p "$artifacts"
status=0

for fuzzer in build/fuzz/tests/fuzz/*Fuzzer; do
    [ -x "$fuzzer" ] || continue
    name="$(basename "$fuzzer")"
    seeds="tests/fuzz/corpus/$name"
    # New inputs go to a scratch corpus, so the committed seeds stay as they are.
    work="$(mktemp -d)"
    echo "== $name for ${seconds}s"
    if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" "$work" ${seeds:+$( [ -d "$seeds" ] && echo "$seeds" )}; then
        echo "!! $name failed; reproducer in $artifacts"
        status=1
    fi
    rm -rf "$work"
done

exit $status
