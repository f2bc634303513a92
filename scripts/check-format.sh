#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a tracked C++ file is not laid out as .clang-format says, or when a tracked source
# file (C++, CMake, shell, Python) does not carry the licence's SPDX line near its top; names
# each such place.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"
cd "$(dirname "$0")/.."
install_missing clang-format git

# The listings go through a file: a failing git then stops the script here (set -e), where
# feeding mapfile from a process substitution would lose its status.
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
git ls-files -z -- '*.cpp' '*.h' >"$listing"
mapfile -d '' files <"$listing"
if ((${#files[@]} == 0)); then
    echo "check-format: no C++ files found; is this a git checkout?" >&2
    exit 1
fi
clang-format --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files laid out as .clang-format says"

git ls-files -z -- '*.cpp' '*.h' '*.inc' '*.sh' '*.py' '*.cmake' '*CMakeLists.txt' '.ci/run' \
    'scripts/*' >"$listing"
mapfile -d '' sources <"$listing"
unlicensed=0
for file in "${sources[@]}"; do
    top=$(head -n 3 -- "$file")
    if [[ $top != *'SPDX-License-Identifier: MIT'* ]]; then
        echo "$file has no SPDX-License-Identifier line at its top" >&2
        unlicensed=$((unlicensed + 1))
    fi
done
if ((unlicensed > 0)); then
    exit 1
fi
echo "check-format: ${#sources[@]} source files carry the licence's SPDX line"
