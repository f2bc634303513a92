#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lyrano-reg when other programs share the hive, and when it is stopped half-way.
#
# Part 1, several writers at once: four loops work on one hive for DURATION seconds, one
# resetting, one importing a text that removes a tree and writes it again (French and CJK
# names), one setting and deleting values and a key below \Software\Lyrano\Été\日本, one
# exporting, checking and querying (a value, then all values, of the key the reset rewrites).
# A command may succeed or refuse with the one documented busy message ("in use by another
# program"); anything else it says is a defect. Afterwards:
#   - the hive passes `check --full` and SQLite's integrity_check, and no -wal or -shm file is
#     left once every program has ended;
#   - the values below 日本 are those that the successful commands left there: a busy refusal
#     changed nothing, a success was kept;
#   - every export that exited 0 starts with the .reg header, imports back, and shows each
#     change whole: the imported tree complete or absent, Lyro as reset writes it.
# Part 2, kills at random points: a large import, or a reset of a hive that holds that import,
# is ended by SIGKILL or SIGTERM after 0 to 400 ms. The next command must then take the hive
# as it is: `check --full` passes, the whole export is the hive before or after a clean run of
# the command, nothing is left beside it, and no message blames the log or asks for a file to
# be deleted.
# Prints the counts of each part; exits 1 on any defect, 77 (skipped) when sqlite3 is missing.
# Usage: writers-and-kills.sh LYRANO-REG [DURATION]
set -euo pipefail

