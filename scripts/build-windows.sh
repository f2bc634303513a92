#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build: cross-compiles lreset.exe, lyrano-reg.exe and their tests for 64-bit
# (x86_64) and 32-bit (i686) Windows, each in its folder below BUILD_DIR (mingw-w64, linked
# statically, warnings as errors), and reads every program back as Windows will load it: format,
# subsystem, and no DLL but Windows' own (scripts/check-pe.sh). Then runs the x86_64 tests under
# Wine in a throwaway prefix inside the build folder, on a virtual display (Xvfb) with a window
# manager, and measures lreset.exe's start-up beside a bare Win32 window; 32-bit code cannot run
# here, so the i686 tests are built and checked, not run. Then packs both programs with a short
# README and the licences, one ZIP per architecture (cpack -G ZIP), and makes an MSI per
# architecture, into BUILD_DIR; the x86_64 one is installed, upgraded and removed in the same
# prefix. Makes the gauge's developer ZIP per architecture and builds its example from it. The
# programs and the MSIs are signed (scripts/windows-sign.sh; a throwaway certificate when none
# is given) and every signature is verified.
# Fails when a program is not what Windows expects, the prefix or the display cannot be
# set up, a test fails, no test ran, a benchmark probe fails, a package lacks a file, or the MSI
# misbehaves.
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
source "$(dirname "$0")/stop-wineserver.sh"
source "$(dirname "$0")/stop-process.sh"
cd "$(dirname "$0")/.."
build=$(realpath -m -- "${1:-build-windows}")
# The architectures, and the Windows each ZIP is named for.
arches=(x86_64 i686)
declare -A bits=([x86_64]=64 [i686]=32)

./scripts/deps-windows.sh

# Signing: with the certificate given (LRESET_SIGN_PKCS12, see scripts/windows-sign.sh), or else
# a throwaway self-signed one made here, so that the signing step runs and is verified on every
# build and cannot rot unnoticed. Signatures are verified against LRESET_SIGN_CA (the
# certificate authority's PEM) when given, against the throwaway certificate otherwise.
if [[ -z ${LRESET_SIGN_PKCS12:-} ]]; then
    signing="$build/signing"
    rm -rf "$signing"
    mkdir -p "$signing"
    openssl req -x509 -newkey rsa:3072 -nodes -days 7 -subj "/CN=lreset throwaway test signer" \
        -addext "extendedKeyUsage=codeSigning" -keyout "$signing/key.pem" \
        -out "$signing/cert.pem" 2>"$signing/openssl.log"
    openssl pkcs12 -export -inkey "$signing/key.pem" -in "$signing/cert.pem" \
        -passout pass:throwaway -out "$signing/throwaway.p12" 2>>"$signing/openssl.log"
    export LRESET_SIGN_PKCS12="$signing/throwaway.p12" LRESET_SIGN_PASSWORD=throwaway
    export LRESET_SIGN_CA="$signing/cert.pem"
    echo "(signing with a throwaway self-signed certificate: no LRESET_SIGN_PKCS12 given)"
fi
# verify_signatures FILE...: each carries a signature that verifies.
verify_signatures() {
    local file said ca=()
    [[ -z ${LRESET_SIGN_CA:-} ]] || ca=(-CAfile "$LRESET_SIGN_CA")
    for file in "$@"; do
        said=$(osslsigncode verify "${ca[@]}" -in "$file" 2>&1) ||
            { echo "FAILED: the signature of $file does not verify: $said" >&2; return 1; }
        echo "signature verified: $file"
    done
}
for arch in "${arches[@]}"; do
    echo "== the $arch build =="
    cmake -S . -B "$build/$arch" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DLRESET_MINGW_ARCH="$arch" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLRESET_WERROR=ON \
        -DLRESET_WITH_GUI=OFF -DLRESET_BUILD_BENCH=ON -DBUILD_TESTING=ON
    cmake --build "$build/$arch" -j"$(nproc)"
done
# The build whose tests run under Wine.
win64="$build/x86_64"

# Every program the build made in DIR, checked as ARCH's loader reads it. The windows are named
# here; every other program (the tools, the test programs, the benchmark) is a console program,
# so a new window program fails the check until it is named.
check_programs() {
    local arch=$1 dir=$2 found exe
    local gui=(src/win32/lreset.exe tests/win32/shell/lreset_without_wallpaper.exe
        bench/win32/startup_lreset_probe.exe bench/win32/startup_bare_probe.exe)
    local console=(tools/lyrano-reg/lyrano-reg.exe)
    # Left out: the gauge's example, built later from its ZIP and checked there, and the test
    # that imports the gauge's DLL by design (the DLL is checked with its ZIP).
    found=$(cd "$dir" && find . -name '*.exe' -not -path '*/CMakeFiles/*' -not -path './gauge-*' \
        -not -name ControlleurDllTest.exe -printf '%P\n' | sort)
    for exe in $found; do
        [[ " ${gui[*]} ${console[*]} " == *" $exe "* ]] || console+=("$exe")
    done
    local status=0
    ./scripts/check-pe.sh "$arch" gui "${gui[@]/#/$dir/}" || status=1
    ./scripts/check-pe.sh "$arch" console "${console[@]/#/$dir/}" || status=1
    return "$status"
}
for arch in "${arches[@]}"; do
    echo "== the $arch programs as Windows loads them: format, subsystem, DLLs =="
    check_programs "$arch" "$build/$arch"
