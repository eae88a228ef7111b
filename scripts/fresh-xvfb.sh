# shellcheck shell=bash
# Sourced by the session scripts. Runs the command once under a fresh Xvfb, with a private
# runtime folder removed at the end, and exits with its status; the command sees the variable
# named by the marker set to 1, so that a script that runs itself there goes on past this.
# Usage: run_under_fresh_xvfb <marker variable> <screen> <command> [arguments...]
run_under_fresh_xvfb() {
    local marker=$1 screen=$2 runtime status=0
    shift 2
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    # shellcheck disable=SC2064 # the folder is known now
    trap "rm -rf '$runtime'" EXIT
    export XDG_RUNTIME_DIR=$runtime "$marker"=1
    xvfb-run -a -s "-screen 0 $screen -nolisten tcp" "$@" || status=$?
    exit $status
}
