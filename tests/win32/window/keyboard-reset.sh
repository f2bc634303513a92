#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lreset.exe used from the keyboard on a real display with a window manager, as a person does:
# its window appears as "Reinit Lyrano", Return (REINIT has the focus) and Return again (OK is
# the warning's default) leave the registry exactly as one reset does, and Alt+F4 ends it with
# exit code 0. (The client area's size is checked by the window tests: the X window here
# carries the frame that Wine draws.)
# Usage: keyboard-reset.sh LRESET_EXE LYRANO_REG_EXE FIXTURE_DIR  (DISPLAY and WINEPREFIX set)
set -euo pipefail
lreset=$1
tool=$2
fixtures=$3
work=$(mktemp -d)
lreset_pid=""
# On a way out before lreset ended by itself: lreset (that is, the timeout that runs it) is
# stopped when it still runs, said to have ended when it has, and a failure to stop it fails
# the test, whose status is otherwise the one it was leaving with.
cleanUp() {
    local status=$?
    if [[ -n $lreset_pid ]]; then
        if ! kill -0 "$lreset_pid" 2>/dev/null; then
            echo "(lreset.exe had already ended)"
        elif ! kill "$lreset_pid"; then
            echo "FAILED: could not stop lreset.exe (pid $lreset_pid)" >&2
            ((status != 0)) || status=1
        fi
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanUp EXIT
source "$(dirname "$0")/wait-for-window.sh"

reg() { timeout 120 wine "$tool" "$@"; }
valueSet() {
    tr -d '\r' | awk '/^\[/ { key = $0; print key; next } /^["@]/ { print key "|" $0 }' | sort
}
# Gives window $1 the keyboard focus, through the window manager, or straight when it does not
# take the request.
activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

printf 'REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Lyrano]\n' | reg import -
reg import "$fixtures/lyrano-before.reg"

timeout 120 wine "$lreset" &
lreset_pid=$!
form=$(waitForWindow "Reinit Lyrano" "$work")

activate "$form" || { echo "FAILED: the form could not be given the focus" >&2; exit 1; }
sleep 1
xdotool key --clearmodifiers Return
box=$(waitForWindow "Lreset  Warning" "$work")
# The second Return goes to whichever window has the focus: the box must be the one.
activate "$box" || { echo "FAILED: the warning box could not be given the focus" >&2; exit 1; }
sleep 0.5
xdotool key --clearmodifiers Return
sleep 2
activate "$form" || { echo "FAILED: the form could not be given the focus again" >&2; exit 1; }
xdotool key --clearmodifiers alt+F4
status=0
wait "$lreset_pid" || status=$?
lreset_pid=""
[[ $status == 0 ]] || { echo "FAILED: lreset.exe ended with exit code $status" >&2; exit 1; }

reg export '\Software\Lyrano' | valueSet >"$work/after"
valueSet <"$fixtures/lyrano-after-reset.reg" >"$work/want"
if ! diff -u "$work/want" "$work/after"; then
    echo "FAILED: the registry after Return, Return differs from one reset" >&2
    exit 1
fi
echo "1 passed, 0 failed"
