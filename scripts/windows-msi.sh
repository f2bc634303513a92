#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes lreset's Windows Installer package from a Windows build: what the build installs (both
# programs, stripped, and the licence texts) packed with packaging/windows/lreset.wxs by wixl,
# then the PATH entry that wixl cannot express added to the package's tables with msibuild.
# The programs and the package are signed (scripts/windows-sign.sh) when a certificate is given.
#   scripts/windows-msi.sh BUILD_DIR x86|x64 [VERSION]
# VERSION (up to three numbers, the package's ProductVersion padded with zeros) defaults to the
# project's. Prints the package's path, BUILD_DIR/lreset-<version>-<x86|x64>.msi, on its last
# line.
set -euo pipefail
usage="usage: scripts/windows-msi.sh BUILD_DIR x86|x64 [VERSION]"
build=$(realpath -m -- "${1:?$usage}")
arch=${2:?$usage}
cd "$(dirname "$0")/.."
case $arch in
    x86) win64=no ;;
    x64) win64=yes ;;
    *) echo "$usage" >&2; exit 1 ;;
esac
name_version=${3:-}
if [[ -z $name_version ]]; then
    name_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
    [[ -n $name_version ]] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
fi
# Windows Installer compares three numbers; the file is named as the ZIP is.
version=$name_version
while [[ $version =~ ^[0-9]+(\.[0-9]+)?$ ]]; do version+=.0; done
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    { echo "not a version of three numbers: $version" >&2; exit 1; }

# wixl reads the sources from the folder it runs in: the package's files are gathered there.
stage="$build/msi-$arch-$version"
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
# Signed after the strip, which would break a signature, and before wixl packs them.
./scripts/windows-sign.sh "$stage"/bin/*.exe >&2
cp resources/lreset.ico "$stage/"
msi="$build/lreset-$name_version-$arch.msi"
rm -f "$msi"
wxs="$PWD/packaging/windows/lreset.wxs"
said=$(cd "$stage" && wixl -a "$arch" -D Version="$version" -D Win64="$win64" -D BinDir=bin \
    -D DocDir=. -D Icon=lreset.ico -o "$msi" "$wxs" 2>&1) || { echo "$said" >&2; exit 1; }
[[ -s $msi ]] || { echo "wixl made no $msi: $said" >&2; exit 1; }

# The folder of lyrano-reg.exe at the end of the user's PATH (HKCU\Environment), with the
# component that installs it: = sets the variable, - takes the part out again on uninstall,
# [~]; keeps what was there before it; no * keeps it the user's, not the machine's.
# shellcheck disable=SC2016 # the backquotes quote SQL's names
msibuild "$msi" -q 'CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL,
    `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE,
    `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)'
# shellcheck disable=SC2016
msibuild "$msi" -q 'INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`)
    VALUES ('"'LyranoRegPath', '=-PATH', '[~];[INSTALLDIR]', 'LyranoRegExe'"')'
# Their standard places in the sequence, which wixl leaves out when it writes no Environment.
for action in RemoveEnvironmentStrings:3300 WriteEnvironmentStrings:5200; do
    # shellcheck disable=SC2016
    msibuild "$msi" -q 'INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`)
        VALUES ('"'${action%:*}', ${action#*:}"')'
done
./scripts/windows-sign.sh "$msi" >&2
rm -rf "$stage"
echo "$msi"
