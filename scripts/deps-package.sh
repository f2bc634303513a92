#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, where missing, what scripts/ci-package.sh needs besides the build's own packages:
# dpkg-buildpackage and debhelper, the checkers a distribution runs, and a window manager to run
# lreset under.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"

packages=(
    dpkg-dev debhelper lintian desktop-file-utils appstream man-db
    xvfb xauth x11-utils xdotool openbox imagemagick
)
install_missing "${packages[@]}"
