#!/usr/bin/env bash
# Builds the standalone application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
cmake --preset release
cmake --build --preset release --target Zandrel_Standalone
exec ./build/release/Zandrel_artefacts/Release/Standalone/Zandrel "$@"