done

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
echo "(the i686 tests are built and checked above, not run: this machine cannot run 32-bit code)"
ctest --test-dir "$win64" --output-on-failure --timeout 600 --no-tests=error
# Reading the resources back runs nothing of the program: the 32-bit ones are read too.
ctest --test-dir "$build/i686" --output-on-failure -R '^win32[.]program_resources$' --no-tests=error

# Figures only: a probe that fails to start or report fails the run, a slow one does not.
echo "== start-up of lreset.exe beside a bare Win32 window, under Wine =="
timeout 600 wine "$win64/bench/win32/startup_bench.exe" 20

rm -f "$build"/lreset-*-win*.zip
for arch in "${arches[@]}"; do
    echo "== the $arch package =="
    (cd "$build/$arch" && cpack -G ZIP -B "$build")
    name="lreset-*-win${bits[$arch]}.zip"
    package=$(find "$build" -maxdepth 1 -name "$name" -print -quit)
    [[ -n $package ]] || { echo "cpack made no $name in $build" >&2; exit 1; }
    listing=$(cmake -E tar tf "$package")
    for wanted in bin/lreset.exe bin/lyrano-reg.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
        grep -q -- "/$wanted\$" <<<"$listing" || { echo "$package lacks $wanted" >&2; exit 1; }
    done
    echo "$package:"
    echo "$listing"

    # The programs as shipped, stripped: still the architecture's, with Windows' DLLs alone.
    unpacked="$build/unpacked/$arch"
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    (cd "$unpacked" && cmake -E tar xf "$package")
    ./scripts/check-pe.sh "$arch" gui "$unpacked"/*/bin/lreset.exe
    ./scripts/check-pe.sh "$arch" console "$unpacked"/*/bin/lyrano-reg.exe
    verify_signatures "$unpacked"/*/bin/lreset.exe "$unpacked"/*/bin/lyrano-reg.exe

    # The README a Windows user opens first: Windows line ends, where the programs are, which
    # ZIP is for which Windows, and a backup that regedit and reg import read back.
    echo "== the $arch package's README"
    ./packaging/windows/check-readme.sh "$package"
done

# The gauge for Windows developers: its ZIP per architecture, and the example in it built from
# the unpacked ZIP alone; the x86_64 example runs, and its gauge must follow the trackbar moved
# from the keyboard.
rm -f "$build"/lreset-gauge-*-dev.zip
for arch in "${arches[@]}"; do
    echo "== the $arch gauge developer package, and its example built from it =="
    said=$(./scripts/windows-gauge-package.sh "$build/$arch" "$arch" "$build")
    echo "${said##*$'\n'}"
done
echo "== the gauge example under Wine: a dialog template with the gauge, a trackbar moved by End =="
./packaging/windows/check-gauge-example.sh "$win64/gauge-example/gauge_sample.exe"

echo "== the MSIs; the x86_64 one installed, upgraded and removed under Wine =="
rm -f "$build"/lreset-*-x64.msi "$build"/lreset-*-x86.msi
./packaging/windows/check-msi.sh "$win64" x64 "$build/i686" x86
said=$(./scripts/windows-msi.sh "$build/i686" x86)
for msi in "$win64"/lreset-*-x64.msi "${said##*$'\n'}"; do
    [[ -s $msi ]] || { echo "no MSI at $msi" >&2; exit 1; }
    mv -- "$msi" "$build/"
done
# The 32-bit package cannot be installed here either: its platform and files are read instead.
msi32=$(find "$build" -maxdepth 1 -name 'lreset-*-x86.msi' -print -quit)
template=$(msiinfo suminfo "$msi32" | sed -n 's/^Template: //p')
[[ $template == Intel\;* ]] || { echo "$msi32 is for [$template], not Intel (32-bit)" >&2; exit 1; }
files=$(msiinfo export "$msi32" File)
for wanted in lreset.exe lyrano-reg.exe LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    grep -q -- "$wanted" <<<"$files" || { echo "$msi32 lacks $wanted" >&2; exit 1; }
done
verify_signatures "$build"/lreset-*-x64.msi "$msi32"
ls -l "$build"/lreset-*.msi "$build"/lreset-*.zip
