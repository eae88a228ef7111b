#!/usr/bin/env bash
# Sets up, builds and starts Pellora.
# Usage: scripts/run.sh [build-folder]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/setup.sh" "$build"
if [[ -x $build/src/app/pellora ]]; then
    exec "$build/src/app/pellora"
fi
echo "Pellora's libraries are built; the application itself is not part of this build yet."
