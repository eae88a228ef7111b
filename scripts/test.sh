#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit tests, then the X11 tests on a private Xvfb
# with a window manager and a tray host that this script starts and stops, and the typing
# hold's through a nested Xephyr's keyboard.
# Usage: scripts/test.sh [build-folder]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
# The real desktop programs the end-to-end tests type into; the application needs none of them.
"$root/scripts/install-packages.sh" --no-recommends "$root/scripts/test-packages.txt"
"$root/scripts/setup.sh" "$build"

# Tests never touch the real user's settings or history.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_CACHE_HOME=$sandbox/cache
export XDG_RUNTIME_DIR=$sandbox/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

jobs=$(nproc)
status=0
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --label-exclude x11) || status=1
(cd "$build" && "$root/scripts/x11-session.sh" \
    ctest --output-on-failure --parallel 1 --label-regex x11) || status=1
# The typing hold's tests again where a keyboard of the machine's types (keys that come while
# the server is grabbed), which only a nested Xephyr's keyboard gives.
(cd "$build" && "$root/scripts/xephyr-keyboard-session.sh" \
    ctest --output-on-failure --parallel 1 --label-regex x11 -R '^X11TypingHoldTest\.') || status=1
exit $status
