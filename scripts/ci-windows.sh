#!/usr/bin/env bash
# The registry contract on the real registry: cross-compiles the settings library (Win32Hive)
# and the contract cases for 64-bit Windows, then runs them under Wine in a throwaway prefix
# inside the build folder. Needs no display. Fails when the prefix cannot be set up, a case
# fails, or no case ran. Usage: scripts/ci-windows.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m -- "${1:-build-windows}")

./scripts/deps-windows.sh
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLRESET_WERROR=ON \
    -DLRESET_WITH_GUI=OFF -DLRESET_BUILD_BENCH=OFF -DBUILD_TESTING=ON
cmake --build "$build" -j"$(nproc)" --target contract_tests

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
stop_wine() {
    # Ends the prefix's server and whatever still runs in it; there is nothing to stop when
    # it has already gone, which is not a failure of the run.
    timeout 60 wineserver --kill >/dev/null 2>&1 || echo "(wineserver had already ended)"
}
trap stop_wine EXIT

# The first start of a prefix sets it up; give it time, but not forever.
echo "== setting up a Wine prefix =="
timeout 300 wine wineboot --init >/dev/null 2>&1

log="$build/contract_tests.log"
status=0
timeout 300 wine "$build/tests/settings/contract/contract_tests.exe" --gtest_brief=0 >"$log" 2>&1 ||
    status=$?
cat "$log"
if ((status != 0)); then
    echo "contract_tests under Wine failed (exit $status)" >&2
    exit "$status"
fi
if ! grep -q -E '^\[  PASSED  \] [1-9][0-9]* tests?' "$log"; then
    echo "contract_tests under Wine ran no case" >&2
    exit 1
fi
