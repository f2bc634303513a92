# SPDX-License-Identifier: MIT
# Sourced by the keyboard tests. waitForWindow NAME SCRATCH_DIR waits up to 60 s for a visible
# window named NAME and prints its X id. xdotool search ends with 1 while no such window is
# there; what it last said is shown when none ever came.
waitForWindow() {
    local ids said
    for _ in $(seq 300); do
        if ids=$(xdotool search --onlyvisible --name "^$1\$" 2>"$2/search.err"); then
            echo "${ids%%$'\n'*}"
            return 0
        fi
        sleep 0.2
    done
    said=$(<"$2/search.err")
    echo "FAILED: no window \"$1\" appeared; xdotool's last search said: ${said:-nothing}" >&2
    return 1
}
