#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What lyrano-reg's writing commands leave when the disk fails under them. Each command runs
# once cleanly, with fault_shim.c preloaded to list the calls it makes that change files of the
# hive's folder; then once per such call and per errno (EIO, ENOSPC) with that one call failing.
# After each run, with the shim gone:
#   - status 0: the hive exports as after the clean run, `check --full` passes and SQLite's
#     integrity_check says ok: a success is the whole change, and durable;
#   - other status: the hive exports as before the command (and where there was no hive there
#     is still none, not even a journal a later hive would take for its own), `check --full`
#     passes and integrity_check says ok: a failure changes nothing and is not paid for later;
#   - the command ended within its time limit.
# Prints one line per failing (command, call, errno) and a summary; exits 1 when any failed,
# 77 (skipped) when sqlite3 is missing.
# Usage: fault-sweep.sh LYRANO-REG FAULT-SHIM.so
# With FAULT_SWEEP_VERBOSE=1, the runs that pass get their line too.
set -euo pipefail

if (($# != 2)); then
    echo "usage: $0 LYRANO-REG FAULT-SHIM.so" >&2
    exit 2
fi
reg=$(realpath -e -- "$1")
shim=$(realpath -e -- "$2")
if ! command -v sqlite3 >/dev/null; then
    echo "fault-sweep: skipped, sqlite3 is not installed" >&2
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
# Stopped (ctest's timeout, Ctrl+C), the script still removes its folder.
trap 'exit 1' INT TERM HUP
# The shim compares the paths that /proc shows, where no link is left.
work=$(cd -- "$work" && pwd -P)
run=$work/run      # FAULT_DIR: the only folder whose files see failures
files=$work/files  # texts, exports and logs: never failed
seed=$work/seed    # the hive every command but new-hive starts from
hive=$run/hkcu.sqlite
fresh=$run/fresh.sqlite
mkdir -p "$run" "$files" "$seed" "$work/xdg"
# Nothing here may reach the user's own hive, nor inherit a shim from the caller.
export XDG_CONFIG_HOME=$work/xdg
unset LD_PRELOAD FAULT_DIR FAULT_LOG FAULT_AT FAULT_ERRNO
# A failure must end the command, not stall it; -k: a command stuck in its SIGTERM cleanup.
limit=(timeout -k 5 30)
errnos=(EIO ENOSPC)
verbose=${FAULT_SWEEP_VERBOSE:-0}
# Calls tried per command: all of them, up to `most` (each command here makes under a hundred,
# the import of 300 keys included, since SQLite writes its pages only when it commits). Above
# that, so that the sweep stays within minutes: the first and last `edge` calls, where the
# transaction starts and commits and the files are synced, closed and removed, and about
# `spread` calls evenly spaced between them, which are mostly alike pages of the log.
most=400
edge=50
spread=100

die() {
    echo "fault-sweep: $*" >&2
    exit 2
}

# --- The hive every command starts from, and the import's text ---

{
    printf 'Windows Registry Editor Version 5.00\n\n'
    cat <<'EOF'
[HKEY_CURRENT_USER\Software\Lyrano\Lyro]
"Width"=dword:00000400
"Langue"="Français, 日本語"
"Thème"="sombre"

[HKEY_CURRENT_USER\Software\Lyrano\Ldir\Dir]
"Dernier"="/home/hélène/Musique/東京"

[HKEY_CURRENT_USER\Software\Lyrano\Ldir\SizePos]
"Width"=dword:00000320
"Écran"=dword:00000002

[HKEY_CURRENT_USER\Software\Lyrano\Été\日本]
"Nom"="Hélène"
"Clé"=hex:c3,a9,e6,97,a5
"Fenêtre"=dword:00000001

[HKEY_CURRENT_USER\Software\Lyrano\Été\日本\東京]
"Saison"="夏, l'été"

EOF
    # A tree for the import to remove.
    for ((i = 1; i <= 40; ++i)); do
        printf '[HKEY_CURRENT_USER\\Software\\Lyrano\\Ancien\\Œuvre %03d]\n' "$i"
        printf '"Titre"="Chanson n°%d, 歌 %d"\n\n' "$i" "$i"
    done
} >"$files/seed.reg"
"$reg" --hive "$seed/hkcu.sqlite" import "$files/seed.reg" || die "cannot make the seed hive"

# A few hundred keys, after the removal of a tree the hive holds.
{
    printf 'Windows Registry Editor Version 5.00\n\n'
    printf '[-HKEY_CURRENT_USER\\Software\\Lyrano\\Ancien]\n\n'
    for ((i = 1; i <= 300; ++i)); do
        printf '[HKEY_CURRENT_USER\\Software\\Lyrano\\Importé\\Clé %03d\\日本 %d]\n' "$i" "$i"
        printf '"Durée"=dword:%08x\n"Titre"="Morceau n°%d — 曲 %d"\n\n' "$i" "$i" "$i"
    done
} >"$files/import.reg"

# --- The commands ---

cases=(set-new set-existing delete-value delete-tree import reset new-hive)

# Sets `target`, the hive file the command writes, and `args`, its arguments.
command_of() {
    target=$hive
    case $1 in
    set-new) args=(set '\Software\Lyrano\Été\日本\大阪\Café' 'Crème' '"brûlée, 焼き"') ;;
    set-existing) args=(set '\Software\Lyrano\Été\日本' 'Nom' '"Zoé, 陽子"') ;;
    delete-value) args=(delete '\Software\Lyrano\Été\日本' 'Clé') ;;
    delete-tree) args=(delete '\Software\Lyrano\Été' --yes) ;;
    import) args=(import "$files/import.reg") ;;
    reset) args=(reset --yes) ;;
    new-hive)
        target=$fresh
        args=(set '\Software\Lyrano\Été\日本' 'Première' 'dword:00000001')
        ;;
    *) die "no command $1" ;;
    esac
    args=(--hive "$target" "${args[@]}")
}

