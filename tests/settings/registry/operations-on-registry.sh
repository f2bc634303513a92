#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lreset's two operations on the real registry, through lyrano-reg.exe under Wine: a regedit
# file in UTF-16 is imported, the presence check finds the key, a reset leaves exactly the
# expected tree (twice in a row), and a key without all rights is reported as not found.
# Wine's registry lists values by name, so values are compared as a set per key.
# Usage: operations-on-registry.sh LYRANO_REG_EXE  (WINEPREFIX names a throwaway prefix)
set -euo pipefail
here=$(dirname "$0")
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

reg() { timeout 120 wine "$tool" "$@"; }

# Each value line prefixed with its key, then sorted: the tree as a set of values.
valueSet() {
    tr -d '\r' | awk '/^\[/ { key = $0; print key; next } /^["@]/ { print key "|" $0 }' | sort
}

# expectCheck STATUS LINE: the presence check ends with STATUS and prints LINE.
expectCheck() {
    local said status=0
    said=$(reg check) || status=$?
    said=${said//$'\r'/}
    if [[ $status != "$1" || $said != "$2" ]]; then
        echo "FAILED: the check ended with $status saying [$said], not with $1 saying [$2]" >&2
        exit 1
    fi
}

expectSame() {  # what, expected file, actual file
    if ! diff -u "$2" "$3"; then
        echo "FAILED: $1" >&2
        exit 1
    fi
}

echo "== a clean start, then a regedit file in UTF-16 with a byte-order mark and CR LF"
printf 'REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Lyrano]\n' | reg import -
{
    printf '\xff\xfe'
    sed 's/$/\r/' "$here/lyrano-before.reg" | iconv -f UTF-8 -t UTF-16LE
} >"$work/before-utf16.reg"
reg import "$work/before-utf16.reg"
reg export '\Software\Lyrano' | valueSet >"$work/imported"
valueSet <"$here/lyrano-before.reg" | grep -v '^\[HKEY_CURRENT_USER\\Software\\Lyrano\]$' >"$work/want-imported"
# The file names no parent keys; the import makes them, so they show in the export too.
grep -v -x -e '\[HKEY_CURRENT_USER\\Software\\Lyrano\]' -e '\[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\]' \
    -e '\[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro\\Toolbars\]' "$work/imported" >"$work/imported-own"
expectSame "the import" "$work/want-imported" "$work/imported-own"

echo "== the presence check finds the key"
expectCheck 0 "Database found"

valueSet <"$here/lyrano-after-reset.reg" >"$work/want-reset"
for run in 1 2; do
    echo "== reset, run $run"
    reg reset --yes | tr -d '\r' >"$work/log"
    printf '%s\n' "Lyro recreated ... done" "Ldir/Dir recreated ... done" "Lyro init done" \
        'Ldir\SizePos reinit done' "All done" >"$work/want-log"
    expectSame "the reset's log" "$work/want-log" "$work/log"
    reg export '\Software\Lyrano' | valueSet >"$work/after"
    expectSame "the tree after reset $run" "$work/want-reset" "$work/after"
done

echo "== a key that grants less than all rights is not found, and REINIT would be off"
reg restrict '\Software\Lyrano\Lyro'
expectCheck 1 "Database not found"
reg grant '\Software\Lyrano\Lyro'
expectCheck 0 "Database found"
echo "1 passed, 0 failed"
