#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""compare-peers.sh's helper: writes the tree both tools load, checks that the runs being
compared did the same work, and prints the table of timings.

  peer-tree.py tree KEYS VALUES SCHEMA DIR
      DIR/tree.reg: KEYS keys below HKEY_CURRENT_USER\\Software\\Bench (leaves 3 to 5 deep,
      every key listed, parents first, as hivexregedit --merge needs) holding VALUES values
      (REG_SZ, REG_DWORD, REG_BINARY; French and CJK names and data among them), UTF-8 with LF.
      DIR/load.sql: SQLite's floor for importing it: the rows a lyrano-reg import of tree.reg
      leaves in a new hive, loaded in one transaction into the tables and indexes of SCHEMA
      (what `sqlite3 HIVE .schema` printed for a hive lyrano-reg made).
  peer-tree.py same-tree LYRANO_EXPORT HIVEX_EXPORT
      Fails unless both exports hold the same keys and as many values.
  peer-tree.py same-order FLOOR_LISTING LYRANO_EXPORT
      Fails unless the floor's query lists the keys in the order lyrano-reg exports them.
  peer-tree.py table TIMES
      TIMES has one line per round and pair: CASE, A, B, A's seconds, B's seconds (tabs). Prints
      each pair's medians and the median of its per-round ratios B/A, then lyrano-reg's growth
      from 20,000 to 200,000 keys (the ratio of its medians) for import and export.
"""
import random
import statistics
import struct
import sys

ROOT = "HKEY_CURRENT_USER"
BASE = ["Software", "Bench"]

REG_SZ = 1
REG_BINARY = 3
REG_DWORD = 4

# Names as settings trees have them: mostly English, some French, a few Japanese or Chinese.
ASCII_WORDS = ["Options", "Window", "Recent", "Plugins", "Profile", "Cache", "Toolbar",
               "History", "Layout", "Fonts", "Printers", "Session", "Network", "Colors"]
FRENCH_WORDS = ["Réglages", "Préférences", "Données", "Clé", "Fenêtre", "Éditeur", "Thème",
                "Aperçu", "Modèles", "Général"]
CJK_WORDS = ["設定", "ユーザー", "履歴", "表示", "配置", "字体", "最近使った項目"]
STRINGS = ["C:\\Program Files\\Lyrano\\lyrano.exe", "Arial", "fr-FR", "%APPDATA%\\Lyrano",
           "Dernière session ouverte à 14 h 05", "Aperçu avant impression désactivé",
           "最近使ったファイル", "表示設定を保存しました", "true", "", "1.4.2",
           "Ça marche : élève, forêt, naïve, cœur"]

# Where a key's children stop: the fewest and most children of a key at each depth below
# Bench, and how often a key at that depth has none. Depth 5 is always a leaf.
FANOUT = {1: (8, 12, 0.0), 2: (8, 12, 0.0), 3: (5, 15, 0.25), 4: (3, 12, 0.4)}
MAX_DEPTH = 5


def fold(name):
    """The hive's folded name: each character upper-cased alone, as its case table does."""
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in name)


def pick_name(rng, index):
    roll = rng.random()
    pool = ASCII_WORDS if roll < 0.7 else FRENCH_WORDS if roll < 0.9 else CJK_WORDS
    # The index keeps siblings apart whatever word was drawn.
    return f"{rng.choice(pool)} {index}"


