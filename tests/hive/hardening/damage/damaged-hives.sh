#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lyrano-reg on hives damaged in ways a disk, a crash or another program can leave them: zeroed
# pages, an index that disagrees with its table, NULLs where the layout forbids them, key names
# that no registry can hold, keys that are their own ancestors, and a log holding a newer
# layout reached through a symbolic link. One real hive is made with lyrano-reg, then each
# damaged copy is made from it with sqlite3 and dd and shown to be damaged before lyrano-reg
# meets it.
# On each copy: check --full must fail and name the damage; reset and import must fail without
# changing a byte; export must end, within bounded memory, and fail where a key cannot be named
# or reached from the root; query must not write. Every command runs on a fresh copy, so that
# one command's writes cannot hide or cause another's failure.
# Usage: damaged-hives.sh LYRANO_REG
set -euo pipefail
tool=$1
# The damage is made with SQLite's own program, which must read dbstat, to find pages by tree.
if ! sqlite3 :memory: 'SELECT count(*) FROM dbstat' >/dev/null; then
    echo "the sqlite3 program, with its dbstat table, is needed to make the damage" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing here may reach the hive of the user running the tests.
export XDG_CONFIG_HOME=$work/xdg
mkdir -p "$XDG_CONFIG_HOME"

# A command that has not ended in this many seconds hangs; -k then ends one that ignores TERM.
limit=20
# Virtual memory of each command, in KiB: a walk that never ends must not take the machine
# with it.
memory=1048576
# AddressSanitizer reserves terabytes of address space at start: under the sanitizers, the
# timeout alone bounds a runaway command.
if grep -q __asan_init "$tool"; then
    memory=unlimited
fi
# A key under Lyrano that no damage below touches: reading it must not write the file.
untouchedKey='\Software\Lyrano\Lyro'
# What check --full must say, by the kind of case.
declare -A naming=([damage]='damaged|corrupt|malformed' [layout]='layout version')

failures=0
checks=0
fail() { # CASE COMMAND CHECK DETAIL
    echo "FAIL  $1  $2  $3: $4"
    failures=$((failures + 1))
}

# --- The real hive ---

# A tree of a few hundred keys with French and CJK names, each with a string and a DWORD, and
# the keys lreset resets.
bigReg() {
    local i j base='HKEY_CURRENT_USER\Software\Lyrano\Été\日本'
    printf 'Windows Registry Editor Version 5.00\n\n'
    for i in $(seq -w 1 12); do
        printf '[%s\\Dossier %s]\n"Nom"="Fenêtre %s"\n"幅"=dword:%08x\n\n' \
            "$base" "$i" "$i" "$((10#$i))"
        for j in $(seq -w 1 25); do
            printf '[%s\\Dossier %s\\Clé %s 設定]\n"Valeur"="Ça %s-%s 東京"\n' \
                "$base" "$i" "$j" "$i" "$j"
            printf '"Taille"=dword:%08x\n\n' "$((10#$j))"
        done
    done
    printf '[HKEY_CURRENT_USER\\Software\\Lyrano\\Lyro]\n"Width"=dword:00000100\n\n'
    printf '[HKEY_CURRENT_USER\\Software\\Lyrano\\Ldir\\SizePos]\n"Top"=dword:00000005\n\n'
}

bigReg >"$work/big.reg"
printf '%s\n\n%s\n%s\n' 'Windows Registry Editor Version 5.00' \
    '[HKEY_CURRENT_USER\Software\Lyrano\Petit été]' '"Clé"="nouvelle 値"' >"$work/small.reg"

whole=$work/whole.sqlite
timeout "$limit" "$tool" --hive "$whole" import "$work/big.reg"
timeout "$limit" "$tool" --hive "$whole" reset --yes >/dev/null
# The copies are made from the file alone: a log or shared memory left beside it would be a
# second, unseen part of every copy.
for leftover in "$whole-wal" "$whole-shm" "$whole-journal"; do
    if [[ -e $leftover ]]; then
        echo "lyrano-reg left $leftover behind after closing the hive" >&2
        exit 1
    fi
done
verdict=$(sqlite3 "$whole" 'PRAGMA integrity_check')
if [[ $verdict != ok ]]; then
    echo "the hive lyrano-reg made is damaged before any damage: $verdict" >&2
    exit 1
