#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The gauge example from the real keyboard, on the display and with the window manager the
# caller provides: its dialog appears, End on the trackbar (which has the focus) moves it to
# 100, and the gauge's knob must follow on screen; the example checks that itself and ends
# with 0, or 1 when the knob stayed or no key came within 30 s.
# Usage: check-gauge-example.sh GAUGE_SAMPLE_EXE  (DISPLAY and WINEPREFIX set)
set -euo pipefail
sample=$1
work=$(mktemp -d)
sample_pid=""
cleanUp() {
    local status=$?
    if [[ -n $sample_pid ]] && kill -0 "$sample_pid" 2>/dev/null; then
        kill "$sample_pid" || { echo "FAILED: could not stop the example" >&2; status=1; }
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanUp EXIT
source "$(dirname "$0")/../../tests/win32/window/wait-for-window.sh"

timeout 120 wine "$sample" --check &
sample_pid=$!
dialog=$(waitForWindow "Exemple de jauge" "$work")
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
sleep 1
xdotool key --clearmodifiers End
status=0
wait "$sample_pid" || status=$?
sample_pid=""
if [[ $status != 0 ]]; then
    echo "FAILED: the gauge did not follow the trackbar moved by End (exit $status)" >&2
    exit 1
fi
echo "the gauge followed the trackbar"
