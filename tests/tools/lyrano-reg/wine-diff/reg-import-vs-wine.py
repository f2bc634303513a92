#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""lyrano-reg import against Windows' reg import, as Wine runs it.

Each case of the table (reg-import-cases.txt) is written as a .reg file, in code page 1252 and
in UTF-16 LE with its mark, and imported twice from the same empty state: by `wine reg import`
in a throwaway prefix, and by lyrano-reg into a new hive, once as it is and once with
--skip-malformed. The states are then read back byte for byte (key names, value names, types,
data) and compared:
  - with --skip-malformed, lyrano-reg must end in Windows' state, whatever the text holds;
  - as it is, a case whose table lists no skipped line must end in Windows' state with status 0,
    and one that lists lines must be refused with status 1, changing nothing, its message naming
    exactly those lines;
  - a case marked `refused` must be refused by both, changing nothing.

Usage: reg-import-vs-wine.py CASES LYRANO_REG REGDUMP_C WORK_DIR
Skips (status 77) where Wine or the mingw-w64 C compiler is missing, unless LRESET_REQUIRE_WINE
is set, as CI sets it.
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys

SKIP = 77
ROOT = "Software\\LyDiff"
UNICODE_HEADER = "Windows Registry Editor Version 5.00"


class Case:
    def __init__(self, name, encodings, options, lines, skipped, refused):
        self.name = name
        self.encodings = encodings
        self.options = options
        self.lines = lines
        self.skipped = skipped
        self.refused = refused


def parse_cases(path):
    """Blocks of `=== NAME [ENCODINGS] [raw] [lf] [skips: N ...] [refused]` and their lines.

    Without `raw`, the text starts with the 5.00 header, a blank line and [{K}], so its first
    line of its own is line 4. In the lines, <TAB>, <SP>, <NUL> and <CTRLZ> stand for those
    characters, <CR> at the end for a lone CR as the line end and <NOEND> for none; {K} for the
    case's own key, {P} for its path below HKEY_CURRENT_USER."""
    cases = []
    current = None
    with open(path, encoding="utf-8") as table:
        for raw in table.read().split("\n"):
            if raw.startswith("=== "):
                words = raw[4:].split()
                options = set(w for w in words[1:] if not w.startswith("skips:"))
                skipped = []
                if "skips:" in raw:
                    skipped = [int(n) for n in raw.split("skips:")[1].split() if n.isdigit()]
                encodings = [e for e in ("ansi", "utf16", "utf16-nomark") if e in options] or [
                    "ansi", "utf16"]
                current = Case(words[0], encodings, options, [], skipped, "refused" in options)
                cases.append(current)
            elif current is not None:
                current.lines.append(raw)
            elif raw and not raw.startswith("#"):
                sys.exit(f"{path}: text before the first case: {raw!r}")
    for case in cases:
        while case.lines and case.lines[-1] == "":
            case.lines.pop()
    return cases


def case_text(case, path):
    ending = "\n" if "lf" in case.options else "\r\n"
    lines = case.lines if "raw" in case.options else [UNICODE_HEADER, "", "[{K}]"] + case.lines
    text = ""
    for line in lines:
        line = line.replace("{K}", "HKEY_CURRENT_USER\\" + path).replace("{P}", path)
        for token, char in (("<TAB>", "\t"), ("<SP>", " "), ("<NUL>", "\0"), ("<CTRLZ>", "\x1a")):
            line = line.replace(token, char)
        if line.endswith("<CR>"):
            text += line[:-4] + "\r"
        elif line.endswith("<NOEND>"):
            text += line[:-7]
        else:
            text += line + ending
    return text


def encoded(text, encoding):
    if encoding == "ansi":
        return text.encode("cp1252")
    mark = b"" if encoding == "utf16-nomark" else b"\xff\xfe"
    return mark + text.encode("utf-16-le")


def run(command, env=None, cwd=None, timeout=600):
    return subprocess.run(command, env=env, cwd=cwd, capture_output=True, timeout=timeout)


def wine_states(work, regdump, files):
    """Imports each file in a fresh prefix; returns ({case: rc}, [dump lines])."""
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    if not os.path.isdir(env["WINEPREFIX"]):
        run(["wine", "wineboot", "--init"], env=env, timeout=300)
    run(["wine", "reg", "delete", "HKCU\\" + ROOT, "/f"], env=env)
    script = "".join(
        f"reg import {name}.reg > NUL 2> NUL\r\necho {name} %ERRORLEVEL% >> status.txt\r\n"
        for name in files)
    with open(os.path.join(work, "run.bat"), "w", newline="") as bat:
        bat.write(script)
    status_file = os.path.join(work, "status.txt")
    if os.path.exists(status_file):
        os.remove(status_file)
    run(["wine", "cmd", "/c", "run.bat"], env=env, cwd=work, timeout=1200)
    statuses = {}
    with open(status_file) as lines:
        for line in lines:
            name, status = line.split()
            statuses[name] = int(status)
    dump = run(["wine", regdump, ROOT], env=env, timeout=120)
    # Whatever still runs in the prefix goes with its server.
    run(["wineserver", "--kill"], env=env, timeout=60)
    if dump.returncode not in (0, 2):
        sys.exit("regdump failed: " + dump.stderr.decode(errors="replace"))
    return statuses, dump.stdout.decode().splitlines()