fi
pageSize=$(sqlite3 "$whole" 'PRAGMA page_size')
pageCount=$(sqlite3 "$whole" 'PRAGMA page_count')

# The controls: on the whole hive the same commands succeed, and the reading ones leave its
# bytes alone, so that a failure on a damaged copy is the damage's doing.
control=$work/control.sqlite
cp "$whole" "$control"
for command in "check --full" "query $untouchedKey" "export"; do
    read -ra commandWords <<<"$command"
    [[ $command != query* ]] || controlSum=$(sha256sum "$control")
    timeout "$limit" "$tool" --hive "$control" "${commandWords[@]}" >"$work/control.out" ||
        { echo "lyrano-reg $command fails on the whole hive" >&2; exit 1; }
done
if [[ $(sha256sum "$control") != "$controlSum" || -s $control-wal ]]; then
    echo "lyrano-reg query or export writes to the whole hive" >&2
    exit 1
fi
if ! grep -q 'Dossier 12\\Clé 25 設定\]' "$work/control.out"; then
    echo "lyrano-reg export of the whole hive lacks its last key" >&2
    exit 1
fi

# --- Making damage ---
# Each maker works on $hive, a copy of the whole hive, and proves the damage is there: a maker
# that fails, or a proof that does not hold, is a failure of the case, which is then skipped.

# SQL for the id of the key at PATH (backslashes between names) below the root key.
keyId() {
    local sql=1 name
    local -a names
    # A backslash, the registry's separator, is what splits the path.
    # shellcheck disable=SC1003,SC2141
    IFS='\' read -ra names <<<"$1"
    for name in "${names[@]}"; do
        sql="(SELECT id FROM keys WHERE parent = $sql AND name = '$name')"
    done
    echo "$sql"
}
tree='Software\Lyrano\Été\日本'

# Runs SQL on $hive; it must have changed exactly N rows.
changeRows() { # N SQL
    local changed
    changed=$(sqlite3 "$hive" "$2; SELECT total_changes();")
    [[ $changed == "$1" ]] || { echo "changed $changed rows, not $1"; return 1; }
}

# SQLite's verdict on $hive, as one line. It reads a copy, since even a read may tidy the file
# on closing.
integrityVerdict() {
    local proof=$work/proof.sqlite verdict status=0
    rm -f "$proof" "$proof-wal" "$proof-shm"
    cp "$hive" "$proof"
    verdict=$(sqlite3 "$proof" 'PRAGMA integrity_check' 2>&1) || status=$?
    [[ $status == 0 ]] || verdict+=" (sqlite3 status $status)"
    echo "${verdict//$'\n'/ | }"
}

# SQLite's own check must find the damage.
provenByIntegrityCheck() {
    local verdict
    verdict=$(integrityVerdict)
    [[ $verdict != ok ]] || { echo "PRAGMA integrity_check finds nothing"; return 1; }
    echo "integrity_check: $verdict"
}

