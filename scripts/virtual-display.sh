# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that show lreset's window without a screen: a virtual display (Xvfb)
# with a window manager (openbox) on it. The caller defines fail (which ends the script) and
# stops $xvfb and $window_manager on its way out.

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tenths=$1 i
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Each probe reads a command's whole output before matching it, so that the match never cuts
# the command short, and a command that fails is a failed probe.
window_manager_ready() {
    local said
    said=$(xprop -root _NET_SUPPORTING_WM_CHECK) && [[ $said == *"window id"* ]]
}

# Starts Xvfb with a screen of $2 (WIDTHxHEIGHTxDEPTH), telling its number through a file in the
# folder $1, then openbox on it; sets xvfb and window_manager to their process ids and exports
# DISPLAY.
start_virtual_display() {
    local folder=$1 screen=$2
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$folder/display" 2>/dev/null &
    # shellcheck disable=SC2034 # the caller's, to stop
    xvfb=$!
    wait_for 100 test -s "$folder/display" || fail "Xvfb did not start"
    # Assigned before it is exported: export would hide cat's status.
    DISPLAY=:$(cat "$folder/display")
    export DISPLAY
    openbox >/dev/null 2>&1 &
    # shellcheck disable=SC2034 # the caller's, to stop
    window_manager=$!
    wait_for 100 window_manager_ready || fail "openbox did not start"
}
