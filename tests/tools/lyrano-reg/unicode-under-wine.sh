#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lyrano-reg.exe under Wine, typed at a Unix shell with text that no ANSI code page holds, and
# read back by Wine's own reg.exe: set stores "Nuit étoilée" as typed, a key named 日本 is made
# as 日本 (not "??"), export to Λύρα.reg makes that very file, and an export sent to a file
# with > is what reg import puts back unchanged.
# Usage: unicode-under-wine.sh LYRANO_REG_EXE  (WINEPREFIX names a throwaway prefix)
set -euo pipefail
shopt -s inherit_errexit
# Wine reads a Unix command line in the locale's encoding; in this locale (en-US) its reg.exe
# writes to a file in the OEM code page 437.
export LC_ALL=C.UTF-8
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

lyrano() { timeout 120 wine "$tool" "$@"; }
winereg() { timeout 120 wine reg "$@"; }
# Every check runs, each failure is told, and any one fails the script at its end.
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}
# Runs a command that must succeed.
must() {
    local status=0
    "$@" || status=$?
    ((status == 0)) || fail "$* ended with status $status"
}

# What Wine's reg query says of VALUE in KEY: its data, as UTF-8.
regQuery() {
    local said
    said=$(winereg query "$1" /v "$2")
    said=$(iconv -f CP437 -t UTF-8 <<<"${said//$'\r'/}")
    sed -n "s/^ *$2 *REG_SZ *//p" <<<"$said"
}

# The run starts and ends with no Lyro, no 日本 and no ?? (what 日本 became in the code page);
# removing a key that is not there is no failure.
clean() {
    printf '%s\n\n%s\n%s\n%s\n' 'Windows Registry Editor Version 5.00' \
        '[-HKEY_CURRENT_USER\Software\Lyrano\Lyro]' '[-HKEY_CURRENT_USER\Software\Lyrano\日本]' \
        '[-HKEY_CURRENT_USER\Software\Lyrano\??]' | lyrano import -
}
clean
trap 'clean; rm -rf "$work"' EXIT

echo "== set stores the text typed, as query and Wine's reg query read it"
must lyrano set '\Software\Lyrano\Lyro' Theme '"Nuit étoilée"'
said=$(lyrano query '\Software\Lyrano\Lyro' Theme) || said="(status $?)"
[[ $said == '"Theme"="Nuit étoilée"' ]] || fail "lyrano-reg query said [$said]"
said=$(regQuery 'HKCU\Software\Lyrano\Lyro' Theme) || said="(status $?)"
[[ $said == 'Nuit étoilée' ]] || fail "reg query said [$said]"

echo "== a key named 日本 is made as 日本"
must lyrano set '\Software\Lyrano\日本' X dword:1
winereg query 'HKCU\Software\Lyrano\日本' >/dev/null 2>&1 || fail "reg query finds no key 日本"
if winereg query 'HKCU\Software\Lyrano\??' >/dev/null 2>&1; then
    fail "a key ?? was made"
fi
said=$(lyrano query '\Software\Lyrano\日本') || said="(status $?)"
[[ $said == '"X"=dword:00000001' ]] || fail "lyrano-reg query of 日本 said [$said]"

echo "== export to Λύρα.reg makes that file"
must lyrano export '\Software\Lyrano\Lyro' Λύρα.reg
if [[ -f Λύρα.reg ]]; then
    said=$(iconv -f UTF-16 -t UTF-8 Λύρα.reg | tr -d '\r' | grep Theme) || said="(status $?)"
    [[ $said == '"Theme"="Nuit étoilée"' ]] || fail "Λύρα.reg holds [$said]"
else
    fail "no Λύρα.reg, but: $(ls)"
fi

echo "== an export sent to a file with > is put back by reg import"
must lyrano export '\Software\Lyrano\Lyro' >f.reg
winereg delete 'HKCU\Software\Lyrano\Lyro' /v Theme /f
if winereg query 'HKCU\Software\Lyrano\Lyro' /v Theme >/dev/null 2>&1; then
    fail "reg delete left Theme"
fi
winereg import f.reg
said=$(regQuery 'HKCU\Software\Lyrano\Lyro' Theme) || said="(status $?)"
[[ $said == 'Nuit étoilée' ]] || fail "after reg import, reg query said [$said]"
said=$(lyrano query '\Software\Lyrano\Lyro' Theme) || said="(status $?)"
[[ $said == '"Theme"="Nuit étoilée"' ]] || fail "after reg import, lyrano-reg query said [$said]"
((failed == 0)) || exit 1
echo "all passed"