# A page of the tree NAME of that TYPE (leaf, internal), or "last": the second leaf in the
# tree's order when there are several, so that it is neither edge the opening looks at.
zeroPage() { # NAME TYPE | last
    local page
    if [[ $1 == last ]]; then
        page=$pageCount
    else
        page=$(sqlite3 "$hive" "SELECT pageno FROM dbstat WHERE name = '$1' AND pagetype = '$2'
            ORDER BY path LIMIT 1 OFFSET min(1, (SELECT count(*) - 1 FROM dbstat
            WHERE name = '$1' AND pagetype = '$2'))")
    fi
    [[ $page =~ ^[0-9]+$ && $page -ge 2 ]] || { echo "no page for [$*]: [$page]"; return 1; }
    echo "zeroed page $page of $pageCount"
    dd if=/dev/zero of="$hive" bs="$pageSize" seek=$((page - 1)) count=1 conv=notrunc \
        status=none
    provenByIntegrityCheck
}

# SQLite keeps an index up to date only while the schema names it: without its row in
# sqlite_schema, a key is renamed and another added, then the row is put back as it was, on
# the same root page. The index keeps the old name and lacks the new key.
indexMissesRows() {
    local row dossier
    row=$(sqlite3 -quote "$hive" "SELECT type, name, tbl_name, rootpage, sql FROM sqlite_schema
        WHERE name = 'keys_by_parent'")
    [[ -n $row ]] || { echo "no index keys_by_parent"; return 1; }
    sqlite3 "$hive" "PRAGMA writable_schema = ON;
        DELETE FROM sqlite_schema WHERE name = 'keys_by_parent';"
    dossier=$(keyId "$tree\\Dossier 07")
    changeRows 3 "UPDATE keys SET name = 'Clé 03 renommée', fold = 'CLÉ 03 RENOMMÉE'
            WHERE id = $(keyId "$tree\\Dossier 07\\Clé 03 設定");
        INSERT INTO keys(parent, name, fold) VALUES ($dossier, 'Fantôme', 'FANTÔME');
        UPDATE keys SET subkeys = subkeys + 1 WHERE id = $dossier"
    sqlite3 "$hive" "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema VALUES ($row);"
    provenByIntegrityCheck
}

# A NULL in a NOT NULL column: the constraint is taken out of the table's SQL in sqlite_schema,
# the row updated, and the SQL put back as it was.
nullIn() { # TABLE COLUMN-DEFINITION UPDATE
    local sql loose
    sql=$(sqlite3 -quote "$hive" "SELECT sql FROM sqlite_schema WHERE name = '$1'")
    loose=$(sqlite3 "$hive" "SELECT replace($sql, '$2 NOT NULL', '$2')")
    if [[ $loose == "$(sqlite3 "$hive" "SELECT $sql")" ]]; then
        echo "no [$2 NOT NULL] in $1"
        return 1
    fi
    sqlite3 "$hive" "PRAGMA writable_schema = ON;
        UPDATE sqlite_schema SET sql = replace(sql, '$2 NOT NULL', '$2') WHERE name = '$1';"
    changeRows 1 "$3"
    sqlite3 "$hive" "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = $sql
        WHERE name = '$1';"
    provenByIntegrityCheck
}

# Proofs of damage that SQLite's check does not look for: SQL that must answer 1.
provenBy() { # WHAT SQL
    local answer
    answer=$(sqlite3 "$hive" "$2")
    [[ $answer == 1 ]] || { echo "the proof answers [$answer], not 1"; return 1; }
    echo "$1; integrity_check: $(integrityVerdict)"
}

renameKey() { # PATH NAME-SQL FOLD-SQL
    changeRows 1 "UPDATE keys SET name = $2, fold = $3 WHERE id = $(keyId "$1")"
}

emptyName() { # PATH
    renameKey "$1" "''" "''"
    provenBy "one key other than the root has an empty name" \
        "SELECT count(*) FROM keys WHERE name = '' AND id <> 1"
}

# 300 accented letters after "Clé ": 304 characters, where a registry key name has 255.
longName() { # PATH
    renameKey "$1" "'Clé ' || replace(hex(zeroblob(300)), '00', 'é')" \
        "'CLÉ ' || replace(hex(zeroblob(300)), '00', 'É')"
    provenBy "a key name has 304 characters" "SELECT max(length(name)) = 304 FROM keys"
}

# Makes the key at PATH (the root key for "") a subkey of the key at PARENT. The subkey counts
# follow, as they would for a real move: only the loop is wrong.
reparent() { # PATH PARENT
    local key=1 parent moved=3
    [[ -z $1 ]] || key=$(sqlite3 "$hive" "SELECT $(keyId "$1")")
    parent=$(sqlite3 "$hive" "SELECT $(keyId "$2")")
    [[ $key =~ ^[0-9]+$ && $parent =~ ^[0-9]+$ ]] || { echo "no key [$1] or [$2]"; return 1; }
    # The root key has no parent whose count would drop.
    [[ $key != 1 ]] || moved=2
    changeRows "$moved" "UPDATE keys SET subkeys = subkeys - 1
            WHERE id = (SELECT parent FROM keys WHERE id = $key);
        UPDATE keys SET subkeys = subkeys + 1 WHERE id = $parent;
        UPDATE keys SET parent = $parent WHERE id = $key"
    # Some key is reached again going up from it.
    provenBy "key $key is now below key $parent, and a key is its own ancestor" \
        "WITH RECURSIVE up(start, at, steps) AS (
            SELECT id, parent, 1 FROM keys
            UNION ALL
            SELECT start, keys.parent, steps + 1 FROM up JOIN keys ON keys.id = up.at
            WHERE up.at <> up.start AND steps < 1000)
        SELECT count(*) > 0 FROM up WHERE at = start"
}

# A newer lreset changed the layout and was killed before its log reached the file: the file's
# header still says layout 1, the log says 2. The hive is then named through a symbolic link
# from another folder, where no log lies beside the name.
newerLayoutInLog() {
    local status=0 proof=$work/proof.sqlite header
    # The shell that .system starts is a child of sqlite3, which it kills: no close, so no
    # checkpoint.
    # (In a subshell of its own, which keeps the shell's word of the kill out of the proof.)
    # shellcheck disable=SC2016
    (
        sqlite3 "$hive" 'PRAGMA wal_autocheckpoint = 0;' \
            'ALTER TABLE keys ADD COLUMN stamp INTEGER; PRAGMA user_version = 2;' \
            '.system kill -9 $PPID'
        exit $?
    ) 2>/dev/null || status=$?
    [[ $status == 137 ]] || { echo "sqlite3 ended with $status, not killed"; return 1; }
    rm -f "$hive-shm"
    [[ -s $hive-wal ]] || { echo "no log was left"; return 1; }
    # The layout version is the big-endian number at byte 60 of the header.
    header=$(od -An --endian=big -tu4 -j60 -N4 "$hive")
    ((header == 1)) || { echo "the file's header says layout [$header]"; return 1; }
    rm -f "$proof" "$proof-wal" "$proof-shm"
    cp "$hive" "$proof"
    cp "$hive-wal" "$proof-wal"
    [[ $(sqlite3 "$proof" 'PRAGMA user_version') == 2 ]] ||
        { echo "the log does not hold layout 2"; return 1; }
    echo "header layout 1, log layout 2, $(stat -c %s "$hive-wal") bytes of log"
    mkdir "$caseDir/link"
    ln -s ../real/hive.sqlite "$caseDir/link/hive.sqlite"
}

# --- The cases ---
# NAME | what check --full must say (naming) | whether export must fail | maker;its;arguments
# Export must fail where the tree has a key it cannot name (a NULL name reads as empty); it may
# succeed where the damage is off its path, keys cut off from the root among it (export writes
# what the tree reaches; check --full is what finds the rest).
k="$tree\\Dossier 02"
cases=(
    "zeroed-keys-leaf|damage|no|zeroPage;keys;leaf"
    "zeroed-keys-interior|damage|no|zeroPage;keys;internal"
    "zeroed-index-leaf|damage|no|zeroPage;keys_by_parent;leaf"
    "zeroed-last-page|damage|no|zeroPage;last"
    "index-misses-rows|damage|no|indexMissesRows"
    "null-key-name|damage|yes|nullIn;keys;name TEXT;UPDATE keys SET name = NULL
        WHERE id = $(keyId "$k\\Clé 06 設定")"
    "null-value-data|damage|no|nullIn;key_values;data BLOB;UPDATE key_values
        SET data = NULL WHERE key = $(keyId "$k\\Clé 07 設定") AND fold = 'TAILLE'"
    "empty-name-with-subkeys|damage|yes|emptyName;$tree\\Dossier 03"
    "empty-name-leaf|damage|yes|emptyName;$k\\Clé 05 設定"
    "name-over-255|damage|no|longName;$k\\Clé 08 設定"
    "own-parent|damage|no|reparent;$tree\\Dossier 04;$tree\\Dossier 04"
    "under-own-descendant|damage|no|reparent;Software\\Lyrano\\Été;$tree\\Dossier 05"
    "root-under-descendant|damage|yes|reparent;;$tree\\Dossier 06"
    "newer-layout-in-log-via-link|layout|no|newerLayoutInLog"
)

# --- Running lyrano-reg on a copy ---

# The bytes of the hive and of any log with content, beside the file and beside the name given.
stateOf() {
    local f sum out=
    for f in "$run/real/hive.sqlite" "$run/real/hive.sqlite-wal" "$given-wal"; do
        if [[ -s $f ]]; then
            sum=$(sha256sum "$f")
            out+="${sum%% *} "
        else
            out+="- "
        fi
    done
    echo "$out"
}

# Runs lyrano-reg with ARGS on a fresh copy of the case, in bounded time and memory: sets
# status, said (its standard error as one line) and changed (empty when nothing was written).
runOn() { # ARGS...
    local before after
    run=$work/run
    rm -rf "$run"
    mkdir -p "$run/real"
    # The log is copied with its file, as a user's copy of both would be.
    cp "$caseDir/real/hive.sqlite" "$run/real/"
    [[ ! -e $caseDir/real/hive.sqlite-wal ]] || cp "$caseDir/real/hive.sqlite-wal" "$run/real/"
    given=$run/real/hive.sqlite
    if [[ -L $caseDir/link/hive.sqlite ]]; then
        mkdir "$run/link"
        ln -s ../real/hive.sqlite "$run/link/hive.sqlite"
        given=$run/link/hive.sqlite
    fi
    before=$(stateOf)
    status=0
    # The outer braces keep the shell's own word of a crash ("Aborted") out of the output; the
    # status still tells it.
    {
        (
            ulimit -v "$memory" || exit 90
            exec timeout -k 5 "$limit" "$tool" --hive "$given" "$@"
        ) </dev/null >"$work/run.out" 2>"$work/run.err"
    } 2>/dev/null || status=$?
    after=$(stateOf)
    said=$(head -c 400 "$work/run.err")
    said=${said//$'\n'/ | }
    changed=
    [[ $before == "$after" ]] || changed="before [$before] after [$after]"
}

# The checks every command must pass. Sets finished to no when the command hung or crashed,
# after which its status and words mean nothing.
ended() { # CASE COMMAND
    finished=no
    checks=$((checks + 2))
    if [[ -n $changed ]]; then
        fail "$1" "$2" "bytes unchanged" "$changed"
    fi
    if [[ $status == 124 || $status == 137 ]]; then
        fail "$1" "$2" "ends" "still running after $limit s"
    elif ((status > 128)); then
        fail "$1" "$2" "ends" "killed by signal $((status - 128)): $said"
    elif [[ $said =~ bad_alloc|[Mm]emory ]]; then
        fail "$1" "$2" "ends" "ran out of memory: $said"
    else
        finished=yes
    fi
}

refused() { # CASE COMMAND
    checks=$((checks + 1))
    [[ $status != 0 ]] || fail "$1" "$2" "fails" "exit status 0"
}

started=$SECONDS
for line in "${cases[@]}"; do
    IFS='|' read -r name words exportFails maker <<<"${line//$'\n'/ }"
    IFS=';' read -ra makerWords <<<"$maker"
    caseDir=$work/cases/$name
    hive=$caseDir/real/hive.sqlite
    mkdir -p "$caseDir/real"
    cp "$whole" "$hive"
    # The maker runs with errexit of its own, which a condition around it would switch off.
    set +e
    (set -e; "${makerWords[@]}") >"$work/made.txt" 2>&1
    made=$?
    set -e
    proof=$(head -c 400 "$work/made.txt")
    proof=${proof//$'\n'/ | }
    checks=$((checks + 1))
    if [[ $made != 0 ]]; then
        fail "$name" "sqlite3" "damage made" "$proof"
        continue
    fi
    echo "case $name: $proof"

    runOn check --full
    echo "  check --full: status $status: $said"
    ended "$name" "check --full"
    if [[ $finished == yes ]]; then
        refused "$name" "check --full"
        checks=$((checks + 1))
        [[ $said =~ ${naming[$words]} ]] ||
            fail "$name" "check --full" "names the damage" "[$said] lacks ${naming[$words]}"
    fi

    for command in "reset --yes" "import $work/small.reg"; do
        read -ra commandWords <<<"$command"
        runOn "${commandWords[@]}"
        echo "  ${commandWords[0]}: status $status: $said"
        ended "$name" "${commandWords[0]}"
        [[ $finished == no ]] || refused "$name" "${commandWords[0]}"
    done

    runOn export
    echo "  export: status $status: $said"
    ended "$name" "export"
    if [[ $finished == yes && $exportFails == yes ]]; then
        refused "$name" "export"
        checks=$((checks + 1))
        [[ -n $said ]] || fail "$name" "export" "says why" "nothing on standard error"
    fi

    runOn query "$untouchedKey"
    echo "  query: status $status: $said"
    ended "$name" "query"
done

echo "damaged hives: ${#cases[@]} cases, $checks checks, $failures failed," \
    "in $((SECONDS - started)) s"
((failures == 0))
