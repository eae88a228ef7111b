#!/usr/bin/env bash
# Installs the Debian packages of the given lists (one a line, # for comments) that are not
# installed yet; with --no-recommends, without the packages they only recommend.
# Usage: scripts/install-packages.sh [--no-recommends] list...
set -euo pipefail
options=()
if [[ ${1:-} == --no-recommends ]]; then
    options+=(--no-install-recommends)
    shift
fi
wanted=()
for list in "$@"; do
    mapfile -t -O "${#wanted[@]}" wanted < <(grep -v '^\s*\(#\|$\)' "$list")
done
missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing ${#missing[@]} packages: ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" \
        "${missing[@]}" >/dev/null
fi
