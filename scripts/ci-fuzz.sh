#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# in a build folder of their own and runs each for a bounded time, starting from its seed
# corpus (corpus/ beside each fuzzer's source, which stays as it is; new inputs go to the build
# folder). The run fails, naming the input left in BUILD_DIR/artifacts/, when a fuzzer crashes,
# a sanitizer reports, an input runs too long, the whole run overstays its time, or a fuzzer
# ran no input at all.
# Usage: scripts/ci-fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}

packages=(clang libclang-rt-14-dev cmake ninja-build libsqlite3-dev libcli11-dev)
install_missing "${packages[@]}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLRESET_FUZZ=ON -DLRESET_WITH_GUI=OFF -DLRESET_BUILD_BENCH=OFF -DBUILD_TESTING=OFF
cmake --build "$build" -j"$(nproc)" --target fuzz_reg_text fuzz_key_path

mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# fuzz TARGET SOURCE_DIR: one bounded run; returns non-zero on any of the failures above.
fuzz() {
    local target=$1 source=$2
    local work="$build/corpus/$target" log="$build/fuzz_$target.log"
    mkdir -p "$work"
    echo "== fuzzing $target for ${seconds} s =="
    local status=0
    # libFuzzer stops itself after max_total_time; the outer limit only catches a fuzzer that
    # would not stop at all.
    timeout --kill-after=30 $((seconds + 300)) \
        "$build/$source/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$work" "$source/corpus" >"$log" 2>&1 || status=$?
    # The summary, for the CI log; sed never fails on a log without it.
    sed -n -E '/^(stat::|INFO: (Seed|Loaded)|#[0-9]+ +DONE)|ERROR|SUMMARY|runtime error|artifact/p' "$log"
    if ((status == 124 || status == 137)); then
        echo "fuzz_$target did not stop within its time (exit $status); see $log" >&2
        return 1
    fi
    if ((status != 0)); then
        echo "fuzz_$target found a failure (exit $status); the input is in $build/artifacts/" >&2
        return "$status"
    fi
    if grep -q -E 'runtime error:|ERROR: [A-Za-z]+Sanitizer' "$log"; then
        echo "fuzz_$target: a sanitizer reported an error; see $log" >&2
        return 1
    fi
    local runs
    runs=$(sed -n -E 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log")
    if [[ -z $runs || $runs -eq 0 ]]; then
        echo "fuzz_$target ran no input; see $log" >&2
        return 1
    fi
}

fuzz reg_text fuzz/tools/lyrano-reg
fuzz key_path fuzz/settings
