#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The third-party notices that go with the statically linked programs: no licence is named
# without its text (a "License: NAME" line followed by nothing), and CLI11's notice carries the
# copyright line of the CLI11 headers the build compiles in. Fails naming each difference.
# Usage: check-notices.sh NOTICES CLI11_HEADERS_DIR
set -euo pipefail
(($# == 2)) || { echo "usage: $0 NOTICES CLI11_HEADERS_DIR" >&2; exit 2; }
notices=$1 headers=$2
failed=0

empty=$(awk '/^License: / { named = NR; next }
             named && NR == named + 1 && /^[[:space:]]*$/ { print named }
             { named = 0 }
             END { if (named) print named }' "$notices")
for line in $empty; do
    echo "FAILED: $notices:$line names a licence without its text" >&2
    failed=1
done

# Every CLI11 header carries the same line; the one every program includes is read.
compiled=$(grep -m1 -o 'Copyright (c) [0-9-]*, University of Cincinnati' "$headers/CLI.hpp") ||
    { echo "FAILED: no CLI11 copyright line in $headers/CLI.hpp" >&2; exit 1; }
if ! grep -qF -- "$compiled" "$notices"; then
    echo "FAILED: $notices lacks CLI11's \"$compiled\", as the compiled headers say" >&2
    failed=1
fi
((failed == 0)) && echo "notices: every licence has its text; CLI11's matches the headers"
exit "$failed"
