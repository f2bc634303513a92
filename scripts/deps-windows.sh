#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the Windows cross build and its test run need on Debian 12, where missing: the
# mingw-w64 compilers (POSIX threads) for 64-bit and 32-bit Windows, Wine to run the result,
# and a virtual display with a window manager for its windows, and the system fonts that Wine
# on a desktop finds beside its own: DejaVu, whose bold oblique the window's captions use where
# MS Sans Serif cannot slant, and Liberation, which Wine's packages recommend. Then what makes
# and checks the Windows packages: wixl and msitools for the MSI, icoutils and Python to read
# the programs' resources back. Only scripts/build-windows.sh uses this; building and testing
# lreset on Linux needs scripts/deps.sh alone.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"

packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    binutils-mingw-w64-x86-64
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
    wine wine64 libgtest-dev libcli11-dev cmake ninja-build xvfb openbox
    fonts-wine fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 xdotool
    wixl msitools icoutils python3 osslsigncode openssl
)
install_missing "${packages[@]}"
