#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# .reg files through Wine's own reg and back: lyrano-reg (the Linux build) exports a key with
# every value type, non-ASCII names and data and embedded line breaks to a file, `wine reg
# import` takes it, `wine reg export` writes it again, and lyrano-reg imports that into a new
# hive and exports it once more. Both exports must be the same bytes, which also shows that
# the values Wine stored are the ones we wrote. Runs in a throwaway Wine prefix inside the
# build folder, each Wine step bounded in time; fails loudly on any difference.
# Usage: scripts/ci-reg-roundtrip.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/stop-wineserver.sh"
cd "$(dirname "$0")/.."
build=$(realpath -m -- "${1:-build}")
tool="$build/tools/lyrano-reg/lyrano-reg"
if [[ ! -x $tool ]]; then
    echo "no lyrano-reg in $build: build it first" >&2
    exit 1
fi
command -v wine >/dev/null || ./scripts/deps-windows.sh

work="$build/reg-roundtrip"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Keeps the status the script was leaving with; a server that cannot be stopped fails a run
# that was passing.
stop_wine() {
    local status=$?
    stop_wineserver || ((status != 0)) || status=1
    exit "$status"
}
trap stop_wine EXIT

echo "== setting up a Wine prefix =="
timeout 300 wine wineboot --init >/dev/null 2>&1

# Values in the order Wine keeps them (by name, without case), so that the order our export
# writes after the trip is the order it wrote before.
cat >"$work/fixture.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\LyranoRoundTrip]
"Width"=dword:0000022f

[HKEY_CURRENT_USER\Software\LyranoRoundTrip\Café 日本]
@="défaut"
"binary"=hex:00,ff,10,80
"dword"=dword:ffffffff
"empty"=""
"expand"=hex(2):25,00,55,00,53,00,45,00,52,00,25,00,e9,00,00,00
"lines"=hex(1):61,00,0a,00,62,00,0d,00,0a,00,63,00,00,00
"multi"=hex(7):61,00,00,00,e9,00,0a,00,62,00,00,00,00,00
"none"=hex(0):01,02
"quote\"back\\slash"="a\"b\\c"
"qword"=hex(b):01,02,03,04,05,06,07,08
"text"="Café 日本 € 😀"
"two\nlines"=dword:00000002
"Über"=hex:01

[HKEY_CURRENT_USER\Software\LyranoRoundTrip\Café 日本\Empty]

[HKEY_CURRENT_USER\Software\LyranoRoundTrip\Zeta]
"long"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f
REG

key='\Software\LyranoRoundTrip'
echo "== lyrano-reg export to a file =="
"$tool" --hive "$work/first.sqlite" import "$work/fixture.reg"
"$tool" --hive "$work/first.sqlite" export "$key" "$work/ours.reg"
bom=$(head -c 2 "$work/ours.reg" | od -An -tx1 | tr -d ' ')
if [[ $bom != fffe ]]; then
    echo "lyrano-reg's file export is not UTF-16 with a byte-order mark" >&2
    exit 1
fi

echo "== wine reg import, wine reg export =="
timeout 120 wine reg import "$(winepath -w "$work/ours.reg")"
timeout 120 wine reg export 'HKCU\Software\LyranoRoundTrip' "$(winepath -w "$work/wine.reg")" /y

echo "== lyrano-reg import of Wine's file =="
"$tool" --hive "$work/second.sqlite" import "$work/wine.reg"
"$tool" --hive "$work/second.sqlite" export "$key" "$work/back.reg"

if ! cmp -s "$work/ours.reg" "$work/back.reg"; then
    echo "the keys and values did not come back unchanged through Wine:" >&2
    iconv -f UTF-16 -t UTF-8 "$work/ours.reg" >"$work/ours.txt"
    iconv -f UTF-16 -t UTF-8 "$work/back.reg" >"$work/back.txt"
    if diff "$work/ours.txt" "$work/back.txt" >&2; then
        echo "(the texts agree; their bytes differ)" >&2
    fi
    echo "(Wine's own export: $work/wine.reg)" >&2
    exit 1
fi
text=$(iconv -f UTF-16 -t UTF-8 "$work/back.reg")
# grep -c ends with 1 when it counts none, which the check below reports; 2 is its own failure.
values=$(grep -c '=' <<<"$text") || (($? == 1))
if ((values < 15)); then
    echo "the round trip carried only $values values" >&2
    exit 1
fi
echo "the same $(stat -c %s "$work/back.reg") bytes, $values values, came back through Wine's reg"
