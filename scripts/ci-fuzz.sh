#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# in a build folder of their own and runs each for a bounded time, starting from its seed
# corpus in fuzz/corpus/<target>/ (which stays as it is; new inputs go to the build folder).
# A crash ends the run with a failure and leaves the input in BUILD_DIR/artifacts/.
# Usage: scripts/ci-fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}

packages=(clang libclang-rt-14-dev cmake ninja-build libsqlite3-dev)
install_missing "${packages[@]}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLRESET_FUZZ=ON -DLRESET_WITH_GUI=OFF -DLRESET_BUILD_BENCH=OFF -DBUILD_TESTING=OFF
cmake --build "$build" -j"$(nproc)" --target fuzz_reg_text fuzz_key_path

mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in reg_text key_path; do
    work="$build/corpus/$target"
    mkdir -p "$work"
    echo "== fuzzing $target for ${seconds} s =="
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$work" "fuzz/corpus/$target" 2>&1 | grep -E "^(stat::|==|INFO: (Seed|Loaded)|#[0-9]+ +DONE)|ERROR|SUMMARY|artifact" || true
    status=${PIPESTATUS[0]}
    if ((status != 0)); then
        echo "fuzz_$target found a failure (exit $status); the input is in $build/artifacts/" >&2
        exit "$status"
    fi
done