if (($# < 1 || $# > 2)); then
    echo "usage: $0 LYRANO-REG [DURATION]" >&2
    exit 2
fi
reg=$(realpath -e -- "$1")
duration=${2:-15}
if [[ ! $duration =~ ^[1-9][0-9]*$ ]]; then
    echo "writers-and-kills: DURATION must be a whole number of seconds, not '$duration'" >&2
    exit 2
fi
if ! command -v sqlite3 >/dev/null; then
    echo "writers-and-kills: skipped, sqlite3 is not installed" >&2
    exit 77
fi

work=$(mktemp -d)
work=$(cd -- "$work" && pwd -P)
# Touched to end the writer loops early (a failed step, Ctrl+C); each ends after its current
# command, so that nothing still writes into the folder while it is removed.
stop=$work/stop
loops=()
victim=
cleanup() {
    # Whatever fails here, the folder must still go; the statuses that matter were taken.
    set +e
    touch -- "$stop"
    if [[ -n $victim ]]; then
        kill -s KILL -- "$victim" 2>/dev/null
    fi
    wait
    rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Nothing here may reach the user's own hive, even a command that forgot --hive.
export XDG_CONFIG_HOME=$work/xdg
files=$work/files
mkdir -p "$XDG_CONFIG_HOME" "$files"
# A command that has not ended by then hangs, which is a defect of its own; -k: one that also
# ignores SIGTERM.
limit=(timeout -k 5 60)
busyText='in use by another program'
header='Windows Registry Editor Version 5.00'
japan='\Software\Lyrano\Été\日本'
tokyo='\Software\Lyrano\Été\日本\東京'
# What a refusal must never say: the log is SQLite's business, and a user told to delete a
# file would lose the settings that lreset exists to keep or reset. "cannot delete value" is
# a refusal of the user's own delete, not advice, hence the advice's own words.
badAdvice='write-ahead|-(wal|shm)\b|\brm\b|\b(try|please|you)\b[^.]*\b(delet|remov|eras|unlink)'
badAdvice+='|\b(delete|remove|erase|unlink)( it| them| the (file|hive|log|journal|database))\b'

defects=0
defect() {
    echo "DEFECT: $*"
    defects=$((defects + 1))
}

die() {
    echo "writers-and-kills: $*" >&2
    exit 2
}

# Sets `text` to the lines of file $1 as one line, the work folder's name left out so that the
# same message from different runs counts once, and `lineCount` to their number. Builtins
# only: the writer loops call it after every command, and on two loaded cores each program
# started costs more than the command it records.
joined() {
    local lines IFS=$'\x1f'
    mapfile -t lines <"$1"
    lineCount=${#lines[@]}
    text="${lines[*]}"
    text=${text//$'\x1f'/ | }
    text=${text//$'\t'/ }
    text=${text//$'\r'/}
    text=${text//"$work"/\$work}
}

one_line() {
    joined "$1"
    printf '%s' "$text"
}

# The first two bytes of file $1 in hex: fffe is the byte-order mark of UTF-16 little-endian.
bom_of() {
    head -c 2 -- "$1" | od -An -tx1 | tr -d ' \n'
}

# The export in file $1 as UTF-8 with LF line ends, into file $2, for the checks of its text.
to_utf8() {
    if [[ $(bom_of "$1") == fffe ]]; then
        iconv -f UTF-16LE -t UTF-8 <"$1" | tail -c +4 | tr -d '\r' >"$2"
    else
        cp -- "$1" "$2"
    fi
}

# --- The texts ---

# About two hundred keys, after the removal of the tree they go into: each import deletes and
# writes again the same keys, so that every import has real work in both directions.
{
    printf '%s\n\n' "$header"
    printf '[-HKEY_CURRENT_USER\\Software\\Lyrano\\Ancien]\n\n'
    for ((i = 1; i <= 100; ++i)); do
        printf '[HKEY_CURRENT_USER\\Software\\Lyrano\\Ancien\\Œuvre %03d]\n' "$i"
        printf '"Titre"="Chanson n°%d, 歌 %d"\n"Durée"=dword:%08x\n\n' "$i" "$i" "$i"
        printf '[HKEY_CURRENT_USER\\Software\\Lyrano\\Ancien\\Œuvre %03d\\東京 «été»]\n' "$i"
        printf '"Clé"=hex:c3,a9,e6,97,a5\n"Saison"="夏, l'\''été n°%d"\n\n' "$i"
    done
} >"$files/small.reg"

# Twenty thousand keys, most of them where the reset deletes (Lyro, Ldir\Dir), so that the
# reset of a hive holding them lasts long enough to be killed inside; a quarter elsewhere,
# which the reset keeps. It also removes the small text's tree, which the hive it meets holds.
{
    printf '%s\n\n' "$header"
    printf '[-HKEY_CURRENT_USER\\Software\\Lyrano\\Ancien]\n\n'
    for ((i = 1; i <= 20000; ++i)); do
        case $((i % 4)) in
        0 | 1) parent='Lyro\Lot' ;;
        2) parent='Ldir\Dir\Dossier' ;;
        3) parent='Importé\Série' ;;
        esac
        printf '[HKEY_CURRENT_USER\\Software\\Lyrano\\%s %03d\\Clé %05d]\n' \
            "$parent" $((i / 200)) "$i"
        printf '"Durée"=dword:%08x\n"Titre"="Morceau n°%d — 曲 %d"\n\n' "$i" "$i" "$i"
    done
} >"$files/big.reg"

# --- Part 1: several writers at once ---

hive=$work/shared/hkcu.sqlite
mkdir -p "$work/shared" "$work/exports" "$work/logs"
# Lyro and Ldir as the reset writes them from the start, so that every export must show them
# so; 日本 exists with one value that no loop touches.
"${limit[@]}" "$reg" --hive "$hive" reset --yes >/dev/null || die "cannot reset a new hive"
"${limit[@]}" "$reg" --hive "$hive" set "$japan" Nom '"Hélène"' || die "cannot set in 日本"
"${limit[@]}" "$reg" --hive "$hive" export >"$files/start.reg" || die "cannot export"
# Lyro's section of an export, from its header to the blank line after it.
lyro_of() {
    awk '/^\[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro\]$/ { on = 1 } on { print }
         on && /^$/ { exit }' "$1"
}
ancien_count() {
    awk '/^\[HKEY_CURRENT_USER\\Software\\Lyrano\\Ancien[]\\]/ { n++ }
         END { print n + 0 }' "$1"
}
lyro_of "$files/start.reg" >"$files/lyro.want"
[[ -s $files/lyro.want ]] || die "the reset wrote no Lyro key"
# What a query of Lyro prints: the same values, without the key's header.
lyroValues=$(grep '^"' -- "$files/lyro.want")
# How many keys of the tree an export shows once the import has run, from a clean run.
cp -- "$hive" "$work/probe.sqlite"
"${limit[@]}" "$reg" --hive "$work/probe.sqlite" import "$files/small.reg" ||
    die "the small text does not import"
"${limit[@]}" "$reg" --hive "$work/probe.sqlite" export >"$files/probe.reg" || die "no export"
ancienKeys=$(ancien_count "$files/probe.reg")
((ancienKeys > 200)) || die "the small import shows $ancienKeys keys, not about 200"
rm -f -- "$work/probe.sqlite"

end=$((EPOCHSECONDS + duration))

# Runs one lyrano-reg command on the shared hive, its output into the caller's $out and $err;
# sets `status`, and `note` to what else was wrong (empty when nothing).
attempt() {
    status=0
    "${limit[@]}" "$reg" --hive "$hive" "$@" </dev/null >"$out" 2>"$err" || status=$?
    note=
    if ((status == 124 || status == 137)); then
        note="hung: ended by timeout"
    fi
}
# Appends to log $1 a line for the command named $2: its status, its number of lines on
# standard error, the note, and those lines.
record() {
    joined "$err"
    printf '%s\t%d\t%d\t%s\t%s\n' "$2" "$status" "$lineCount" "$note" "$text" >>"$1"
}
running() {
    ((EPOCHSECONDS < end)) && [[ ! -e $stop ]]
}

loop_reset() {
    local log=$work/logs/reset out=$work/logs/reset.out err=$work/logs/reset.err
    while running; do
        attempt reset --yes
        # A reset is one change: its log comes whole when it is made, and not at all when the
        # store refused it.
        if ((status == 0)) && [[ $(tail -n 1 -- "$out") != 'All done' ]]; then
            note="exit 0 without its last line 'All done'"
        elif ((status != 0)) && [[ -s $out ]]; then
            joined "$out"
            note="failed after printing $lineCount line(s) of its log"
        fi
        record "$log" reset
    done
}

loop_import() {
    local log=$work/logs/import out=$work/logs/import.out err=$work/logs/import.err
    while running; do
        attempt import "$files/small.reg"
        record "$log" import
    done
}

# Sets and deletes five values of 日本 in turn, and every fourth time its subkey 東京, keeping
# what it expects the key to hold: a value is there after a set that exited 0 and gone after
# a delete that exited 0, and a busy refusal changes nothing. So a delete that finds no value
# tells of a change lost or made in spite of a refusal, and the end compares the whole key.
loop_values() {
    local log=$work/logs/values out=$work/logs/values.out err=$work/logs/values.err
    local -A held=()
    local i=0 k name data tokyoHeld=0
    while running; do
        i=$((i + 1))
        if ((i % 4 == 2)); then
            if ((tokyoHeld)); then
                attempt delete "$tokyo" --yes
                ((status != 0)) || tokyoHeld=0
                record "$log" delete-key
            else
                attempt set "$tokyo" 'Saison' '"l'\''été, 夏"'
                ((status != 0)) || tokyoHeld=1
                record "$log" set
            fi
            continue
        fi
        k=$((i % 5))
        name="Clé $k"
        if [[ -n ${held[$k]:-} ]]; then
            attempt delete "$japan" "$name"
            ((status != 0)) || unset 'held[$k]'
            record "$log" delete
        else
            data="\"Valeur n°$i, 値 $k\""
            attempt set "$japan" "$name" "$data"
            ((status != 0)) || held[$k]="\"$name\"=$data"
            record "$log" set
        fi
    done
    {
        echo '"Nom"="Hélène"'
        for k in "${!held[@]}"; do
            printf '%s\n' "${held[$k]}"
        done
    } | sort >"$work/logs/japan.want"
    echo "$tokyoHeld" >"$work/logs/tokyo.want"
}

# Exports the whole hive to standard output (UTF-8) and \Software\Lyrano to a file (UTF-16),
# in turn, then checks and queries. Each export that exits 0 is kept for the checks at the end.
loop_reader() {
    local log=$work/logs/reader out=$work/logs/reader.out err=$work/logs/reader.err
    local i=0 kept
    while running; do
        i=$((i + 1))
        kept=$work/exports/$i.reg
        if ((i % 2)); then
            attempt export
            if ((status == 0)); then
                mv -- "$out" "$kept"
            fi
        else
            attempt export '\Software\Lyrano' "$kept"
            if ((status != 0)); then
                if [[ -e $kept ]]; then
                    note="failed, yet wrote its file"
                fi
                rm -f -- "$kept"
            elif [[ ! -s $kept ]]; then
                note="exit 0 without writing its file"
            elif [[ $(bom_of "$kept") != fffe ]]; then
                # regedit writes, and expects, UTF-16 with its mark in a file.
                note="exit 0 but its file is not UTF-16 with a byte-order mark"
            fi
        fi
        if ((status == 0)) && [[ -e $kept ]]; then
            to_utf8 "$kept" "$kept.utf8"
            if [[ $(head -n 1 -- "$kept.utf8") != "$header" ]]; then
                note="exit 0 without the .reg header"
            fi
        fi
        record "$log" export

        attempt check --full
        if ((status == 0)) && [[ $(<"$out") != 'Database found' ]]; then
            note="exit 0 but printed: $(one_line "$out")"
        fi
        record "$log" check

        # The key that the reset deletes and writes again, read while it does, by value and
        # whole: each read must see it before or after a reset, never gone between them.
        attempt query '\Software\Lyrano\Lyro' Width
        if ((status == 0)) && [[ $(<"$out") != '"Width"=dword:0000022f' ]]; then
            note="exit 0 but printed: $(one_line "$out")"
        fi
        record "$log" query

        attempt query '\Software\Lyrano\Lyro'
        if ((status == 0)) && [[ $(<"$out") != "$lyroValues" ]]; then
            note="exit 0 but printed: $(one_line "$out")"
        fi
        record "$log" query-key
    done
}

echo "Part 1: 4 writers on one hive for ${duration}s"
for loop in loop_reset loop_import loop_values loop_reader; do
    "$loop" &
    loops+=($!)
done
for pid in "${loops[@]}"; do
    wait "$pid" || die "a writer loop stopped on an error of its own"
done

# Before any other program opens it: the last one to close the hive must have taken its log.
for suffix in -wal -shm -journal; do
    if [[ -e $hive$suffix ]]; then
        defect "part 1: hkcu.sqlite$suffix is left once every program has ended"
    fi
done

# runs, ok, busy, other per command; then one line per distinct other message, as
# "other<TAB>command<TAB>count<TAB>message".
cat -- "$work"/logs/{reset,import,values,reader} >"$work/logs/all"
awk -F '\t' -v busy="$busyText" '
    {
        runs[$1]++
        if ($2 == 0 && $4 == "" && $5 == "") ok[$1]++
        else if ($2 == 1 && $3 == 1 && $4 == "" && index($5, busy)) busies[$1]++
        else {
            others[$1]++
            message = $4 != "" ? $4 (($5 != "") ? " [" $5 "]" : "") : $5
            if (message == "") message = "exit " $2 " without a message"
            distinct[$1 "\t" message]++
        }
    }
    END {
        for (name in runs)
            printf "count\t%s\t%d\t%d\t%d\t%d\n", name, runs[name], ok[name], busies[name],
                others[name]
        for (key in distinct) printf "other\t%s\t%d\n", key, distinct[key]
    }' "$work/logs/all" >"$work/logs/counts"

# Sorted into a variable first, so that a failing sort ends the script.
sortedCounts=$(sort -k2,2 -- "$work/logs/counts")
printf '  %-10s %6s %6s %6s %6s\n' command runs ok busy other
otherRuns=0
while IFS=$'\t' read -r kind name runs ok busy other; do
    if [[ $kind == count ]]; then
        printf '  %-10s %6d %6d %6d %6d\n' "$name" "$runs" "$ok" "$busy" "$other"
        otherRuns=$((otherRuns + other))
    fi
done <<<"$sortedCounts"
if ((otherRuns > 0)); then
    echo "  distinct other failures (command, times, message):"
    while IFS=$'\t' read -r kind name message times; do
        if [[ $kind == other ]]; then
            printf '    %s  %dx  %s\n' "$name" "$times" "$message"
        fi
    done <"$work/logs/counts"
    defect "part 1: $otherRuns command(s) failed otherwise than busy"
fi
# Even the documented refusal must not send the user after the log or a file to delete.
awk -F '\t' '$5 != "" { print $1 "\t" $5 }' "$work/logs/all" | sort -u >"$work/logs/messages"
while IFS=$'\t' read -r name message; do
    if grep -qiE -- "$badAdvice" <<<"$message"; then
        defect "part 1: $name says: $message"
    fi
done <"$work/logs/messages"

for name in reset import set delete delete-key export check query query-key; do
    ok=$(awk -F '\t' -v name="$name" '$1 == "count" && $2 == name { print $4 }' \
        "$work/logs/counts")
    if [[ -z $ok ]]; then
        defect "part 1: $name never ran"
    elif ((ok == 0)); then
        # Busy every time is allowed to each run, but not to all of them: the test would then
        # show nothing of what the command does beside the others.
        defect "part 1: $name never succeeded"
    fi
done

status=0
"${limit[@]}" "$reg" --hive "$hive" check --full >/dev/null 2>"$files/check.err" || status=$?
if ((status != 0)); then
    defect "part 1: the hive fails check --full ($status): $(one_line "$files/check.err")"
fi
status=0
"${limit[@]}" "$reg" --hive "$hive" query "$japan" >"$files/japan.got" 2>"$files/query.err" ||
    status=$?
if ((status != 0)); then
    defect "part 1: query of 日本 fails ($status): $(one_line "$files/query.err")"
elif ! sort -- "$files/japan.got" | cmp -s -- "$work/logs/japan.want" -; then
    defect "part 1: 日本 holds $(sort -- "$files/japan.got" | tr '\n' ' ')" \
        "where its commands left $(tr '\n' ' ' <"$work/logs/japan.want")"
fi
# The key is there when it exports; missing, the export says "no key", nothing else.
status=0
"${limit[@]}" "$reg" --hive "$hive" export "$tokyo" >"$files/tokyo.reg" 2>"$files/tokyo.err" ||
    status=$?
if ((status == 0)); then
    tokyoGot=1
elif [[ $status == 1 && $(<"$files/tokyo.err") == *'no key'* ]]; then
    tokyoGot=0
else
    tokyoGot=unknown
    defect "part 1: export of 東京 fails ($status): $(one_line "$files/tokyo.err")"
fi
if [[ $tokyoGot != unknown && $tokyoGot != $(<"$work/logs/tokyo.want") ]]; then
    where=(missing there)
    defect "part 1: 東京 is ${where[tokyoGot]}, not as its set and delete-key commands left it"
fi
# Last, since sqlite3 itself would take a log that lyrano-reg left.
verdict=$(sqlite3 "$hive" 'PRAGMA integrity_check' 2>&1) || verdict="failed: $verdict"
if [[ $verdict != ok ]]; then
    defect "part 1: integrity_check: ${verdict//$'\n'/ | }"
fi

# Each export kept: its header, each change whole in it, and that it imports back. A file
# export holds \Software\Lyrano only, which has all that is checked here. At most `imports` of
# them are imported back, evenly spread, to keep a minute's run within its time.
imports=40
kept=("$work"/exports/*.reg)
if [[ ! -e ${kept[0]} ]]; then
    kept=()
fi
step=$(((${#kept[@]} + imports - 1) / imports))
step=$((step > 0 ? step : 1))
exportsBad=0
n=0
for file in "${kept[@]}"; do
    problems=()
    if [[ $(head -n 1 -- "$file.utf8") != "$header" ]]; then
        problems+=("no header")
    fi
    count=$(ancien_count "$file.utf8")
    if ((count != 0 && count != ancienKeys)); then
        problems+=("$count of the import's $ancienKeys keys")
    fi
    if ! lyro_of "$file.utf8" | cmp -s -- "$files/lyro.want" -; then
        problems+=("Lyro not as the reset writes it")
    fi
    if ((n++ % step == 0)); then
        rm -f -- "$work/back.sqlite"
        status=0
        "${limit[@]}" "$reg" --hive "$work/back.sqlite" import "$file" >/dev/null \
            2>"$files/back.err" || status=$?
        if ((status != 0)); then
            problems+=("does not import back ($status): $(one_line "$files/back.err")")
        fi
    fi
    if ((${#problems[@]} > 0)); then
        exportsBad=$((exportsBad + 1))
        list=$(printf '%s; ' "${problems[@]}")
        defect "part 1: export ${file##*/}: ${list%; }"
    fi
done
echo "  exports kept: ${#kept[@]}, imported back: $(((n + step - 1) / step)), bad: $exportsBad"
if ((${#kept[@]} == 0)); then
    defect "part 1: no export succeeded, so none could be checked"
fi

# --- Part 2: kills at random points ---

# Rounds alternate the command, then the signal, then which reader meets the hive first (a
# reader facing a log left behind is a path of its own), so any 8 rounds cover every mix.
rounds=40
fewest=8
# The rounds stop early past this, so that a slow machine still ends in bounded time.
budget=$((4 * duration))
seed=$work/seed
mkdir -p "$seed"
"${limit[@]}" "$reg" --hive "$seed/base.sqlite" reset --yes >/dev/null || die "no base hive"
"${limit[@]}" "$reg" --hive "$seed/base.sqlite" import "$files/small.reg" || die "no base hive"
cp -- "$seed/base.sqlite" "$seed/big.sqlite"
"${limit[@]}" "$reg" --hive "$seed/big.sqlite" import "$files/big.reg" ||
    die "the large text does not import"
cp -- "$seed/big.sqlite" "$seed/reset.sqlite"
"${limit[@]}" "$reg" --hive "$seed/reset.sqlite" reset --yes >/dev/null ||
    die "cannot reset the large hive"
for name in base big reset; do
    "${limit[@]}" "$reg" --hive "$seed/$name.sqlite" export >"$seed/$name.reg" ||
        die "cannot export the $name hive"
    for suffix in -wal -shm -journal; do
        [[ ! -e $seed/$name.sqlite$suffix ]] || die "a clean run left $name.sqlite$suffix"
    done
done
# The import goes from base to big, the reset from big to reset.
declare -A from=([import]=base [reset]=big) to=([import]=big [reset]=reset)
for name in import reset; do
    if cmp -s -- "$seed/${from[$name]}.reg" "$seed/${to[$name]}.reg"; then
        die "a clean $name changes nothing, so nothing would be tested"
    fi
done
rm -f -- "$seed/reset.sqlite"

# Whether process $1, a child not yet waited for, has ended: a zombie still takes signals.
ended() {
    local state
    state=$(cut -d ' ' -f 3 -- "/proc/$1/stat" 2>/dev/null) || return 0
    [[ $state == Z || $state == X ]]
}

# Runs one reader on the round's hive: `check` must pass, `export` must be the hive before or
# after the command; tallies the latter in `outcome`.
read_back() {
    local status=0
    case $1 in
    check)
        "${limit[@]}" "$reg" --hive "$hive" check --full >"$round/check.out" \
            2>"$round/check.err" || status=$?
        if ((status != 0)) || [[ $(<"$round/check.out") != 'Database found' ]]; then
            problem "check --full exited $status, printing '$(one_line "$round/check.out")':" \
                "$(one_line "$round/check.err")"
        fi
        ;;
    export)
        "${limit[@]}" "$reg" --hive "$hive" export >"$round/export.reg" \
            2>"$round/export.err" || status=$?
        if ((status != 0)); then
            problem "export refused ($status): $(one_line "$round/export.err")"
        elif cmp -s -- "$round/export.reg" "$seed/${from[$action]}.reg"; then
            outcome=before
        elif cmp -s -- "$round/export.reg" "$seed/${to[$action]}.reg"; then
            outcome=after
        else
            problem "the hive is neither as before nor as after the $action"
        fi
        ;;
    esac
}
problem() {
    defect "part 2, round $r ($action, SIG$signal after ${delay}ms): $*"
    roundBad=1
}

# Runs the command in the background, sends it `signal` after `delay` ms, and sets `status`
# to how it ended.
strike() {
    "$reg" --hive "$hive" "${args[@]}" </dev/null >"$round/run.out" 2>"$round/run.err" &
    victim=$!
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    # The command may have ended already, and the shell reaped it: that round finished.
    if ! ended "$victim"; then
        kill -s "$signal" -- "$victim" 2>/dev/null || ended "$victim"
    fi
    # SIGTERM asks for the change to be undone and the hive closed, which must not take long.
    for ((t = 0; t < 300; ++t)); do
        ! ended "$victim" || break
        sleep 0.1
    done
    if ! ended "$victim"; then
        problem "still running 30s after the signal"
        kill -s KILL -- "$victim"
    fi
    status=0
    wait "$victim" || status=$?
    victim=
}

declare -A tally=()
echo
echo "Part 2: $rounds rounds of a killed import or reset (at most ${budget}s)"
part2Start=$EPOCHSECONDS
hive=$work/round/hkcu.sqlite
round=$work/round
for ((r = 0; r < rounds; ++r)); do
    if ((r >= fewest && EPOCHSECONDS - part2Start >= budget)); then
        break
    fi
    action=$([[ $((r % 2)) == 0 ]] && echo import || echo reset)
    signal=$([[ $(((r / 2) % 2)) == 0 ]] && echo KILL || echo TERM)
    readers=(check export)
    if (((r / 4) % 2)); then
        readers=(export check)
    fi
    rm -rf -- "$round"
    mkdir -p "$round"
    cp -- "$seed/${from[$action]}.sqlite" "$hive"
    if [[ $action == import ]]; then
        args=(import "$files/big.reg")
    else
        args=(reset --yes)
    fi
    delay=$((RANDOM % 401))
    roundBad=0
    outcome=neither

    # The shell reports on its standard error each job that a signal ended: expected here, so
    # those reports are left out, and whatever else it says is passed on.
    strike 2>"$round/shell.err"
    sed -E '/^.*line [0-9]+: +[0-9]+ (Killed|Terminated) /d' "$round/shell.err" >&2
    signalStatus=$((128 + $(kill -l "$signal")))
    if ((status == signalStatus)); then
        tally[$action $signal mid-run]=$((${tally[$action $signal mid-run]:-0} + 1))
    elif ((status == 0)); then
        tally[$action $signal finished]=$((${tally[$action $signal finished]:-0} + 1))
    else
        # Stopped by a signal, lyrano-reg ends by that signal, not with a status of its own.
        problem "exit $status rather than by the signal: $(one_line "$round/run.err")"
    fi

    for reader in "${readers[@]}"; do
        read_back "$reader"
    done
    # A command that said it succeeded before the signal came has its change kept.
    if ((status == 0)) && [[ $outcome == before ]]; then
        problem "exit 0, yet the hive is as before the $action"
    fi
    for file in "$round"/*.err; do
        if grep -qiE -- "$badAdvice" "$file"; then
            problem "${file##*/} says: $(one_line "$file")"
        fi
    done
    for suffix in -wal -shm -journal; do
        if [[ -e $hive$suffix ]]; then
            problem "hkcu.sqlite$suffix is left after ${readers[*]} ended"
        fi
    done
    verdict=$(sqlite3 "$hive" 'PRAGMA integrity_check' 2>&1) || verdict="failed: $verdict"
    if [[ $verdict != ok ]]; then
        problem "integrity_check: ${verdict//$'\n'/ | }"
    fi
    tally[$action $signal $outcome]=$((${tally[$action $signal $outcome]:-0} + 1))
    tally[$action $signal rounds]=$((${tally[$action $signal rounds]:-0} + 1))
    # Ended by the signal, yet with its change made: the signal came between the commit and
    # the exit, which no program can rule out. Counted apart, as the window's measure.
    if ((status == signalStatus)) && [[ $outcome == after ]]; then
        tally[$action $signal late]=$((${tally[$action $signal late]:-0} + 1))
    fi
    if ((roundBad)); then
        tally[$action $signal bad]=$((${tally[$action $signal bad]:-0} + 1))
    fi
done

columns=(rounds mid-run finished before after neither late bad)
printf '  %-7s %-5s' command kill
printf ' %8s' "${columns[@]}"
echo
for action in import reset; do
    for signal in KILL TERM; do
        printf '  %-7s %-5s' "$action" "$signal"
        for column in "${columns[@]}"; do
            printf ' %8d' "${tally[$action $signal $column]:-0}"
        done
        echo
    done
done

echo
echo "$r kill round(s), $defects defect(s), in ${SECONDS}s"
((defects == 0))
