#!/usr/bin/env bash
# Runs a command inside a throw-away X session: Xvfb, a session D-Bus, openbox (an EWMH
# window manager) and trayer (a system-tray host). Everything started here is stopped here.
# Usage: scripts/x11-session.sh <command> [arguments...]
# PELLORA_X11_SCREEN sets the screen (default 1280x800x24: a 2560x1600x24 screen at
# QT_SCALE_FACTOR=2 is a desktop of the same size at twice the scale).
set -euo pipefail
if [[ ${PELLORA_INSIDE_X11_SESSION:-} != 1 ]]; then
    # shellcheck source=scripts/fresh-xvfb.sh
    source "$(dirname "$0")/fresh-xvfb.sh"
    run_under_fresh_xvfb PELLORA_INSIDE_X11_SESSION "${PELLORA_X11_SCREEN:-1280x800x24}" \
        dbus-run-session -- "$0" "$@"
fi

openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
# trayer now and then crashes when a tray icon's window goes away under it: it is started
# again, as a desktop starts its panel again, so that one crash fails one test, not the rest.
(
    while :; do
        trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 || true
        sleep 0.2
    done
) &
trayer_loop=$!
cleanup() {
    local trayer_pids
    trayer_pids=$(pgrep -P "$trayer_loop" || true)
    kill "$trayer_loop" 2>/dev/null || true
    # shellcheck disable=SC2086
    kill $trayer_pids "$openbox_pid" 2>/dev/null || true
    wait "$trayer_loop" 2>/dev/null || true
    wait "$openbox_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The window manager is ready once it has announced itself on the root window. A loaded
# machine can take a while; carrying on without it would only make every window test fail.
ready=0
for _ in $(seq 300); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        ready=1
        break
    fi
    sleep 0.1
done
if ((!ready)); then
    echo "x11-session: openbox did not start within 30 s" >&2
    exit 1
fi
# The tray host is ready once its panel window exists; tests of the tray icon need it.
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")' && break
    sleep 0.1
done
export QT_QPA_PLATFORM=xcb
"$@"
