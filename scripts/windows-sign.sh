#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Signs Windows programs and installers in place (Authenticode, with osslsigncode), with the
# certificate the build is given:
#   LRESET_SIGN_PKCS12        a PKCS#12 file holding the certificate and its private key
#   LRESET_SIGN_PASSWORD      its password (from the environment, never the command line)
#   LRESET_SIGN_TIMESTAMP_URL a timestamping server (RFC 3161), so that the signature outlives
#                             the certificate; none when empty
# Without LRESET_SIGN_PKCS12 nothing is signed and the script says so. Fails when a file cannot
# be signed. scripts/build-windows.sh makes a throwaway certificate when none is given.
# Usage: scripts/windows-sign.sh FILE...
set -euo pipefail
if [[ -z ${LRESET_SIGN_PKCS12:-} ]]; then
    echo "windows-sign: no LRESET_SIGN_PKCS12, so $# file(s) left unsigned" >&2
    exit 0
fi
[[ -r $LRESET_SIGN_PKCS12 ]] || { echo "windows-sign: cannot read $LRESET_SIGN_PKCS12" >&2; exit 1; }
timestamp=()
[[ -z ${LRESET_SIGN_TIMESTAMP_URL:-} ]] || timestamp=(-ts "$LRESET_SIGN_TIMESTAMP_URL")
password_file=$(mktemp)
trap 'rm -f "$password_file" "${signed:-}"' EXIT
printf '%s' "${LRESET_SIGN_PASSWORD:-}" >"$password_file"
for file in "$@"; do
    signed="$file.signed"
    rm -f "$signed"
    if ! said=$(osslsigncode sign -pkcs12 "$LRESET_SIGN_PKCS12" -readpass "$password_file" \
        -n lreset -i https://lreset.org/ -h sha256 "${timestamp[@]}" -in "$file" \
        -out "$signed" 2>&1); then
        echo "windows-sign: cannot sign $file: $said" >&2
        exit 1
    fi
    mv -f -- "$signed" "$file"
    echo "signed $file"
done
