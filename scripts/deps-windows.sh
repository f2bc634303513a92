#!/usr/bin/env bash
# Installs what the Windows cross build and its test run need on Debian 12, where missing: the
# mingw-w64 compilers (POSIX threads) and Wine to run the result. Only CI's Windows step uses
# this; building and testing lreset itself needs scripts/deps.sh alone.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"

packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    binutils-mingw-w64-x86-64 wine wine64 libgtest-dev libcli11-dev cmake ninja-build
)
install_missing "${packages[@]}"
