#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks what Windows reads from each program's file, read back from the
built .exe with wrestool (icoutils): a version resource with the project's
version, product name, file names and LICENSE's copyright line; a manifest
that asks for no elevation, names Windows 7 to 11, leaves the program
DPI-unaware with GDI scaling and does not pull in the common controls 6; and
an icon group of 16, 24, 32, 48 and 256 pixels in 32 bits, 256 as a PNG.

Usage: check-program-resources.py --version V --license LICENSE EXE...
Prints one FAILED line per fault and exits 1 when there is any.
"""

import argparse
import pathlib
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
ICON_SIZES = [16, 24, 32, 48, 256]
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def resource(exe, kind, name=None):
    """The raw bytes of a resource, or None when the file has none."""
    args = ["wrestool", "-x", "--raw", "--type=%d" % kind]
    if name is not None:
        args.append("--name=%s" % name)
    try:
        done = subprocess.run(args + [str(exe)], stdout=subprocess.PIPE, check=True)
    except FileNotFoundError:
        sys.exit("FAILED: wrestool not found (Debian: icoutils)")
    return done.stdout or None


def version_blocks(data, at, end):
    """Yields (key, value bytes, children start, block end) for the blocks in
    data[at:end] of a VS_VERSIONINFO: wLength, wValueLength, wType, a
    NUL-terminated UTF-16 key, padding to 4 bytes, the value, the children."""
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            return
        key_end = at + 6
        while data[key_end : key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6 : key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_at : value_at + value_size]
        children = (value_at + value_size + 3) & ~3
        yield key, value, children, at + length
        at = (at + length + 3) & ~3


def version_info(data):
    """(fixed file version as four numbers, {string name: text})."""
    (key, fixed, children, end) = next(version_blocks(data, 0, len(data)))
    assert key == "VS_VERSION_INFO", key
    signature, _, ms, ls = struct.unpack_from("<IIII", fixed)
    assert signature == 0xFEEF04BD, hex(signature)
    numbers = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for key, _, file_children, file_end in version_blocks(data, children, end):
        if key != "StringFileInfo":
            continue
        for _, _, table_children, table_end in version_blocks(data, file_children, file_end):
            for name, value, _, _ in version_blocks(data, table_children, table_end):
                strings[name] = value.decode("utf-16-le").rstrip("\0")
    return numbers, strings


def check(exe, version, copyright_line, fail):
    name = exe.name
    data = resource(exe, RT_VERSION)
    if data is None:
        fail("%s has no version resource" % name)
    else:
        numbers, strings = version_info(data)
        parts = [int(p) for p in version.split(".")]
        wanted_numbers = tuple(parts + [0] * (4 - len(parts)))
        if numbers != wanted_numbers:
            fail("%s: FILEVERSION %s, not %s" % (name, numbers, wanted_numbers))
        wanted = {
            "FileVersion": version,
            "ProductVersion": version,
            "ProductName": "lreset",
            "OriginalFilename": name,
            "InternalName": exe.stem,
            # Task Manager and "Open with" show this as the program's name.
            "FileDescription": exe.stem,
            "LegalCopyright": copyright_line,
        }
        for key, text in wanted.items():
            if strings.get(key) != text:
                fail("%s: %s is %r, not %r" % (name, key, strings.get(key), text))
        if not strings.get("Comments"):
            fail("%s has no Comments (what the program does)" % name)

    data = resource(exe, RT_MANIFEST, 1)
    if data is None:
        fail("%s has no manifest (type 24, id 1)" % name)
    else:
        root = ET.fromstring(data)
        local = {}
        for element in root.iter():
            local.setdefault(element.tag.split("}")[-1], []).append(element)
        levels = [e.get("level") for e in local.get("requestedExecutionLevel", [])]
        if levels != ["asInvoker"]:
            fail("%s: requestedExecutionLevel %s, not asInvoker" % (name, levels))
        ids = {e.get("Id", "").lower() for e in local.get("supportedOS", [])}
        if ids != SUPPORTED_OS:
            fail("%s: supportedOS %s" % (name, sorted(ids)))
        settings = {k: [e.text for e in local.get(k, [])] for k in ("dpiAware", "gdiScaling")}
        if settings != {"dpiAware": ["false"], "gdiScaling": ["true"]}:
            fail("%s: DPI settings %s" % (name, settings))
        if "dependentAssembly" in local:
            fail("%s depends on another assembly (the common controls?)" % name)

    data = resource(exe, RT_GROUP_ICON)
    if data is None:
        fail("%s has no icon" % name)
        return
    _, _, count = struct.unpack_from("<HHH", data)
    sizes = []
    for k in range(count):
        width, _, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * k)
        size = width or 256
        sizes.append(size)
        if bits != 32:
            fail("%s: the %d-pixel icon has %d bits a pixel, not 32" % (name, size, bits))
        image = resource(exe, RT_ICON, icon_id) or b""
        if size == 256 and not image.startswith(b"\x89PNG\r\n\x1a\n"):
            fail("%s: the 256-pixel icon is not a PNG" % name)
    if sorted(sizes) != ICON_SIZES:
        fail("%s: icon sizes %s, not %s" % (name, sorted(sizes), ICON_SIZES))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--license", required=True, type=pathlib.Path)
    parser.add_argument("exe", nargs="+", type=pathlib.Path)
    args = parser.parse_args()
    copyright_line = next(
        line for line in args.license.read_text().splitlines() if line.startswith("Copyright ")
    )
    failures = []

    def fail(text):
        failures.append(text)
        print("FAILED: " + text, file=sys.stderr)

    for exe in args.exe:
        check(exe, args.version, copyright_line, fail)
    if not failures:
        print("version, manifest and icons as expected in " + ", ".join(e.name for e in args.exe))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
