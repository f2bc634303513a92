#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The setup scripts' apt_get while another package manager holds apt's and dpkg's locks (as
# unattended-upgrades does on a desktop): it says once that it waits, waits until the holder
# lets go, then runs and succeeds. The holder is a process that takes the same POSIX locks as
# apt for 20 s and leaves a mark when it lets go; apt_get must end after that mark. The apt call
# is an install of a package that is there already, which needs the lock and no network.
# Skipped (77) where it cannot run: not root, or no apt.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null || { echo "needs root and apt"; exit 77; }
source scripts/install-missing.sh
work=$(mktemp -d)
holder_pid=""
cleanUp() {
    [[ -z $holder_pid ]] || kill "$holder_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanUp EXIT

python3 - "$work/released" >"$work/held" <<'PY' &
import fcntl, sys, time
locks = [open(p, "a") for p in ("/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock",
                                 "/var/lib/apt/lists/lock")]
for f in locks:
    fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(20)
open(sys.argv[1], "w").close()
PY
holder_pid=$!
for _ in $(seq 100); do
    [[ -s $work/held ]] && break
    sleep 0.1
done
[[ -s $work/held ]] || { echo "FAILED: the holder did not take the locks" >&2; exit 1; }

status=0
apt_get install -y -qq coreutils >"$work/out" 2>&1 || status=$?
cat "$work/out"
[[ $status == 0 ]] || { echo "FAILED: apt_get ended with $status while the lock was held" >&2; exit 1; }
[[ -e $work/released ]] || { echo "FAILED: apt_get ended before the lock was let go" >&2; exit 1; }
grep -q "Waiting for another package manager" "$work/out" ||
    { echo "FAILED: apt_get did not say that it waits" >&2; exit 1; }
echo "apt_get waited for the lock, then ran"
