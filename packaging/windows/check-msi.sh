#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lreset's Windows Installer package as a user meets it, under Wine in the prefix of the caller
# (WINEPREFIX; scripts/build-windows.sh sets it up): built by scripts/windows-msi.sh, installed
# without rights beyond the user's (msiexec /qn), then replaced by a package of the next
# version, then removed.
#   packaging/windows/check-msi.sh BUILD_DIR x86|x64 [OTHER_BUILD_DIR x86|x64]
# Installed: both programs and the licences in %LOCALAPPDATA%\Programs\lreset, lyrano-reg.exe
# starts from there, the Start menu's lreset.lnk points at lreset.exe there, one entry of the
# product in the uninstall list with its version and publisher, and that folder once on the
# user's PATH; the entry's version is the programs', its InstallLocation that folder, its help
# link the README installed there, which has a Start-menu entry too. Upgraded: the same, with
# one entry of the new version. Removed: none of it left. Then the pairs that must end with one
# product: a rebuild of the same version over it, an older version over a newer one (refused),
# and, given the other architecture's build, each architecture over the other (one entry, one
# architecture's files, PATH once), each pair removed whole.
# Prints one FAILED line per fault and exits 1 when there is any.
set -euo pipefail
# A registry query that fails inside $(...) ends the check, as it would outside.
shopt -s inherit_errexit
usage="usage: packaging/windows/check-msi.sh BUILD_DIR x86|x64 [OTHER_BUILD_DIR x86|x64]"
build=$(realpath -m -- "${1:?$usage}")
arch=${2:?$usage}
other_build=${3:+$(realpath -m -- "$3")}
other_arch=${4:-}
[[ -z $other_build || -n $other_arch ]] || { echo "$usage" >&2; exit 2; }
cd "$(dirname "$0")/../.."
[[ -n ${WINEPREFIX:-} ]] || { echo "FAILED: no WINEPREFIX to install into" >&2; exit 1; }
# A shortcut installed under Wine would also reach the build machine's own menus.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# The packages: this version's, and the next one's, made of the same build.
said=$(./scripts/windows-msi.sh "$build" "$arch")
msi=${said##*$'\n'}
version=$(msiinfo export "$msi" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p')
[[ $version =~ ^[0-9]+\.[0-9]+(\.[0-9]+)?$ ]] || { echo "FAILED: $msi has no ProductVersion" >&2; exit 1; }
IFS=. read -r major minor patch <<<"$version"
next="$major.$minor.$((${patch:-0} + 1))"
said=$(./scripts/windows-msi.sh "$build" "$arch" "$next")
next_msi=${said##*$'\n'}
# Made for this check only: it does not stay beside the real package.
trap 'rm -f "$next_msi"' EXIT
program_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")

# Where this prefix's user keeps programs and Start-menu entries, in Windows' and Unix's terms.
folders=$(timeout 60 wine cmd /c 'echo %LOCALAPPDATA%^|%APPDATA%' | tr -d '\r')
local_app_data=${folders%%|*}
app_data=${folders#*|}
[[ -n $local_app_data && -n $app_data ]] || { echo "FAILED: no user folders in $folders" >&2; exit 1; }
install_dir="$local_app_data\\Programs\\lreset"
unix_install_dir=$(timeout 60 winepath -u "$install_dir")
unix_programs=$(timeout 60 winepath -u "$local_app_data\\Programs")
shortcut=$(timeout 60 winepath -u "$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\lreset.lnk")
programs_before=no
[[ -d $unix_programs ]] && programs_before=yes

# A registry key and everything below it as reg query shows it; nothing when it does not exist.
# reg ends with 1 for a missing key and for any other failure alike: its words tell them apart.
reg_tree() {
    local said status=0
    said=$(timeout 60 wine reg query "$1" /s 2>&1) || status=$?
    said=${said//$'\r'/}
    if ((status == 0)); then
        printf '%s\n' "$said"
    elif ((status != 1)) || [[ $said != *"Unable to find the specified registry key"* ]]; then
        echo "FAILED: reg query $1 ended with $status: $said" >&2
        return 1
    fi
}

# The product's entries in the uninstall list, one line each: version, then publisher. Wine
# keeps every product's entry below HKEY_LOCAL_MACHINE (a 32-bit package's in its 32-bit view,
# Wow6432Node), where Windows keeps a per-user product's below HKEY_CURRENT_USER: all are read.
uninstall_entries() {
    local software
    for software in 'HKCU\Software' 'HKLM\Software' 'HKLM\Software\Wow6432Node'; do
        reg_tree "$software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" || exit 1
    done | awk '
        function show() { if (name == "lreset") print version " " publisher }
        /^HKEY_/ { show(); name = version = publisher = ""; next }
        $1 == "DisplayName" { name = substr($0, index($0, $3)) }
        $1 == "DisplayVersion" { version = $3 }
        $1 == "Publisher" { publisher = substr($0, index($0, $3)) }
        END { show() }'
}

# The product's entry's value NAME (InstallLocation, HelpLink...), as reg shows it.
entry_value() {
    local software
    for software in 'HKCU\Software' 'HKLM\Software' 'HKLM\Software\Wow6432Node'; do
        reg_tree "$software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" || exit 1
    done | awk -v wanted="$1" '
        function show() { if (name == "lreset" && value != "") print value }
        /^HKEY_/ { show(); name = value = ""; next }
        $1 == "DisplayName" { name = substr($0, index($0, $3)) }
        $1 == wanted { value = substr($0, index($0, $3)) }
        END { show() }'
}

# How many times the install folder is on the user's PATH.
on_path() {
    # Through the environment: awk -v would read the backslashes as escapes.
    reg_tree 'HKCU\Environment' | DIR=$install_dir awk '
        toupper($1) == "PATH" {
            dir = ENVIRON["DIR"]
            value = substr($0, index($0, $3))
            n = split(value, parts, ";")
            for (i = 1; i <= n; i++) if (parts[i] == dir || parts[i] == dir "\\") count++
        }
        END { print count + 0 }'
}

msiexec() {
    local status=0
    timeout 300 wine msiexec "$@" /qn || status=$?
    ((status == 0)) || fail "msiexec $* ended with $status"
}

check_installed() {
    local wanted=$1 file entries started count
    for file in lreset.exe lyrano-reg.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
        [[ -f $unix_install_dir/$file ]] || fail "$wanted: $install_dir\\$file is not there"
    done
    if ! started=$(timeout 60 wine "$unix_install_dir/lyrano-reg.exe" --version 2>&1 | tr -d '\r'); then
        fail "$wanted: lyrano-reg.exe --version from $install_dir failed: $started"
    elif [[ $started != "lyrano-reg $program_version" ]]; then
        fail "$wanted: lyrano-reg.exe --version said [$started]"
    fi
    if [[ ! -f $shortcut ]]; then
        fail "$wanted: no Start-menu shortcut $shortcut"
    elif ! grep -a -q -F -- "$install_dir\\lreset.exe" "$shortcut"; then
        fail "$wanted: $shortcut does not point at $install_dir\\lreset.exe"
    fi
    entries=$(uninstall_entries)
    [[ $entries == "$wanted the lreset authors" ]] ||
        fail "$wanted: the uninstall list holds [${entries//$'\n'/|}], not one entry of $wanted"
    local location help
    location=$(entry_value InstallLocation)
    [[ ${location%\\} == "$install_dir" ]] ||
        fail "$wanted: the entry's InstallLocation is [$location], not $install_dir"
    help=$(entry_value HelpLink)
    [[ $help == "$install_dir\\README.txt" ]] ||
        fail "$wanted: the entry's HelpLink is [$help], not $install_dir\\README.txt"
    [[ -f $unix_install_dir/README.txt ]] || fail "$wanted: no README.txt beside the programs"
    [[ -f ${shortcut%/*}/lreset\ README.lnk ]] || fail "$wanted: no Start-menu entry for the README"
    count=$(on_path)
    [[ $count == 1 ]] || fail "$wanted: $install_dir is $count times on the user's PATH"
}

echo "== installing $msi"
msiexec /i "$msi"
check_installed "$version"

echo "== upgrading to $next_msi"
msiexec /i "$next_msi"
check_installed "$next"

# Nothing of the product is left once PACKAGE is removed.
check_removed() {
    local package=$1 entries count left
    msiexec /x "$package"
    [[ ! -e $unix_install_dir ]] || fail "removed: $install_dir is still there"
    if [[ $programs_before == no && -e $unix_programs ]]; then
        fail "removed: $local_app_data\\Programs, made by the install, is still there"
    fi
    [[ ! -e $shortcut ]] || fail "removed: the Start-menu shortcut is still there"
    [[ ! -e ${shortcut%/*}/lreset\ README.lnk ]] || fail "removed: the README's entry is still there"
    entries=$(uninstall_entries)
    [[ -z $entries ]] || fail "removed: the uninstall list still holds [${entries//$'\n'/|}]"
    count=$(on_path)
    [[ $count == 0 ]] || fail "removed: $install_dir is still on the user's PATH"
    left=$(reg_tree 'HKCU\Software\lreset')
    [[ -z $left ]] || fail "removed: HKCU\\Software\\lreset is still there"
}

# The architecture of the installed lreset.exe, as objdump names the format.
installed_format() {
    local dump
    dump=$("$1-w64-mingw32-objdump" -f "$unix_install_dir/lreset.exe" 2>/dev/null) || return 0
    sed -n 's/.*file format \(.*\)$/\1/p' <<<"$dump"
}

# One entry, the files of one architecture (FORMAT) and PATH once after one package was
# installed over another.
check_one_product() {
    local what=$1 wanted=$2 format=$3 entries count found
    entries=$(uninstall_entries)
    [[ $entries == "$wanted the lreset authors" ]] ||
        fail "$what: the uninstall list holds [${entries//$'\n'/|}], not one entry of $wanted"
    found=$(installed_format x86_64)
    [[ $found == "$format" ]] || fail "$what: the installed lreset.exe is [$found], not $format"
    count=$(on_path)
    [[ $count == 1 ]] || fail "$what: $install_dir is $count times on the user's PATH"
}

echo "== removing it"
check_removed "$next_msi"

[[ $program_version == "$version" ]] ||
    fail "the package's version $version is not the programs' $program_version"
own_format=$(x86_64-w64-mingw32-objdump -f "$build/src/win32/lreset.exe" |
    sed -n 's/.*file format \(.*\)$/\1/p')

echo "== a rebuild of the same version installed over it: it replaces it"
# The rebuild is made at the package's own name: the package steps aside for it, then back.
rebuilt="$build/rebuilt.msi"
trap 'rm -f "$next_msi" "$rebuilt" "$msi.first"' EXIT
mv -f -- "$msi" "$msi.first"
said=$(./scripts/windows-msi.sh "$build" "$arch")
mv -f -- "$msi" "$rebuilt"
mv -f -- "$msi.first" "$msi"
msiexec /i "$msi"
msiexec /i "$rebuilt"
check_one_product "a rebuild over $version" "$version" "$own_format"
check_removed "$rebuilt"

echo "== an older version over a newer one: refused, the newer one stays"
msiexec /i "$next_msi"
status=0
timeout 300 wine msiexec /i "$msi" /qn || status=$?
((status != 0)) || fail "$msi installed over the newer $next_msi"
check_one_product "an older over a newer" "$next" "$own_format"
check_removed "$next_msi"

if [[ -n $other_build ]]; then
    other_said=$(./scripts/windows-msi.sh "$other_build" "$other_arch")
    other_msi=${other_said##*$'\n'}
    other_format=$(x86_64-w64-mingw32-objdump -f "$other_build/src/win32/lreset.exe" |
        sed -n 's/.*file format \(.*\)$/\1/p')
    trap 'rm -f "$next_msi" "$rebuilt" "$other_msi"' EXIT
    echo "== $other_arch over $arch, then $arch over $other_arch: each replaces the other"
    msiexec /i "$msi"
    msiexec /i "$other_msi"
    check_one_product "$other_arch over $arch" "$version" "$other_format"
    msiexec /i "$msi"
    check_one_product "$arch over $other_arch" "$version" "$own_format"
    check_removed "$msi"
fi

((failed == 0)) && echo "installed, upgraded, replaced and removed as expected: $msi, $next_msi"
exit "$failed"
