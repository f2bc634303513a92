#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a folder of its own, as cmake --install does for a user, and checks
# that lyrano-reg, its manual page and its bash completion are where the system looks for
# them. Usage: check-installed.sh BUILD_DIR INSTALL_ROOT VERSION
set -euo pipefail
build=$1 root=$2 version=$3
rm -rf "$root"
cmake --install "$build" --prefix "$root" >/dev/null

got=$("$root/bin/lyrano-reg" --version)
if [[ $got != "lyrano-reg $version" ]]; then
    echo "installed lyrano-reg --version says [$got], not [lyrano-reg $version]" >&2
    exit 1
fi
# man finds the page by name along MANPATH, as after an install into /usr/local.
page=$(MANPATH="$root/share/man" man -w lyrano-reg)
if [[ $page != "$root/share/man/man1/lyrano-reg.1.gz" ]]; then
    echo "man finds [$page] for lyrano-reg" >&2
    exit 1
fi
# The whole page first, then the match: grep -q stopping early must not cut man short.
text=$(MANPATH="$root/share/man" MANWIDTH=80 man lyrano-reg)
if ! grep -q "lyrano-reg - read and change" <<<"$text"; then
    echo "the installed manual page does not say what lyrano-reg is" >&2
    exit 1
fi
completion="$root/share/bash-completion/completions/lyrano-reg"
# shellcheck source=/dev/null
source "$completion"
COMP_WORDS=(lyrano-reg ex) COMP_CWORD=1
_lyrano_reg
if [[ ${COMPREPLY[*]} != export ]]; then
    echo "the installed completion gives [${COMPREPLY[*]}] for ex" >&2
    exit 1
fi
echo "installed: $root/bin/lyrano-reg, its manual page and its completion"
