#!/usr/bin/env bash
# Measures the real application under a private X session and prints one "name value unit"
# line per figure (medians and 95th percentiles of repeated runs, and ratios marked "x").
# Usage: bench/app/run.sh [launch|copy|memory|picker|firstopen|start|durable|quit|desktop]...
# (all but desktop by default). The desktop group measures the picker after a sentence typed
# into Chromium, with the accessibility bus and keyword expansion each on and off; it needs the
# Debian package chromium, which the project's package list does not install
# (`apt-get install chromium`), beside at-spi2-core's bus launcher, which it does.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${PELLORA_BUILD:-$root/build}
"$root/scripts/setup.sh" "$build" >&2
cmake --build "$build" --target bench_app_figures >&2
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_CACHE_HOME=$sandbox/cache
"$root/scripts/x11-session.sh" "$build/bench/app/bench_app_figures" "$@"