class Tree:
    """Keys in the order the text lists them (parents first), each with its values."""

    def __init__(self, keys, values, seed):
        rng = random.Random(seed)
        # paths[i] is key i's names below the root; parents[i] its parent's index, or None.
        self.paths = [BASE[:1], BASE[:]]
        self.parents = [None, 0]
        self.children = [1, 0]
        self._grow(rng, keys)
        self.values = [[] for _ in self.paths]
        self._fill(rng, values)

    def _add(self, parent, name):
        self.paths.append(self.paths[parent] + [name])
        self.parents.append(parent)
        self.children.append(0)
        self.children[parent] += 1
        return len(self.paths) - 1

    def _grow(self, rng, keys):
        budget = [keys]

        def below(parent, depth):
            if depth > MAX_DEPTH:
                return
            if depth > 1:
                low, high, leaf = FANOUT[depth - 1]
                if rng.random() < leaf:
                    return
                count = rng.randint(low, high)
            else:
                count = None  # top level: as many as the budget asks for
            index = 0
            while budget[0] > 0 and (count is None or index < count):
                index += 1
                budget[0] -= 1
                child = self._add(parent, pick_name(rng, index))
                below(child, depth + 1)

        below(1, 1)

    def _fill(self, rng, values):
        # Values sit on a random few keys below Bench, one to four each, as settings do.
        first = 2
        while values > 0:
            key = rng.randrange(first, len(self.paths))
            for _ in range(min(values, rng.randint(1, 4))):
                index = len(self.values[key]) + 1
                name = "" if index == 1 and rng.random() < 0.1 else pick_name(rng, index)
                self.values[key].append((name,) + self._data(rng))
                values -= 1

    @staticmethod
    def _data(rng):
        roll = rng.random()
        if roll < 0.5:
            return REG_SZ, rng.choice(STRINGS)
        if roll < 0.8:
            return REG_DWORD, rng.randrange(0, 1 << 32)
        return REG_BINARY, bytes(rng.randrange(256) for _ in range(rng.randint(4, 96)))


def reg_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def reg_hex(prefix, data):
    """hex: data wrapped as regedit wraps it, a backslash ending each line of up to 80."""
    line = prefix
    lines = []
    for i, byte in enumerate(data):
        piece = f"{byte:02x}" + ("," if i + 1 < len(data) else "")
        if len(line) + len(piece) > 78 and i > 0:
            lines.append(line + "\\")
            line = "  "
        line += piece
    lines.append(line)
    return "\n".join(lines)


def write_reg(tree, path):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("Windows Registry Editor Version 5.00\n\n")
        for key, names in enumerate(tree.paths):
            out.write("[" + "\\".join([ROOT] + names) + "]\n")
            for name, kind, data in tree.values[key]:
                label = "@" if name == "" else reg_quote(name)
                if kind == REG_SZ:
                    text = reg_quote(data)
                elif kind == REG_DWORD:
                    text = f"dword:{data:08x}"
                else:
                    text = reg_hex(label + "=hex:", data)[len(label) + 1:]
                out.write(f"{label}={text}\n")
            out.write("\n")


def sql_text(text):
    return "'" + text.replace("'", "''") + "'"


def value_bytes(kind, data):
    if kind == REG_SZ:
        return (data + "\0").encode("utf-16-le")
    if kind == REG_DWORD:
        return struct.pack("<I", data)
    return data


def schema_statements(schema_path):
    """The schema's statements but sqlite_sequence's, which SQLite makes itself."""
    with open(schema_path, encoding="utf-8") as f:
        text = f.read()
    statements = [s.strip() for s in text.split(";") if s.strip()]
    kept = [s for s in statements if "sqlite_sequence" not in s]
    if not any(s.startswith("CREATE TABLE keys") for s in kept):
        sys.exit(f"peer-tree.py: {schema_path} holds no keys table: not a hive's schema")
    return kept


def write_sql(tree, schema_path, path, chunk=500):
    # Key i of the tree is row i + 2: row 1 is the hive's root, made with the schema.
    with open(path, "w", encoding="utf-8") as out:
        out.write("PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\nBEGIN;\n")
        for statement in schema_statements(schema_path):
            out.write(statement + ";\n")
        # The root, as the schema makes it, with its one child (Software) counted.
        out.write("INSERT INTO keys(id, parent, name, fold, subkeys) VALUES (1, NULL, '', '', 1);\n")
        rows = []
        for key, names in enumerate(tree.paths):
            parent = 1 if tree.parents[key] is None else tree.parents[key] + 2
            name = names[-1]
            rows.append(f"({key + 2},{parent},{sql_text(name)},{sql_text(fold(name))},"
                        f"{tree.children[key]})")
        write_inserts(out, "INSERT INTO keys(id, parent, name, fold, subkeys) VALUES", rows,
                      chunk)
        rows = []
        for key, values in enumerate(tree.values):
            for seq, (name, kind, data) in enumerate(values, start=1):
                blob = value_bytes(kind, data).hex().upper()
                rows.append(f"({key + 2},{sql_text(fold(name))},{seq},{sql_text(name)},"
                            f"{kind},X'{blob}')")
        write_inserts(out, "INSERT INTO key_values(key, fold, seq, name, type, data) VALUES",
                      rows, chunk)
        out.write("COMMIT;\n")


