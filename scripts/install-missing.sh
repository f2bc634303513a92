# SPDX-License-Identifier: MIT
# Sourced by the scripts that set a machine up: install_missing PACKAGE... installs, through
# apt-get, those of the Debian packages that are not installed yet (as root, or with sudo).
install_missing() {
    local missing=() p status
    for p in "$@"; do
        # dpkg-query fails for a package it has never heard of: that one is missing too.
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || status=""
        [[ $status == "install ok installed" ]] || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    local sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}
