#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sources the bash completion as bash-completion would and asks it what it offers: commands,
# options, and the key paths and value names of a hive made here.
# Usage: check-bash-completion.sh COMPLETION_FILE PROGRAM_DIR
set -euo pipefail
completion=$1
export PATH="$2:$PATH"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hive=$work/hive.sqlite
lyrano-reg --hive "$hive" reset --yes >/dev/null

# shellcheck source=/dev/null
source "$completion"
failures=0
# expect WANTED WORD...: completing the last WORD of the command line WORD... offers WANTED
# (the offers joined by blanks).
expect() {
    local wanted=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _lyrano_reg
    local got="${COMPREPLY[*]}"
    if [[ $got != "$wanted" ]]; then
        echo "completing [$*]: wanted [$wanted], got [$got]" >&2
        failures=$((failures + 1))
    fi
}

expect "export" lyrano-reg ex
expect "restrict reset" lyrano-reg --hive "$hive" re
expect "--utf16 --utf8" lyrano-reg export --u
expect "--help --yes" lyrano-reg reset -
expect '\\Software\\Lyrano\\Ldir\\SizePos' lyrano-reg --hive "$hive" query '\\Software\\Lyrano\\Ldir\\S'
expect "'\\Software\\Lyrano\\Lyro'" lyrano-reg --hive "$hive" grant "'\\Software\\Lyrano\\Ly"
expect "pTop pLeft pWidth pHeight" lyrano-reg --hive "$hive" delete '\\Software\\Lyrano\\Lyro' p
# A KEY typed whole in quotes, as the manual's examples write it, names the same key.
expect "pTop pLeft pWidth pHeight" lyrano-reg --hive "$hive" query "'\\Software\\Lyrano\\Lyro'" p
expect "pTop" lyrano-reg --hive "$hive" set '"\Software\Lyrano\Lyro"' pT
expect "" lyrano-reg --hive "$hive" check ""

if ! registered=$(complete -p lyrano-reg) ||
    [[ $registered != "complete -F _lyrano_reg lyrano-reg" ]]; then
    echo "the completion is not registered for lyrano-reg" >&2
    failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "bash completion completes"
