#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lreset.exe from the keyboard when its presence check fails, as a person meets it: with
# \Software\Lyrano\Lyro granting read rights only, the check says "Database not found" and turns
# off REINIT, which had the focus. The keyboard still works at once, with no click: a stray
# Return ends nothing; then Tab (on from REINIT's place) or Shift+Tab three times (back over
# About and the log) reaches EXIT, and Space presses it: lreset.exe ends with exit code 0.
# The keys go to the window that the window manager activated when the form appeared; nothing
# activates the form again, which would hand a lost focus back.
# Usage: keyboard-without-database.sh LRESET_EXE LYRANO_REG_EXE  (DISPLAY and WINEPREFIX set)
set -euo pipefail
lreset=$1
tool=$2
work=$(mktemp -d)
lreset_pid=""
restricted=""
source "$(dirname "$0")/wait-for-window.sh"
source "$(dirname "$0")/../../../scripts/stop-process.sh"

reg() { timeout 120 wine "$tool" "$@"; }
lyro='\Software\Lyrano\Lyro'

# On any way out: lreset (that is, the timeout that runs it) is stopped when it still runs, and
# a restricted key is given its rights back, which the next tests need to remove it. Failing
# either fails the test, whose status is otherwise the one it was leaving with.
cleanUp() {
    local status=$?
    if [[ -n $lreset_pid ]]; then
        stop "$lreset_pid" lreset.exe || status=1
    fi
    if [[ -n $restricted ]]; then
        reg grant "$lyro" || { echo "FAILED: $lyro could not be given its rights back" >&2; status=1; }
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanUp EXIT

fail() {
    echo "FAILED ($1): $2" >&2
    exit 1
}

# Waits up to 20 s for the window manager to make window $1 the active one.
waitForActivation() {
    for _ in $(seq 100); do
        [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]] && return 0
        sleep 0.2
    done
    return 1
}

# Each case: its name, then the keys that should reach EXIT from REINIT's place.
cases=(
    "Tab|Tab"
    "Shift+Tab|shift+Tab shift+Tab shift+Tab"
)
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    read -r -a keys <<<"${entry#*|}"

    printf 'REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Lyrano]\n\n[HKEY_CURRENT_USER%s]\n' \
        "$lyro" | reg import -
    reg restrict "$lyro"
    restricted=yes
    if said=$(reg check); then
        fail "$name" "the presence check passed on a restricted $lyro: $said"
    fi
    [[ $said == "Database not found"* ]] || fail "$name" "the presence check said: $said"

    timeout 120 wine "$lreset" &
    lreset_pid=$!
    form=$(waitForWindow "Reinit Lyrano" "$work")
    waitForActivation "$form" || fail "$name" "the window manager did not activate the form"
    # Time for the first paint, whose presence check turns REINIT off.
    sleep 1
    xdotool key --clearmodifiers Return
    sleep 1
    running "$lreset_pid" || fail "$name" "a stray Return ended lreset.exe"
    xdotool key --clearmodifiers "${keys[@]}" space
    for _ in $(seq 100); do
        running "$lreset_pid" || break
        sleep 0.2
    done
    running "$lreset_pid" && fail "$name" "${keys[*]} then space did not press EXIT: lreset.exe still runs"
    status=0
    wait "$lreset_pid" || status=$?
    lreset_pid=""
    ((status == 0)) || fail "$name" "lreset.exe ended with exit code $status"

    reg grant "$lyro"
    restricted=""
    printf 'REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Lyrano]\n' | reg import -
done
echo "${#cases[@]} passed, 0 failed"
