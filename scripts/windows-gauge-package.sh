#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The gauge's developer ZIP of one Windows build (lreset-gauge-<version>-win64-dev.zip or
# -win32-dev.zip): installs the build's component "gauge" into a folder of that name, checks
# that it holds what a developer needs, and zips it into OUT_DIR. Then unpacks the ZIP and builds
# its example outside the tree, with the same mingw-w64, through the CMake package alone, and
# reads the example program back as Windows loads it. Prints the ZIP's path on its last line;
# the example is BUILD_DIR/gauge-example/gauge_sample.exe.
# Usage: scripts/windows-gauge-package.sh BUILD_DIR i686|x86_64 OUT_DIR
set -euo pipefail
(($# == 3)) || { echo "usage: $0 BUILD_DIR i686|x86_64 OUT_DIR" >&2; exit 2; }
cd "$(dirname "$0")/.."
build=$(realpath -- "$1") arch=$2 out=$(realpath -- "$3")
case $arch in
    x86_64) bits=64 ;;
    i686) bits=32 ;;
    *) echo "unknown architecture $arch" >&2; exit 2 ;;
esac
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
name="lreset-gauge-$version-win$bits-dev"

stage="$build/gauge-stage"
rm -rf "$stage"
cmake --install "$build" --component gauge --prefix "$stage/$name" >/dev/null
for wanted in include/lreset-gauge/Controlleur.h include/lreset-gauge/ControlleurClass.h \
    lib/liblreset-gauge.a lib/liblreset-gauge.dll.a lib/lreset-gauge.def bin/lreset-gauge.dll \
    lib/cmake/LresetGauge/LresetGaugeConfig.cmake README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt \
    example/CMakeLists.txt example/gauge_sample.cpp example/gauge_sample.rc; do
    [[ -f $stage/$name/$wanted ]] || { echo "$name lacks $wanted" >&2; exit 1; }
done
# The DLL is what other compilers load: the architecture's, with Windows' DLLs alone, and
# exporting the registration function. (mingw marks a DLL as console; the loader does not read
# a DLL's subsystem.)
./scripts/check-pe.sh "$arch" console "$stage/$name/bin/lreset-gauge.dll" >/dev/null
exports=$("$arch-w64-mingw32-objdump" -p "$stage/$name/bin/lreset-gauge.dll")
grep -q '\] LresetGaugeRegister$' <<<"$exports" ||
    { echo "lreset-gauge.dll does not export LresetGaugeRegister" >&2; exit 1; }

zip="$out/$name.zip"
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip "$name")

# The example as a developer builds it: from the unpacked ZIP, knowing nothing of this tree.
unpacked="$build/gauge-unpacked"
rm -rf "$unpacked" "$build/gauge-example"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
cmake -S "$unpacked/$name/example" -B "$build/gauge-example" -G Ninja -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_CXX_COMPILER="$arch-w64-mingw32-g++-posix" -DCMAKE_RC_COMPILER="$arch-w64-mingw32-windres" \
    -DCMAKE_FIND_ROOT_PATH="$unpacked/$name;/usr/$arch-w64-mingw32" \
    -DCMAKE_PREFIX_PATH="$unpacked/$name" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/gauge-example" >/dev/null
./scripts/check-pe.sh "$arch" gui "$build/gauge-example/gauge_sample.exe" >/dev/null
echo "$zip"
