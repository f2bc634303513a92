#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lreset as a screen reader meets it: on a virtual X display with its own session bus and
# accessibility bus, the real program's AT-SPI tree must announce the window as a window (frame)
# with its caption, name the log and the logo, and name each button by its caption.
# Usage: accessible-tree.sh LRESET  (run under xvfb-run and dbus-run-session)
set -euo pipefail
lreset=$1
here=$(dirname "$0")
work=$(mktemp -d)
lreset_pid=""
cleanUp() {
    [[ -z $lreset_pid ]] || kill "$lreset_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanUp EXIT

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config
"$lreset" 2>"$work/lreset.err" &
lreset_pid=$!
/usr/bin/python3 "$here/atspi-tree.py" lreset >"$work/tree" 2>"$work/tree.err" ||
    { echo "FAILED: $(cat "$work/tree.err")" >&2; exit 1; }
cat "$work/tree"
failed=0
for wanted in "  frame | Reinit Lyrano" "      image | lreset logo" "      text | Message log" \
    "      push button | REINIT" "      push button | About" "      push button | EXIT"; do
    grep -qxF -- "$wanted" "$work/tree" || { echo "FAILED: no \"$wanted\" in the tree" >&2; failed=1; }
done
((failed == 0)) && echo "the window, the log, the logo and the buttons are named"
exit "$failed"
