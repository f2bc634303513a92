#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build: cross-compiles lreset.exe, lyrano-reg.exe and their tests for 64-bit
# Windows (mingw-w64, linked statically, warnings as errors), then runs the tests under Wine in
# a throwaway prefix inside the build folder, on a virtual display (Xvfb) with a window manager,
# and measures lreset.exe's start-up beside a bare Win32 window. Then packs both programs with a
# short README and the licences (cpack -G ZIP), and makes the MSI, which is installed, upgraded
# and removed in the same prefix. Fails when the prefix or the display cannot be set up, a test
# fails, no test ran, a benchmark probe fails, a package lacks a file, or the MSI misbehaves.
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
source "$(dirname "$0")/stop-wineserver.sh"
source "$(dirname "$0")/stop-process.sh"
cd "$(dirname "$0")/.."
build=$(realpath -m -- "${1:-build-windows}")

./scripts/deps-windows.sh
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLRESET_WERROR=ON \
    -DLRESET_WITH_GUI=OFF -DLRESET_BUILD_BENCH=ON -DBUILD_TESTING=ON
cmake --build "$build" -j"$(nproc)"

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
if [[ -d $WINEPREFIX ]]; then
    # A server still running on the old prefix (a run that was cut short) would outlive the
    # folder it serves: end it first. None running is the usual case.
    stop_wineserver
fi
rm -rf "$WINEPREFIX"

xvfb_pid=""
wm_pid=""
# Ends the prefix's server and whatever still runs in it, then the window manager and the
# display. It keeps the status the script was leaving with, and fails a run that was passing
# when any of them could not be stopped.
stop_all() {
    local status=$? stopped=0
    stop_wineserver || stopped=1
    stop "$wm_pid" "the window manager" || stopped=1
    stop "$xvfb_pid" Xvfb || stopped=1
    ((status != 0 || stopped == 0)) || status=1
    exit "$status"
}
trap stop_all EXIT

echo "== a virtual display and a window manager =="
display_file="$build/xvfb-display"
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>"$build/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $display_file ]] && break
    sleep 0.1
done
[[ -s $display_file ]] || { echo "Xvfb did not start (see $build/xvfb.log)" >&2; exit 1; }
# Assigned before it is exported: export would hide head's status.
DISPLAY=":$(head -n1 "$display_file")"
export DISPLAY
openbox >"$build/openbox.log" 2>&1 &
wm_pid=$!

# The first start of a prefix sets it up; give it time, but not forever. A persistent server
# then keeps the registry, security included, for the whole run, and one program started here
# starts Wine's background services: started inside a test, they would hold its output open.
echo "== setting up a Wine prefix on $DISPLAY =="
timeout 300 wine wineboot --init >/dev/null 2>&1
timeout 60 wineserver --wait
# wineboot puts Wine's own fonts (MS Sans Serif, Tahoma...) into C:\windows\Fonts, as every
# user's prefix has them; without wine32 it fails on syswow64\rundll32.exe and leaves the
# folder empty, and every face then falls to one of the system's fonts, which draws the window
# as no user sees it. The fonts are copied here instead; a font already there is kept.
wine_fonts=/usr/share/wine/fonts
prefix_fonts="$WINEPREFIX/drive_c/windows/Fonts"
[[ -d $wine_fonts ]] || { echo "Wine's fonts are not in $wine_fonts (fonts-wine)" >&2; exit 1; }
mkdir -p "$prefix_fonts"
for font in "$wine_fonts"/*; do
    [[ -e $prefix_fonts/${font##*/} ]] || cp -- "$font" "$prefix_fonts/"
done
for wanted in sserife.fon tahoma.ttf tahomabd.ttf; do
    [[ -f $prefix_fonts/$wanted ]] || { echo "the prefix lacks $wanted" >&2; exit 1; }
done
wineserver --persistent
timeout 120 wine cmd /c exit 0 >/dev/null 2>&1

echo "== the tests, under Wine =="
ctest --test-dir "$build" --output-on-failure --timeout 600 --no-tests=error

# Figures only: a probe that fails to start or report fails the run, a slow one does not.
echo "== start-up of lreset.exe beside a bare Win32 window, under Wine =="
timeout 600 wine "$build/bench/win32/startup_bench.exe" 20

echo "== the package =="
(cd "$build" && rm -f lreset-*-win64.zip && cpack -G ZIP)
package=$(find "$build" -maxdepth 1 -name 'lreset-*-win64.zip' -print -quit)
[[ -n $package ]] || { echo "cpack made no lreset-<version>-win64.zip" >&2; exit 1; }
listing=$(cmake -E tar tf "$package")
for wanted in bin/lreset.exe bin/lyrano-reg.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    grep -q -- "/$wanted\$" <<<"$listing" || { echo "$package lacks $wanted" >&2; exit 1; }
done
echo "$package:"
echo "$listing"

# The README a Windows user opens first: Windows line ends, where the programs are, and a
# backup that regedit and reg import read back.
echo "== the package's README"
./packaging/windows/check-readme.sh "$package"

echo "== the MSI, installed, upgraded and removed under Wine =="
./packaging/windows/check-msi.sh "$build" x64
