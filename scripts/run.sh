#!/usr/bin/env bash
# Sets up, builds the application alone (not the tests) and starts it. Arguments after the
# build folder go to the application.
# Usage: scripts/run.sh [build-folder] [application arguments...]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
"$root/scripts/setup.sh" "$build" pellora
exec "$build/src/app/pellora" "$@"
