#!/usr/bin/env bash
# Fails when a tracked C++ file is not laid out as .clang-format says; names each such place.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"
cd "$(dirname "$0")/.."
install_missing clang-format git

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
    echo "check-format: no C++ files found; is this a git checkout?" >&2
    exit 1
fi
clang-format --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files laid out as .clang-format says"
