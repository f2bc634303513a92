#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the Debian packages, checked as a distribution and a desktop would check them.
#   scripts/ci-package.sh BUILD_DIR
# Builds BUILD_DIR for /usr with Debian's hardening flags, makes lreset_<version>_amd64.deb and
# lreset-designer-plugin_<version>_amd64.deb with cpack, and checks that lintian finds no
# error, that the desktop entry, the AppStream entry and the manuals have nothing to warn of,
# and that dpkg would install them. Then it unpacks lreset's package into a throwaway root and
# runs lreset from there under Xvfb and openbox, on a hive whose Lyro is restricted: the window
# appears with its frame centred on the screen within 2 px and does not move once shown, a
# Return and a Space right after start-up do not end lreset, and closing the window ends it
# with 0. Without a display lreset ends with 0 and one line on standard error.
# BUILD_DIR/packages keeps the packages, lintian's report and a screenshot.
set -euo pipefail
build=${1:?usage: scripts/ci-package.sh BUILD_DIR}
cd "$(dirname "$0")/.."
source scripts/stop-process.sh
./scripts/deps.sh
./scripts/deps-package.sh
build=$(realpath -m "$build")

# Debian's hardening flags, given as cache values so that they hold in a build folder that
# already exists too.
export DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DLRESET_BUILD_BENCH=OFF -DLRESET_WERROR=ON \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j"$(nproc)"

out=$build/packages
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$out/lreset_${version}_amd64.deb
plugin=$out/lreset-designer-plugin_${version}_amd64.deb
ls -l "$deb" "$plugin"
dpkg-deb --info "$deb"

echo "== lintian =="
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" "$plugin" \
    >"$out/lintian.txt" 2>&1 || { cat "$out/lintian.txt"; exit 1; }
cat "$out/lintian.txt"
echo "lintian: no errors"

echo "== dpkg would install both packages here =="
dpkg --no-act --install "$deb" "$plugin"

root=$(mktemp -d)
xvfb=
window_manager=
pid=
# Clean-up on every way out. It keeps the status the script was leaving with, and fails a run
# that was passing when a process it started cannot be stopped.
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
dpkg-deb -x "$deb" "$root"

echo "== desktop entry, AppStream entry, manuals =="
fail() {
    echo "ci-package: $*" >&2
    exit 1
}
for entry in "$root"/usr/share/applications/*.desktop; do
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [[ -z $report ]] || fail "desktop-file-validate warns: $report"
    echo "desktop-file-validate $(basename "$entry"): clean"
done
appstreamcli validate --no-net --strict "$root"/usr/share/metainfo/*.metainfo.xml
for page in "$root"/usr/share/man/man1/*.1.gz; do
    report=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || fail "man $page failed"
    [[ -z $report ]] || fail "man warns on $(basename "$page"): $report"
    echo "man -l $(basename "$page"): clean"
done

echo "== lreset from the unpacked package, under Xvfb and openbox =="
lreset=$root/usr/bin/lreset
export XDG_CONFIG_HOME=$root/config XDG_RUNTIME_DIR=$root/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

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

no_display_err=$root/no-display.err
status=0
env -u DISPLAY "$lreset" 2>"$no_display_err" || status=$?
((status == 0)) || fail "without a display lreset ended with $status"
said_lines=$(wc -l <"$no_display_err")
((said_lines == 1)) || fail "without a display lreset said: $(cat "$no_display_err")"
echo "without a display: exit 0, $(cat "$no_display_err")"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" 2>/dev/null &
xvfb=$!
wait_for 100 test -s "$root/display" || fail "Xvfb did not start"
# Assigned before it is exported: export would hide cat's status.
DISPLAY=:$(cat "$root/display")
export DISPLAY
openbox >/dev/null 2>&1 &
window_manager=$!
# Each probe reads a command's whole output before matching it, so that the match never cuts
# the command short, and a command that fails is a failed probe.
window_manager_ready() {
    local said
    said=$(xprop -root _NET_SUPPORTING_WM_CHECK) && [[ $said == *"window id"* ]]
}
wait_for 100 window_manager_ready || fail "openbox did not start"

"$root/usr/bin/lyrano-reg" check
"$root/usr/bin/lyrano-reg" restrict '\Software\Lyrano\Lyro'

"$lreset" &
pid=$!
wait_for 100 xdotool search --onlyvisible --name '^Reinit Lyrano$' || fail "no window appeared"
windows=$(xdotool search --onlyvisible --name '^Reinit Lyrano$') || fail "the window went away"
window=${windows%%$'\n'*}
has_focus() {
    local active
    active=$(xdotool getactivewindow) && [[ $active == "$window" ]]
}
# xwininfo's output is kept whole first: a failing xwininfo fails the script here, instead of
# reaching awk as no output and coming out as a wrong position.
client_origin() {
    local info
    info=$(xwininfo -id "$window") || return
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        END {print x, y}' <<<"$info"
}
first_seen=$(client_origin) || fail "xwininfo could not read the window's position"
wait_for 100 has_focus || fail "the window never got the focus"

# A Return and a Space right after start-up, as a user's stray keys would come.
xdotool key --clearmodifiers Return space
sleep 1
running "$pid" || fail "a Return or Space right after start-up ended lreset"
echo "Return and Space right after start-up: lreset still runs"

# Every figure below comes from output captured first, so that a failing xprop or xwininfo
# ends the script instead of reading as a position.
origin=$(client_origin) || fail "xwininfo could not read the window's position again"
read -r x y <<<"$origin"
[[ "$x $y" == "$first_seen" ]] || fail "the window moved after it was shown: $first_seen, then $x $y"
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS) || fail "xprop could not read the frame's extents"
frame=${extents#*= }
read -r left right top bottom <<<"${frame//,/}"
# size XWININFO_ARGS...: the width and height xwininfo gives for that window.
size() {
    local info
    info=$(xwininfo "$@") || return
    awk '/^  Width/ {w = $2} /^  Height/ {h = $2} END {print w, h}' <<<"$info"
}
dimensions=$(size -id "$window") || fail "xwininfo could not read the window's size"
read -r width height <<<"$dimensions"
dimensions=$(size -root) || fail "xwininfo could not read the screen's size"
read -r screen_width screen_height <<<"$dimensions"
for figure in x y left right top bottom width height screen_width screen_height; do
    [[ ${!figure} =~ ^-?[0-9]+$ ]] || fail "no figure for $figure (frame extents: $extents)"
done
# Twice the offset of the frame's centre from the screen's, to stay in whole pixels.
dx=$((2 * (x - left) + left + width + right - screen_width))
dy=$((2 * (y - top) + top + height + bottom - screen_height))
echo "frame $((x - left)),$((y - top)) $((left + width + right))x$((top + height + bottom))" \
    "on ${screen_width}x${screen_height}: centre off by $((dx / 2)),$((dy / 2)) px"
((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4)) || fail "the window's frame is not centred"

import -window root "$out/lreset-under-openbox.png"
xdotool key --clearmodifiers alt+F4
wait_for 100 eval '! running "$pid"' || fail "closing the window did not end lreset"
status=0
wait "$pid" || status=$?
((status == 0)) || fail "lreset ended with $status after its window was closed"
echo "closed: lreset ended with 0"
