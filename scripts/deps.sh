#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that building, running and testing lreset need, where they
# are missing. Run as root (or with sudo available).
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-tools-dev qt6-tools-dev-tools libgl-dev libfontconfig-dev libx11-dev libxcb1-dev
    fonts-liberation2
    libsqlite3-dev sqlite3 libjpeg62-turbo python3
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev man-db
    xvfb xauth x11-utils imagemagick
    dbus-daemon at-spi2-core python3-pyatspi
)
install_missing "${packages[@]}"
