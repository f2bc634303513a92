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
cleanUp() {
    [[ -z $lreset_pid ]] || kill "$lreset_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanUp EXIT

reg() { timeout 120 wine "$tool" "$@"; }
valueSet() {
    tr -d '\r' | awk '/^\[/ { key = $0; print key; next } /^["@]/ { print key "|" $0 }' | sort
}
# Waits up to 60 s for a window named $1 and prints its X id.
waitForWindow() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    echo "FAILED: no window \"$1\" appeared" >&2
    return 1
}

printf 'REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Lyrano]\n' | reg import -
reg import "$fixtures/lyrano-before.reg"

timeout 120 wine "$lreset" &
lreset_pid=$!
form=$(waitForWindow "Reinit Lyrano")

xdotool windowactivate --sync "$form" 2>/dev/null || xdotool windowfocus --sync "$form"
sleep 1
xdotool key --clearmodifiers Return
box=$(waitForWindow "Lreset  Warning")
xdotool windowactivate --sync "$box" 2>/dev/null || true
sleep 0.5
xdotool key --clearmodifiers Return
sleep 2
xdotool windowactivate --sync "$form" 2>/dev/null || xdotool windowfocus --sync "$form"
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
