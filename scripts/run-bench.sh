#!/usr/bin/env bash
# Builds and runs the benchmarks (release build).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
cmake --preset release
cmake --build --preset release --target ZandrelBench
exec ./build/release/bench/ZandrelBench "$@"
