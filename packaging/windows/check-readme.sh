#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README of the Windows ZIP as a Windows user meets it: CR LF line ends throughout, the
# programs found in bin\, the archive it is in named with its Windows and which of the two ZIPs
# suits which Windows, and a backup made the way that regedit reads back (a file named to
# export, not standard output redirected in a console whose encoding may differ).
# Usage: check-readme.sh ZIP
set -euo pipefail
package=$(realpath -- "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$package")
readme=$(find "$work" -name README.txt -print -quit)
[[ -n $readme ]] || { echo "FAILED: $1 holds no README.txt" >&2; exit 1; }
failed=0
fail() {
    echo "FAILED: README.txt $*" >&2
    failed=1
}
bare=$(awk '!/\r$/ { n++ } END { print n + 0 }' "$readme")
[[ $bare == 0 ]] || fail "has $bare lines without CR LF"
text=$(tr -d '\r' <"$readme")
for wanted in 'bin\lyrano-reg.exe' 'bin\lreset.exe' \
    'lyrano-reg.exe export \Software\Lyrano lyrano-backup.reg' \
    'lyrano-reg.exe import lyrano-backup.reg'; do
    grep -q -F -- "$wanted" <<<"$text" || fail "lacks [$wanted]"
done
# The ZIP is lreset-<version>-win32.zip or -win64.zip; its README says so and names the other.
name=${package##*/}
bits=${name%.zip}
bits=${bits##*-win}
grep -q -F -- "This archive, $name, holds the programs for $bits-bit Windows." <<<"$text" ||
    fail "does not name its archive [$name] for $bits-bit Windows"
version=${name#lreset-}
version=${version%-win*}
for other in 64 32; do
    grep -q -F -- "lreset-$version-win$other.zip for $other-bit Windows" <<<"$text" ||
        fail "does not say which Windows lreset-$version-win$other.zip is for"
done
if grep -q -F -e '> lyrano-backup.reg' -e 'Both programs here' <<<"$text"; then
    fail "still backs up through > or places the programs beside itself"
fi
exit "$failed"
