#!/usr/bin/env bash
# Installs the Debian packages Pellora needs (only those missing) and builds the given targets
# (default: everything, tests and benchmarks included).
# Usage: scripts/setup.sh [build-folder [target...]]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
targets=("$@")

"$root/scripts/install-packages.sh" "$root/scripts/packages.txt"

# A compiler cache makes every build after the first one take moments instead of minutes.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
