#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes lreset's Windows Installer package from a Windows build: what the build installs (both
# programs, stripped, and the licence texts) packed with packaging/windows/lreset.wxs by wixl,
# then the PATH entry that wixl cannot express added to the package's tables with msibuild.
# The programs and the package are signed (scripts/windows-sign.sh) when a certificate is given.
#   scripts/windows-msi.sh BUILD_DIR x86|x64 [VERSION]
# VERSION (two or three numbers, the package's ProductVersion) defaults to the project's. Prints the package's path, BUILD_DIR/lreset-<version>-<x86|x64>.msi, on its last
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
# The package's version is the programs' own, as Apps and features shows it (DisplayVersion):
# Windows Installer takes two or three numbers and reads a missing third as 0.
version=$name_version
[[ $version =~ ^[0-9]+\.[0-9]+(\.[0-9]+)?$ ]] ||
    { echo "not a version of two or three numbers: $version" >&2; exit 1; }

# wixl reads the sources from the folder it runs in: the package's files are gathered there.
stage="$build/msi-$arch-$version"
rm -rf "$stage"
# The gathered files go on every way out: a folder of programs left in the build would be
# taken for the build's own.
trap 'rm -rf "$stage"' EXIT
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
# One product entry whatever is installed over it: a package of the same version (the other
# architecture's, or a rebuild) replaces the one installed, as a newer one does. wixl's
# MajorUpgrade finds only older versions; the flag "VersionMax inclusive" (0x200) on the row
# that finds them makes it find the same version too.
tables="$stage/tables"
mkdir -p "$tables"
msiinfo export "$msi" Upgrade | awk -F'\t' 'BEGIN { OFS = "\t" }
    NR > 3 && $7 ~ /^WIX_UPGRADE_DETECTED\r?$/ && int($5 / 512) % 2 == 0 { $5 += 512 }
    { print }' >"$tables/Upgrade.idt"
grep -q $'\t513\t' "$tables/Upgrade.idt" || { echo "no upgrade row to widen in $msi" >&2; exit 1; }
msibuild "$msi" -i "$tables/Upgrade.idt"
# The uninstall entry's InstallLocation and help link (the README beside the programs) are
# properties with the install folder in them, set once the folder is known (custom action
# type 51 after CostFinalize), which wixl cannot express.
# shellcheck disable=SC2016
msibuild "$msi" -q 'INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`)
    VALUES ('"'SetArpInstallLocation', 51, 'ARPINSTALLLOCATION', '[INSTALLDIR]'"')'
# shellcheck disable=SC2016
msibuild "$msi" -q 'INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`)
    VALUES ('"'SetArpHelpLink', 51, 'ARPHELPLINK', '[INSTALLDIR]README.txt'"')'
for action in SetArpInstallLocation:1001 SetArpHelpLink:1002; do
    # shellcheck disable=SC2016
    msibuild "$msi" -q 'INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`)
        VALUES ('"'${action%:*}', ${action#*:}"')'
done
./scripts/windows-sign.sh "$msi" >&2
echo "$msi"
