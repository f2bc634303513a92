# SPDX-License-Identifier: MIT
# Sourced by the scripts that start background programs (a display, a window manager, lreset).
# running PID: whether the process still runs. A child that has ended stays a zombie until it
# is waited for, and kill -0 still reaches it, so its state is asked instead.
running() {
    local state
    state=$(ps -o stat= -p "$1") && [[ $state != Z* ]]
}
# stop PID NAME: a process that has already ended is nothing to stop, and is said so; one that
# runs and cannot be stopped would outlive the run, which is a failure.
stop() {
    [[ -n $1 ]] || return 0
    if ! running "$1"; then
        echo "($2 had already ended)"
        return 0
    fi
    kill "$1" || { echo "${0##*/}: could not stop $2 (pid $1)" >&2; return 1; }
}
