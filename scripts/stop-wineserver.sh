# SPDX-License-Identifier: MIT
# Sourced by the scripts that run Wine: stop_wineserver ends the server of $WINEPREFIX and
# whatever still runs under it. Wine 8's `wineserver --kill` ends with 0 when it stopped a
# server, and with 1, silently, when none was running, which is said as such. A server that is
# still there after a minute, or a kill that fails for another reason, is reported and makes
# stop_wineserver fail.
stop_wineserver() {
    local said status=0
    said=$(timeout 60 wineserver --kill 2>&1) || status=$?
    if ((status == 0)); then
        return 0
    fi
    if ((status == 1)) && [[ -z $said ]]; then
        echo "(no wineserver was running on $WINEPREFIX)"
        return 0
    fi
    if ((status == 124)); then
        echo "wineserver on $WINEPREFIX did not end within 60 s" >&2
    else
        echo "wineserver --kill on $WINEPREFIX failed (exit $status): $said" >&2
    fi
    return 1
}
