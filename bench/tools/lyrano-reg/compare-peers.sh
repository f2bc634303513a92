#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# lyrano-reg's export, import and check beside its peers, each run as a whole process, on
# generated trees of 20,000 and 200,000 keys (5,000 and 50,000 values) below
# HKEY_CURRENT_USER\Software\Bench:
#
#   export   lyrano-reg --hive H export  vs  hivexregedit --export of the same tree in a regf
#            hive, and vs SQLite's floor: one WITH RECURSIVE query listing the tree in export
#            order with its values
#   import   lyrano-reg --hive NEW import TREE.reg  vs  hivexregedit --merge into an empty regf
#            hive, and vs SQLite's floor: the same rows loaded by sqlite3 in one transaction
#            into the hive's tables and indexes
#   check    lyrano-reg check on the 200,000-key hive vs on a fresh one (5 × ROUNDS rounds)
#   growth   200,000-key over 20,000-key medians of lyrano-reg's import and export
#
# Each round runs A then B (then the floor) once; the table gives each side's median wall time
# and the median of the per-round ratios B/A. Before timing, the runs are checked to do the
# same work: the floor's rows equal those of lyrano-reg's import, both exports hold the same
# keys and values, and the floor's query lists the keys in lyrano-reg's order.
#
# Needs python3, sqlite3 (the shell) and hivexregedit (Debian: libwin-hivex-perl). Everything
# lives in a temporary folder, removed on exit.
#
# Usage: bench/tools/lyrano-reg/compare-peers.sh LYRANO_REG_BINARY [ROUNDS]
set -euo pipefail
# A failed run inside $(...) must end the script, not be timed.
shopt -s inherit_errexit

usage="usage: $0 LYRANO_REG_BINARY [ROUNDS]"
if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "$usage" >&2
    exit 2
fi
lyrano=$(realpath -- "$1")
rounds=${2:-7}
if [[ ! -x $lyrano ]]; then
    echo "$0: $1 is not an executable lyrano-reg" >&2
    exit 2
fi
if [[ ! $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "$usage (ROUNDS: a count from 1)" >&2
    exit 2
fi
missing=()
for tool in python3 sqlite3 hivexregedit; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "$0: needs ${missing[*]} (Debian: python3, sqlite3, libwin-hivex-perl)" >&2
    exit 2
fi

here=$(dirname -- "$(realpath -- "$0")")
helper=$here/peer-tree.py
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# hivexregedit reads and writes bytes unless told otherwise: without this, it stores each
# byte of a UTF-8 name or string as a character of its own and exports Latin-1 names raw.
export PERL_UNICODE=SDA

# Lists the tree in export order: children by folded name (char(1) sorts below any name's
# characters, so a parent comes before its children), values in creation order.
floorQuery="WITH RECURSIVE tree(id, sortkey, path) AS (
  SELECT id, '', '' FROM keys WHERE parent IS NULL
  UNION ALL
  SELECT k.id, t.sortkey || char(1) || k.fold, t.path || '\\' || k.name
  FROM keys AS k JOIN tree AS t ON k.parent = t.id)
SELECT t.path, v.name, v.type, hex(v.data)
FROM tree AS t LEFT JOIN key_values AS v ON v.key = t.id
ORDER BY t.sortkey, v.seq;"
rowsQuery="SELECT id, parent, name, fold, rights, subkeys FROM keys ORDER BY id;
SELECT key, fold, seq, name, type, hex(data) FROM key_values ORDER BY key, fold;
SELECT name, seq FROM sqlite_sequence;"

times=$work/times.tsv
: >"$times"

# Seconds of wall time of one run of the command, its output to /dev/null; a failed run ends
# the script (its standard error is shown).
seconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.6f}')" \
        "$start" "$end"
}

lyranoImport() { "$lyrano" --hive "$1" import "$2"; }
lyranoExport() { "$lyrano" --hive "$1" export; }
lyranoCheck() { "$lyrano" --hive "$1" check; }
hivexMerge() { hivexregedit --merge --prefix HKEY_CURRENT_USER "$1" "$2"; }
hivexExport() { hivexregedit --export --prefix HKEY_CURRENT_USER "$1" '\Software'; }
floorLoad() { sqlite3 "$1" <"$2"; }
floorList() { sqlite3 -readonly "$1" "$floorQuery"; }