def write_inserts(out, head, rows, chunk):
    for start in range(0, len(rows), chunk):
        out.write(head + "\n" + ",\n".join(rows[start:start + chunk]) + ";\n")


def reg_summary(path):
    """The key lines of an export, in order, and how many values it holds."""
    keys = []
    values = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("["):
                keys.append(line.rstrip("\n"))
            elif line.startswith('"') or line.startswith("@="):
                values += 1
    return keys, values


def same_tree(lyrano_path, hivex_path):
    lyrano_keys, lyrano_values = reg_summary(lyrano_path)
    hivex_keys, hivex_values = reg_summary(hivex_path)
    if sorted(lyrano_keys) != sorted(hivex_keys) or lyrano_values != hivex_values:
        missing = sorted(set(lyrano_keys) ^ set(hivex_keys))[:3]
        sys.exit(f"peer-tree.py: the exports differ: lyrano-reg {len(lyrano_keys)} keys, "
                 f"{lyrano_values} values; hivexregedit {len(hivex_keys)} keys, "
                 f"{hivex_values} values; keys in one only: {missing}")
    print(f"  same tree: {len(lyrano_keys)} keys, {lyrano_values} values", file=sys.stderr)


def same_order(floor_path, lyrano_path):
    # The floor lists one line per value (or per key without values): KEYPATH|NAME|TYPE|DATA.
    listed = []
    with open(floor_path, encoding="utf-8") as f:
        for line in f:
            path = line.split("|", 1)[0]
            if path and (not listed or listed[-1] != path):
                listed.append(path)
    exported = [line[len("[" + ROOT):-1] for line in reg_summary(lyrano_path)[0]]
    if listed != exported:
        first = next((i for i, (a, b) in enumerate(zip(listed, exported)) if a != b),
                     min(len(listed), len(exported)))
        sys.exit(f"peer-tree.py: the floor lists {len(listed)} keys, lyrano-reg exports "
                 f"{len(exported)}; first difference at key {first}: "
                 f"{listed[first:first + 1]} vs {exported[first:first + 1]}")
    print(f"  same order: {len(listed)} keys", file=sys.stderr)


def table(times_path):
    pairs = {}
    with open(times_path, encoding="utf-8") as f:
        for line in f:
            case, a, b, a_s, b_s = line.rstrip("\n").split("\t")
            entry = pairs.setdefault((case, a, b), ([], []))
            entry[0].append(float(a_s))
            entry[1].append(float(b_s))
    header = ("case", "A", "A median s", "B", "B median s", "B/A")
    rows = [header]
    for (case, a, b), (a_times, b_times) in pairs.items():
        ratios = [y / x for x, y in zip(a_times, b_times)]
        rows.append((case, a, f"{statistics.median(a_times):.3f}", b,
                     f"{statistics.median(b_times):.3f}", f"{statistics.median(ratios):.2f}"))
    # Growth compares runs of separate rounds, so it is a ratio of medians.
    for operation in ("import", "export"):
        small = pairs.get((f"{operation} 20000 keys", "lyrano-reg", "hivexregedit"))
        large = pairs.get((f"{operation} 200000 keys", "lyrano-reg", "hivexregedit"))
        if small and large:
            a_median = statistics.median(small[0])
            b_median = statistics.median(large[0])
            rows.append((f"growth {operation}", "lyrano-reg 20000", f"{a_median:.3f}",
                         "lyrano-reg 200000", f"{b_median:.3f}", f"{b_median / a_median:.2f}"))
    widths = [max(len(row[i]) for row in rows) for i in range(len(header))]
    for row in rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())


def main():
    args = sys.argv[1:]
    if args[:1] == ["tree"] and len(args) == 5:
        tree = Tree(int(args[1]), int(args[2]), seed=int(args[1]))
        write_reg(tree, f"{args[4]}/tree.reg")
        write_sql(tree, args[3], f"{args[4]}/load.sql")
    elif args[:1] == ["same-tree"] and len(args) == 3:
        same_tree(args[1], args[2])
    elif args[:1] == ["same-order"] and len(args) == 3:
        same_order(args[1], args[2])
    elif args[:1] == ["table"] and len(args) == 2:
        table(args[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
