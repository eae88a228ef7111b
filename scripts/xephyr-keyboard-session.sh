#!/usr/bin/env bash
# Runs a command inside a throw-away X session (as scripts/x11-session.sh does) whose server is
# an Xephyr nested in an outer Xvfb. The keys that tests type with `xdotool type`, `key`,
# `keydown` and `keyup` are typed by XTEST on the outer server into Xephyr's window, so they
# reach the session's server as the input of its own keyboard device, as a machine's keyboard
# does, never through the session's XTEST; every other xdotool command goes to the session.
# Everything started here is stopped here.
# Usage: scripts/xephyr-keyboard-session.sh <command> [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ ${PELLORA_INSIDE_OUTER_SERVER:-} != 1 ]]; then
    # shellcheck source=scripts/fresh-xvfb.sh
    source "$here/fresh-xvfb.sh"
    run_under_fresh_xvfb PELLORA_INSIDE_OUTER_SERVER 1400x900x24 "$0" "$@"
fi

outer=$DISPLAY
number=61
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do
    number=$((number + 1))
done
Xephyr ":$number" -screen "${PELLORA_X11_SCREEN:-1280x800x24}" -nolisten tcp -ac >/dev/null 2>&1 &
xephyr_pid=$!
work=$(mktemp -d)
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    kill "$xephyr_pid" 2>/dev/null || true
    wait "$xephyr_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ready=0
for _ in $(seq 300); do
    if xdpyinfo -display ":$number" >/dev/null 2>&1; then
        ready=1
        break
    fi
    sleep 0.1
done
if ((!ready)); then
    echo "xephyr-keyboard-session: Xephyr did not start within 30 s" >&2
    exit 1
fi
# The outer server has no window manager: its keyboard goes to Xephyr's window once focused.
window=$(DISPLAY=$outer xdotool search --sync --name '^Xephyr' | head -n 1)
DISPLAY=$outer xdotool windowfocus --sync "$window"
DISPLAY=$outer xdotool mousemove --window "$window" 10 10

real=$(command -v xdotool)
cat >"$work/xdotool" <<WRAPPER
#!/usr/bin/env bash
case \${1:-} in
type | key | keydown | keyup) DISPLAY=$outer exec "$real" "\$@" ;;
esac
exec "$real" "\$@"
WRAPPER
chmod +x "$work/xdotool"

export PATH=$work:$PATH DISPLAY=:$number PELLORA_INSIDE_X11_SESSION=1
status=0
dbus-run-session -- "$here/x11-session.sh" "$@" || status=$?
exit $status
