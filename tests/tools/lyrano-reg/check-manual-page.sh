#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page renders with man, as a user reads it, without a single warning of any kind
# groff knows, and says what it documents. Usage: check-manual-page.sh PAGE
set -euo pipefail
page=$1
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT

text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>"$warnings")
if [[ -s $warnings ]]; then
    echo "man -l $page warns:" >&2
    cat "$warnings" >&2
    exit 1
fi
for expected in "LYRANO-REG(1)" "export [KEY] [FILE]" "EXIT STATUS" "--version"; do
    if [[ $text != *"$expected"* ]]; then
        echo "the rendered page lacks \"$expected\"" >&2
        exit 1
    fi
done
echo "manual page renders cleanly"
