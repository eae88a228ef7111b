#!/usr/bin/env bash
# Measures the real application under a private X session and prints one "name value unit"
# line per figure (medians and 95th percentiles of repeated runs).
# Usage: bench/app/run.sh [launch|copy|memory|picker|start|durable|quit]...   (all by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${PELLORA_BUILD:-$root/build}
"$root/scripts/setup.sh" "$build" >&2
cmake --build "$build" --target bench_app_figures >&2
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data XDG_CACHE_HOME=$sandbox/cache
"$root/scripts/x11-session.sh" "$build/bench/app/bench_app_figures" "$@"
