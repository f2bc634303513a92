#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Windows programs as the loader meets them, read without running them (the build machine
# cannot run 32-bit code): each is a PE image of the architecture (PE32 for i686, PE32+ for
# x86_64), of the subsystem it was built for (gui: a window, console: a console program), it
# declares Windows 7 (6.1) as its oldest Windows, and it imports only DLLs that come with
# Windows. A DLL of the compiler (libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll)
# would mean the static link failed and the program would not start on its own. Prints each program's format, subsystem and DLLs; fails for every
# program that differs, or that objdump cannot read.
# Usage: check-pe.sh i686|x86_64 gui|console EXE...
set -euo pipefail

usage() {
    echo "usage: $0 i686|x86_64 gui|console EXE..." >&2
    exit 2
}
(($# >= 3)) || usage
arch=$1 kind=$2
shift 2
case $arch in
    i686) format=pei-i386 magic='(PE32)' ;;
    x86_64) format=pei-x86-64 magic='(PE32+)' ;;
    *) usage ;;
esac
case $kind in
    gui) subsystem='(Windows GUI)' ;;
    console) subsystem='(Windows CUI)' ;;
    *) usage ;;
esac
objdump=$arch-w64-mingw32-objdump

# What the programs, their tests and the benchmark import, upper case; each ships with every
# Windows. One more is a decision to take here, not a surprise.
# COMCTL32 is the gauge example's trackbar.
system_dlls=(ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSIMG32.DLL MSVCRT.DLL OLE32.DLL
    SHELL32.DLL USER32.DLL)

failed=0
for exe in "$@"; do
    problems=()
    if ! dump=$("$objdump" -p -- "$exe" 2>&1); then
        echo "FAILED: $exe: $objdump cannot read it: ${dump//$'\n'/ }" >&2
        failed=1
        continue
    fi
    found_format=$(sed -n 's/.*file format \(.*\)$/\1/p' <<<"$dump")
    [[ $found_format == "$format" ]] || problems+=("file format [$found_format], not $format")
    found_magic=$(awk '$1 == "Magic" { print $3 }' <<<"$dump")
    [[ $found_magic == "$magic" ]] || problems+=("magic [$found_magic], not $magic")
    found_subsystem=$(awk '$1 == "Subsystem" { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' \
        <<<"$dump")
    [[ $found_subsystem == "$subsystem" ]] ||
        problems+=("subsystem [$found_subsystem], not $subsystem")
    # Windows 7 as the oldest Windows, in both places the loader reads.
    for field in OSystemVersion SubsystemVersion; do
        found=$(awk -v major="Major$field" -v minor="Minor$field" \
            '$1 == major { m = $2 } $1 == minor { n = $2 } END { print m "." n }' <<<"$dump")
        [[ $found == 6.1 ]] || problems+=("$field [$found], not 6.1 (Windows 7)")
    done
    dlls=$(awk '$1 == "DLL" && $2 == "Name:" { print toupper($3) }' <<<"$dump")
    [[ -n $dlls ]] || problems+=("imports no DLL at all (no import table read)")
    for dll in $dlls; do
        allowed=0
        for system_dll in "${system_dlls[@]}"; do
            [[ $dll != "$system_dll" ]] || allowed=1
        done
        ((allowed)) || problems+=("imports $dll, which is not a Windows DLL")
    done
    if ((${#problems[@]})); then
        for problem in "${problems[@]}"; do
            echo "FAILED: $exe: $problem" >&2
        done
        failed=1
    else
        echo "$exe: $found_format $found_magic $found_subsystem, ${dlls//$'\n'/ }"
    fi
done
exit "$failed"
