#!/usr/bin/env bash
# Builds and runs every test: unit tests and the end-to-end run of the standalone (release),
# the unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer, the thread
# hand-over stress tests under ThreadSanitizer, and the fuzzers for a fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

echo "== release build and tests"
cmake --preset release -DZANDREL_WERROR=$werror
cmake --build --preset release
ctest --test-dir build/release -j"$jobs" --output-on-failure

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan -DZANDREL_WERROR=$werror
cmake --build --preset asan --target ZandrelTests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan -j"$jobs" --output-on-failure -E EndToEnd

echo "== ThreadSanitizer (hand-over stress tests)"
cmake --preset tsan -DZANDREL_WERROR=$werror
cmake --build --preset tsan --target ZandrelTests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    ctest --test-dir build/tsan -j"$jobs" --output-on-failure -R Stress

echo "== fuzzers"
./scripts/run-fuzzers.sh "${FUZZ_SECONDS:-30}"

echo "== all tests passed"
