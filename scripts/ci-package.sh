#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI: the Debian packages, built as Debian builds them and checked as a distribution and a
# desktop would check them.
#   scripts/ci-package.sh BUILD_DIR
# Copies the tracked sources to BUILD_DIR/packages/lreset and runs dpkg-buildpackage there, which
# leaves the source package and lreset, lyrano-reg, lreset-designer-plugin and
# liblreset-gauge-dev (with their -dbgsym) in BUILD_DIR/packages. Then: lintian --pedantic finds
# no error, warning or pedantic tag in any of them; lyrano-reg's dependencies, followed to the
# end, hold no Qt; the packages install with apt-get (as root: CI runs as root) and are purged
# on every way out; the installed desktop entry, AppStream entry and manuals have nothing to warn
# of; a program built outside the tree against liblreset-gauge-dev (with CMake, and with qmake
# through pkg-config), from a Qt Designer form with a gauge on it, gets the form's values and
# paints, offscreen and on X11. Then the installed lreset runs under Xvfb
# and openbox, on a hive whose Lyro is restricted: the window appears with its frame centred on
# the screen within 2 px and does not move once shown, a Return and a Space right after start-up
# do not end lreset, and closing the window ends it with 0. Without a display lreset ends with 0
# and one line on standard error.
# BUILD_DIR/packages keeps the packages, lintian's report and a screenshot.
set -euo pipefail
build=${1:?usage: scripts/ci-package.sh BUILD_DIR}
cd "$(dirname "$0")/.."
source scripts/stop-process.sh
source scripts/virtual-display.sh
source scripts/install-missing.sh
./scripts/deps.sh
./scripts/deps-package.sh
build=$(realpath -m "$build")
out=$build/packages
packages=(lyrano-reg lreset lreset-designer-plugin liblreset-gauge-dev)
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

fail() {
    echo "ci-package: $*" >&2
    exit 1
}

echo "== dpkg-buildpackage on a copy of the tracked sources =="
# dpkg-buildpackage writes beside the source folder, and the tree may hold build folders and
# files that are not the project's: the copy is the tracked files (and new ones not ignored).
rm -rf "$out"
mkdir -p "$out/lreset"
git ls-files -z -co --exclude-standard >"$build/sources.list"
tar --null -T "$build/sources.list" -cf - | tar -xf - -C "$out/lreset"
version=$(cd "$out/lreset" && dpkg-parsechangelog -S Version)
(cd "$out/lreset" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc) \
    >"$out/build.log" 2>&1 || { tail -n 60 "$out/build.log"; fail "dpkg-buildpackage failed"; }
debs=()
for package in "${packages[@]}"; do
    debs+=("$out/${package}_${version}_amd64.deb")
done
ls -l "${debs[@]}" "$out/lreset_${version}.dsc"
for deb in "${debs[@]}"; do
    dpkg-deb --info "$deb"
done

echo "== lintian --pedantic on the source and every binary package =="
# Info tags are shown and let through; README's section Install names the ones there are.
status=0
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning,pedantic \
    "$out/lreset_${version}_amd64.changes" >"$out/lintian.txt" 2>&1 || status=$?
cat "$out/lintian.txt"
((status == 0)) || fail "lintian found errors, warnings or pedantic tags (status $status)"
echo "lintian: no error, warning or pedantic tag"

echo "== lyrano-reg alone pulls no Qt =="
tool=$out/lyrano-reg_${version}_amd64.deb
depends=$(dpkg-deb -f "$tool" Depends) || fail "dpkg-deb could not read lyrano-reg's Depends"
echo "lyrano-reg Depends: $depends"
# The package names of Depends, alternatives included, versions dropped.
names=$(sed -e 's/([^)]*)//g' -e 's/[,|]/\n/g' <<<"$depends" | tr -d ' ' | sed '/^$/d')
# Everything they depend on in turn, to the end: a machine that has Qt already (this one does,
# to build) would hide a Qt dependency from apt-get's list of what it would install.
# shellcheck disable=SC2086
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $names) || fail "apt-cache depends failed"
status=0
qt=$(grep -E '^(lib)?qt6' <<<"$closure") || status=$?
((status != 0)) || fail "lyrano-reg depends, directly or not, on Qt: $(tr '\n' ' ' <<<"$qt")"
((status == 1)) || fail "grep failed on lyrano-reg's dependencies"
echo "lyrano-reg's dependencies, followed to the end, hold no Qt package"
simulated=$("${sudo_cmd[@]}" apt-get install --simulate "$tool") ||
    fail "apt-get could not plan lyrano-reg's install: $simulated"
