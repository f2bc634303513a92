# SPDX-License-Identifier: MIT
# Sourced by the scripts that set a machine up: install_missing PACKAGE... installs, through
# apt-get, those of the Debian packages that are not installed yet (as root, or with sudo).
# apt_get ARGS... runs apt-get the same way for the scripts that call it themselves.
#
# Another package manager may hold apt's locks (unattended-upgrades on a desktop, a software
# centre): both wait for it, saying so once, for up to kAptLockWait seconds, instead of failing
# with "Could not get lock".
kAptLockWait=${LRESET_APT_LOCK_WAIT:-600}

# The PID holding one of apt's or dpkg's locks, or nothing. lslocks (util-linux, always there)
# sees the POSIX locks that apt and dpkg take.
# Read whole first, so that awk stopping at the first holder cannot cut lslocks short; a
# lslocks that cannot look says nobody, and apt's own wait covers the rest.
apt_lock_holder() {
    local locks
    locks=$(lslocks -n -o PATH,PID 2>/dev/null) || return 0
    awk '$1 ~ /^\/var\/lib\/(dpkg\/lock(-frontend)?|apt\/lists\/lock|apt\/archives\/lock)$/ {
        print $2; exit }' <<<"$locks"
}

apt_get() {
    local sudo_cmd=() holder waited=0
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    while holder=$(apt_lock_holder) && [[ -n $holder ]] && ((waited < kAptLockWait)); do
        if ((waited == 0)); then
            echo "Waiting for another package manager to finish (process $holder holds apt's" \
                "lock; up to ${kAptLockWait} s)..." >&2
        fi
        sleep 2
        waited=$((waited + 2))
    done
    # The lock may be taken again between the look and the call: dpkg's lock is waited for by
    # apt itself for the rest of the time.
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get \
        -o DPkg::Lock::Timeout=$((kAptLockWait > waited ? kAptLockWait - waited : 1)) "$@"
}

install_missing() {
    local missing=() p status
    for p in "$@"; do
        # dpkg-query fails for a package it has never heard of: that one is missing too.
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || status=""
        [[ $status == "install ok installed" ]] || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
}
