#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up what is missing, builds lreset, and starts it on the current user's settings hive.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target lreset lyrano-reg
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display: starting lreset under Xvfb (nothing will be visible)." >&2
    exec xvfb-run -a ./build/src/qt/lreset "$@"
fi
exec ./build/src/qt/lreset "$@"