def hive_lines(hive):
    """The hive's keys and values below ROOT, in regdump's form."""
    if not os.path.exists(hive):
        return []
    db = sqlite3.connect(f"file:{hive}?mode=ro", uri=True)
    rows = db.execute("""
        WITH RECURSIVE tree(id, path) AS (
            SELECT id, name FROM keys WHERE parent = 1
            UNION ALL SELECT keys.id, tree.path || '\\' || keys.name
            FROM keys JOIN tree ON keys.parent = tree.id)
        SELECT tree.path, key_values.name, key_values.type, key_values.data
        FROM tree LEFT JOIN key_values ON key_values.key = tree.id""").fetchall()
    db.close()
    lines = []
    prefix = ROOT + "\\"
    for path, name, kind, data in rows:
        if path == ROOT:
            below = ""
        elif path.startswith(prefix):
            below = path[len(prefix):]
        else:
            continue
        hexpath = below.encode().hex().upper()
        if name is None:
            lines.append(f"K {hexpath}")
        else:
            lines.append(f"V {hexpath} {name.encode().hex().upper()} {kind} {bytes(data).hex().upper()}")
    keys = {line for line in lines if line.startswith("K ")}
    for line in [l for l in lines if l.startswith("V ")]:
        keys.add("K " + line.split(" ")[1])
    return sorted(keys | {l for l in lines if l.startswith("V ")})


def of_case(lines, name):
    """The lines below the case's own key, with paths from it, readable."""
    own = []
    for line in lines:
        parts = line.split(" ")
        path = bytes.fromhex(parts[1]).decode(errors="replace") if len(parts) > 1 else ""
        top, _, rest = path.partition("\\")
        if top != name:
            continue
        if parts[0] == "K":
            own.append(f"key [{rest}]")
        else:
            value = bytes.fromhex(parts[2]).decode(errors="replace")
            data = parts[4] if len(parts) > 4 else ""
            own.append(f"value [{rest}] {value!r} type {parts[3]} data {data}")
    return sorted(own)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    cases_path, tool, regdump_c, work = sys.argv[1:]
    required = os.environ.get("LRESET_REQUIRE_WINE")
    for needed in ("wine", "x86_64-w64-mingw32-gcc"):
        if shutil.which(needed) is None:
            print(f"reg-import-vs-wine: {needed} is not installed; nothing compared "
                  "(scripts/deps-windows.sh installs it)")
            return 1 if required else SKIP
    cases = parse_cases(cases_path)
    names = [c.name for c in cases]
    if len(set(names)) != len(names) or not all(re.fullmatch(r"[A-Za-z0-9-]+", n) for n in names):
        sys.exit("case names must be unique, letters, digits and dashes")
    os.makedirs(work, exist_ok=True)
    regdump = os.path.join(work, "regdump.exe")
    built = run(["x86_64-w64-mingw32-gcc", "-municode", "-O1", "-o", regdump, regdump_c])
    if built.returncode != 0:
        sys.exit("cannot build regdump: " + built.stderr.decode(errors="replace"))

    files = {}
    for case in cases:
        for encoding in case.encodings:
            name = f"{case.name}-{encoding}"
            with open(os.path.join(work, name + ".reg"), "wb") as reg:
                reg.write(encoded(case_text(case, f"{ROOT}\\{name}"), encoding))
            files[name] = case
    statuses, wine = wine_states(work, regdump, files)

    failures = []
    for mode in ("as-is", "skip-malformed"):
        hive = os.path.join(work, f"{mode}.sqlite")
        for extra in ("", "-wal", "-shm"):
            if os.path.exists(hive + extra):
                os.remove(hive + extra)
        outcomes = {}
        for name in files:
            command = [tool, "--hive", hive, "import"]
            if mode == "skip-malformed":
                command.append("--skip-malformed")
            outcomes[name] = run(command + [os.path.join(work, name + ".reg")], timeout=60)
        ours = hive_lines(hive)
        for name, case in files.items():
            theirs_state = of_case(wine, name)
            ours_state = of_case(ours, name)
            outcome = outcomes[name]
            err = outcome.stderr.decode(errors="replace")
            problems = []
            if case.refused:
                if statuses[name] == 0 or theirs_state:
                    problems.append(f"Windows did not refuse it (status {statuses[name]})")
                if outcome.returncode == 0 or ours_state:
                    problems.append("lyrano-reg did not refuse it")
            elif mode == "skip-malformed" or not case.skipped:
                if ours_state != theirs_state:
                    problems.append("states differ:\n      Windows: " +
                                    "\n               ".join(theirs_state or ["(nothing)"]) +
                                    "\n      ours:    " +
                                    "\n               ".join(ours_state or ["(nothing)"]))
                if outcome.returncode != 0 and (not case.skipped or ours_state):
                    problems.append(f"lyrano-reg ended with status {outcome.returncode}")
            else:
                listed = [int(n) for n in re.findall(r"^  line (\d+):", err, re.M)]
                if outcome.returncode != 1 or ours_state:
                    problems.append("lyrano-reg applied a text with lines Windows skips")
                if listed != case.skipped:
                    problems.append(f"lines named {listed}, Windows skips {case.skipped}")
            if problems:
                failures.append(f"{name} ({mode}): " + "; ".join(problems) +
                                (f"\n      lyrano-reg said: {err.strip()}" if err else ""))
    compared = len(files)
    if failures:
        print("\n".join(failures))
        print(f"reg-import-vs-wine: {len(failures)} of {compared * 2} imports differ from Windows")
        return 1
    print(f"reg-import-vs-wine: {compared} texts ({len(cases)} cases), each imported as it is "
          "and with --skip-malformed, agree with Windows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
