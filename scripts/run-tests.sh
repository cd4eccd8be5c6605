#!/usr/bin/env bash
# Builds and runs every test: unit tests and the end-to-end run of the standalone (release),
# the unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer, the thread
# hand-over stress tests under ThreadSanitizer, and the fuzzers for a fixed time.
# Which tests each run selects, and the sanitizer options, are the test presets in
# CMakePresets.json.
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
ctest --preset release -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan -DZANDREL_WERROR=$werror
cmake --build --preset asan --target ZandrelTests
ctest --preset asan -j"$jobs"

echo "== ThreadSanitizer (hand-over stress tests)"
cmake --preset tsan -DZANDREL_WERROR=$werror
cmake --build --preset tsan --target ZandrelTests
ctest --preset tsan -j"$jobs"

echo "== fuzzers"
./scripts/run-fuzzers.sh "${FUZZ_SECONDS:-30}"

echo "== all tests passed"
