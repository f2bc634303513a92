#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the software-centre screenshot, docs/screenshot-2x.png: lreset's window at twice the
# usual scale (QT_SCALE_FACTOR=2), as it opens on a fresh hive ("Database found"), under Xvfb and
# openbox, without the frame. Software centres want a picture at least 620 px wide; the window
# at its own scale is 364. The picture is committed and the AppStream entry points at its place
# on the web site; run this again only when the window changes.
#   scripts/make-screenshot.sh [BUILD_DIR]   (default build, as scripts/run.sh builds it)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stop-process.sh
source scripts/install-missing.sh
source scripts/virtual-display.sh
./scripts/deps.sh
install_missing xvfb xauth x11-utils xdotool openbox imagemagick
build=$(realpath -m -- "${1:-build}")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target lreset

fail() {
    echo "make-screenshot: $*" >&2
    exit 1
}
root=$(mktemp -d)
xvfb=
window_manager=
pid=
cleanup() {
    local status=$? stopped=0
    stop "$pid" lreset || stopped=1
    stop "$window_manager" openbox || stopped=1
    stop "$xvfb" Xvfb || stopped=1
    rm -rf "$root"
    ((status != 0 || stopped == 0)) || status=1
    exit "$status"
}
trap cleanup EXIT
# A hive of its own, so that the picture never shows the user's settings.
export XDG_CONFIG_HOME=$root/config XDG_RUNTIME_DIR=$root/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

start_virtual_display "$root" 1280x1024x24

QT_SCALE_FACTOR=2 "$build/src/qt/lreset" &
pid=$!
wait_for 100 xdotool search --onlyvisible --name '^Reinit Lyrano$' || fail "no window appeared"
windows=$(xdotool search --onlyvisible --name '^Reinit Lyrano$') || fail "the window went away"
window=${windows%%$'\n'*}
# The start-up check writes its lines into the log just after the window shows.
sleep 2
shot=docs/screenshot-2x.png
import -window "$window" -strip -define png:exclude-chunks=date,time "$shot"
width=$(identify -format '%w' "$shot") || fail "identify could not read $shot"
((width >= 620)) || fail "$shot is $width px wide; software centres want 620 at least"
# The AppStream entry gives the picture's size; a new size must be written there too.
size=$(identify -format 'width="%w" height="%h"' "$shot") || fail "identify could not read $shot"
metainfo=resources/org.lreset.lreset.metainfo.xml
grep -q -F "$size" "$metainfo" || fail "$metainfo does not give the new size: $size"
echo "$shot: $size"