grep '^Inst' <<<"$simulated" || fail "apt-get would not install lyrano-reg: $simulated"

root=$(mktemp -d)
xvfb=
window_manager=
pid=
# Clean-up on every way out. It keeps the status the script was leaving with, and fails a run
# that was passing when a process it started cannot be stopped or the packages not purged.
cleanup() {
    local status=$? stopped=0 installed=() package state
    stop "$pid" lreset || stopped=1
    stop "$window_manager" openbox || stopped=1
    stop "$xvfb" Xvfb || stopped=1
    rm -rf "$root"
    for package in "${packages[@]}"; do
        # dpkg-query fails for a package dpkg has never heard of: nothing to purge.
        state=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || state=""
        [[ -z $state || $state == *" not-installed" ]] || installed+=("$package")
    done
    if ((${#installed[@]})); then
        echo "== purging ${installed[*]} =="
        apt_get purge -y -qq "${installed[@]}" ||
            stopped=1
    fi
    ((status != 0 || stopped == 0)) || status=1
    exit "$status"
}
trap cleanup EXIT

echo "== apt-get install: lyrano-reg alone, then the others =="
apt_get install -y -qq "$tool"
lyrano-reg --version
others=("${debs[@]:1}")
apt_get install -y -qq "${others[@]}"
dpkg-query -W "${packages[@]}"

echo "== desktop entry, AppStream entry, manuals, as installed =="
listed=$(dpkg -L "${packages[@]}") || fail "dpkg -L failed"
entries=$(grep '^/usr/share/applications/.*\.desktop$' <<<"$listed") || fail "no desktop entry"
for entry in $entries; do
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [[ -z $report ]] || fail "desktop-file-validate warns: $report"
    echo "desktop-file-validate $(basename "$entry"): clean"
done
metainfo=$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' <<<"$listed") || fail "no AppStream entry"
# shellcheck disable=SC2086
appstreamcli validate --no-net --strict $metainfo
pages=$(grep '^/usr/share/man/man1/.*\.1\.gz$' <<<"$listed") || fail "no manual page"
for page in $pages; do
    report=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || fail "man $page failed"
    [[ -z $report ]] || fail "man warns on $(basename "$page"): $report"
    echo "man -l $(basename "$page"): clean"
done

echo "== a form with the gauge, built outside the tree against liblreset-gauge-dev =="
# A copy of the project's folder, so that nothing of the tree is within reach of its build.
form_source=$root/gauge-form
cp -r tests/packaging/gauge-form "$form_source"
rm -rf "$build/gauge-form"
cmake -S "$form_source" -B "$build/gauge-form" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror"
cmake --build "$build/gauge-form"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$root "$build/gauge-form/gauge_form"

echo "== the same form built with qmake, the gauge found through pkg-config =="
pkg-config --exists --print-errors lreset-gauge || fail "pkg-config finds no lreset-gauge"
mkdir -p "$build/gauge-form-qmake"
(cd "$build/gauge-form-qmake" && qmake6 "$form_source/gauge_form.pro" && make -j"$(nproc)") \
    || fail "the form did not build with qmake and pkg-config"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$root "$build/gauge-form-qmake/gauge_form"

echo "== the installed lreset, under Xvfb and openbox =="
lreset=/usr/bin/lreset
export XDG_CONFIG_HOME=$root/config XDG_RUNTIME_DIR=$root/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM


no_display_err=$root/no-display.err
status=0
env -u DISPLAY "$lreset" 2>"$no_display_err" || status=$?
((status == 0)) || fail "without a display lreset ended with $status"
said_lines=$(wc -l <"$no_display_err")
((said_lines == 1)) || fail "without a display lreset said: $(cat "$no_display_err")"
echo "without a display: exit 0, $(cat "$no_display_err")"

start_virtual_display "$root" 1024x768x24

echo "== the gauge form on X11: its setters right after show() paint nothing early, warn of nothing =="
form_err=$root/gauge-form-xcb.err
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR "$build/gauge-form/gauge_form" 2>"$form_err" \
    || fail "the gauge form failed on X11: $(cat "$form_err")"
[[ ! -s $form_err ]] || fail "the gauge form warned on X11: $(cat "$form_err")"

lyrano-reg check
lyrano-reg restrict '\Software\Lyrano\Lyro'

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