# Puts the folder back as the command finds it: the seed hive, or nothing for new-hive.
prepare() {
    rm -rf -- "$run"
    mkdir "$run"
    if [[ $target == "$hive" ]]; then
        cp -a -- "$seed/." "$run/"
    fi
}

# Runs the command with the shim; $1: the call to fail (0: none), $2: the errno. Sets `status`.
run_command() {
    rm -f -- "$files/calls"
    status=0
    "${limit[@]}" env LD_PRELOAD="$shim" FAULT_DIR="$run" FAULT_LOG="$files/calls" \
        FAULT_AT="$1" FAULT_ERRNO="$2" "$reg" "${args[@]}" \
        </dev/null >"$files/run.out" 2>"$files/run.err" || status=$?
}

# The hive's whole export into $1, by the program without the shim; its status otherwise.
export_hive() {
    "${limit[@]}" "$reg" --hive "$target" export >"$1" 2>"$files/export.err"
}

# The first line of file $1, cut after 160 characters: enough to tell one failure from another
# in a table that may have hundreds of lines.
first_line() {
    local line
    line=$(head -n 1 -- "$1" | tr -d '\r')
    if ((${#line} > 160)); then
        line="${line:0:160}..."
    fi
    printf '%s' "$line"
}

# Checks what the last run left, given its `status`; $1: the export the hive must have, or
# nothing where there must be no hive. Sets `problems`, one entry per check that failed.
check_left() {
    local want=$1 est=0 cst=0 verdict suffix left=()
    problems=()
    if ((status == 124 || status == 137)); then
        problems+=("hung: killed by timeout")
    fi
    if ((status != 0)) && [[ ! -s $files/run.err ]]; then
        problems+=("exit $status without a message")
    fi
    if [[ -z $want ]]; then
        # A log or journal alone is as bad as a hive: the next hive made here would take it
        # for its own.
        for suffix in "" -wal -journal -shm; do
            if [[ -e $target$suffix || -L $target$suffix ]]; then
                left+=("${target##*/}$suffix")
            fi
        done
        if ((${#left[@]} == 0)); then
            return 0
        fi
        problems+=("failed, yet left ${left[*]}")
    fi
    if [[ ! -f $target ]]; then
        # (sqlite3 would make an empty database there and find it sound.)
        if [[ -n $want ]]; then
            problems+=("the hive file is gone")
        fi
        return 0
    fi
    # Whatever a run left must not stand in the way of the next command: export, check.
    export_hive "$files/after.reg" || est=$?
    if ((est != 0)); then
        problems+=("export refused ($est): $(first_line "$files/export.err")")
    elif [[ -n $want ]] && ! cmp -s -- "$want" "$files/after.reg"; then
        if ((status == 0)); then
            problems+=("exit 0 but the change is not all there")
        else
            problems+=("failed but changed the hive")
        fi
    fi
    "${limit[@]}" "$reg" --hive "$target" check --full >/dev/null 2>"$files/check.err" || cst=$?
    if ((cst != 0)); then
        problems+=("check --full $cst: $(first_line "$files/check.err")")
    fi
    # Last, since SQLite's own close empties a log that lyrano-reg should have coped with.
    verdict=$(sqlite3 "$target" 'PRAGMA integrity_check' 2>&1) || verdict="failed: $verdict"
    if [[ $verdict != ok ]]; then
        problems+=("integrity_check: ${verdict//$'\n'/ | }")
    fi
}

# The calls to fail, out of $1.
pick_calls() {
    local count=$1 i
    local step=1
    if ((count > most)); then
        step=$(((count - 2 * edge + spread - 1) / spread))
    fi
    for ((i = 1; i <= count; ++i)); do
        if ((i <= edge || i > count - edge || (i - edge) % step == 0)); then
            echo "$i"
        fi
    done
}

# --- The sweep ---

failed=0
summary=()
printf '%-12s %5s %-6s %-30s %4s  %s\n' command call errno "failed call" exit "what is wrong"
for name in "${cases[@]}"; do
    command_of "$name"
    prepare
    before=  # new-hive: no hive, rather than an export
    if [[ $target == "$hive" ]]; then
        before=$files/$name.before
        export_hive "$before" || die "$name: cannot export the seed hive"
    fi
    run_command 0 EIO
    ((status == 0)) || die "$name: fails without a fault ($status): $(first_line "$files/run.err")"
    calls=$(wc -l <"$files/calls")
    ((calls > 0)) || die "$name: the shim saw no call; is FAULT_DIR right?"
    export_hive "$files/$name.expected" || die "$name: no export after a clean run"
    if [[ -n $before ]] && cmp -s -- "$before" "$files/$name.expected"; then
        die "$name: a clean run changes nothing, so nothing would be tested"
    fi
    check_left "$files/$name.expected"
    ((${#problems[@]} == 0)) || die "$name: a clean run leaves: ${problems[*]}"

    tried=0
    bad=0
    picked=$(pick_calls "$calls")
    for i in $picked; do
        for errno in "${errnos[@]}"; do
            prepare
            run_command "$i" "$errno"
            call=$(sed -n "${i}p" "$files/calls" | cut -d ' ' -f 2-)
            call=${call//"$run"/.}
            want=$files/$name.expected
            if ((status != 0)); then
                want=$before
            fi
            check_left "$want"
            if [[ -z $call ]]; then
                problems+=("call $i never came: the command's calls vary between runs")
            fi
            tried=$((tried + 1))
            if ((${#problems[@]} > 0)); then
                bad=$((bad + 1))
            elif ((verbose)); then
                problems=(ok)
            fi
            if ((${#problems[@]} > 0)); then
                message=$(first_line "$files/run.err")
                joined=$(printf '%s; ' "${problems[@]}")
                printf '%-12s %5d %-6s %-30s %4d  %s%s\n' "$name" "$i" "$errno" "$call" \
                    "$status" "${joined%; }" "${message:+ [$message]}"
            fi
        done
    done
    summary+=("$(printf '%-12s %5d calls, %4d runs, %4d failed' "$name" "$calls" "$tried" "$bad")")
    failed=$((failed + bad))
done

echo
printf '%s\n' "${summary[@]}"
echo "$failed failed run(s), in ${SECONDS}s"
((failed == 0))