# The schema lyrano-reg writes, read from a hive it made.
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n' >"$work/seed.reg"
lyranoImport "$work/seed.hive" "$work/seed.reg"
sqlite3 "$work/seed.hive" .schema >"$work/schema.sql"
python3 "$here/make-empty-regf.py" "$work/empty.regf"

record() {
    printf '%s\t%s\t%s\t%s\t%s\n' "$@" >>"$times"
}

for size in 20000:5000 200000:50000; do
    keys=${size%:*}
    values=${size#*:}
    dir=$work/$keys
    mkdir "$dir"
    echo "$keys keys, $values values: writing the tree and checking the runs" >&2
    python3 "$helper" tree "$keys" "$values" "$work/schema.sql" "$dir"

    # The hives the exports read, and the checks that each side does the same work.
    lyranoImport "$dir/lyrano.hive" "$dir/tree.reg"
    cp "$work/empty.regf" "$dir/hivex.regf"
    hivexMerge "$dir/hivex.regf" "$dir/tree.reg"
    floorLoad "$dir/floor.db" "$dir/load.sql" >/dev/null
    sqlite3 "$dir/lyrano.hive" "$rowsQuery" >"$dir/lyrano.rows"
    sqlite3 "$dir/floor.db" "$rowsQuery" >"$dir/floor.rows"
    if ! cmp "$dir/lyrano.rows" "$dir/floor.rows" >&2; then
        echo "$0: the floor's load leaves other rows than lyrano-reg's import" >&2
        exit 1
    fi
    lyranoExport "$dir/lyrano.hive" >"$dir/lyrano.txt"
    hivexExport "$dir/hivex.regf" >"$dir/hivex.txt"
    floorList "$dir/lyrano.hive" >"$dir/floor.txt"
    python3 "$helper" same-tree "$dir/lyrano.txt" "$dir/hivex.txt"
    python3 "$helper" same-order "$dir/floor.txt" "$dir/lyrano.txt"
    rm "$dir/floor.db" "$dir/lyrano.txt" "$dir/hivex.txt" "$dir/floor.txt"

    echo "$keys keys: $rounds rounds" >&2
    label="${keys} keys"
    for ((round = 1; round <= rounds; round++)); do
        a=$(seconds lyranoExport "$dir/lyrano.hive")
        b=$(seconds hivexExport "$dir/hivex.regf")
        c=$(seconds floorList "$dir/lyrano.hive")
        record "export $label" lyrano-reg hivexregedit "$a" "$b"
        record "export $label" lyrano-reg "sqlite3 query" "$a" "$c"

        rm -f "$dir/new.hive" "$dir/new.regf" "$dir/new.db"
        cp "$work/empty.regf" "$dir/new.regf"
        a=$(seconds lyranoImport "$dir/new.hive" "$dir/tree.reg")
        b=$(seconds hivexMerge "$dir/new.regf" "$dir/tree.reg")
        c=$(seconds floorLoad "$dir/new.db" "$dir/load.sql")
        record "import $label" lyrano-reg hivexregedit "$a" "$b"
        record "import $label" lyrano-reg "sqlite3 load" "$a" "$c"
    done
    rm -f "$dir/new.hive" "$dir/new.regf" "$dir/new.db"
done

# check: the first check of a hive adds \Software\Lyrano\Lyro; the timed ones only read.
lyranoCheck "$work/fresh.hive" >/dev/null
lyranoCheck "$work/200000/lyrano.hive" >/dev/null
# A check takes tens of milliseconds, mostly the program's start, which a busy machine blurs:
# it gets five times the rounds.
echo "check: $((5 * rounds)) rounds" >&2
for ((round = 1; round <= 5 * rounds; round++)); do
    a=$(seconds lyranoCheck "$work/fresh.hive")
    b=$(seconds lyranoCheck "$work/200000/lyrano.hive")
    record "check" "fresh hive" "200000 keys" "$a" "$b"
done

python3 "$helper" table "$times"
