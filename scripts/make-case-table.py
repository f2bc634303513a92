#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes src/hive/CaseTable.inc: the upper-case mapping under which the hive compares
names, as runs of code points that share one offset.

The table is part of the hive's file format, since every name is stored beside its folded
form: regenerating it with other results needs a new layout version. It was made from the
simple upper-case mapping of glibc 2.36 (Unicode 15) in its C.UTF-8 locale, limited to the
Basic Multilingual Plane as the registry limits its own (it compares UTF-16 code units).

Usage: scripts/make-case-table.py > src/hive/CaseTable.inc
"""
import ctypes
import ctypes.util

LC_CTYPE_MASK = 1 << 0


def simple_upper():
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    libc.newlocale.restype = ctypes.c_void_p
    libc.newlocale.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p]
    libc.towupper_l.restype = ctypes.c_uint
    libc.towupper_l.argtypes = [ctypes.c_uint, ctypes.c_void_p]
    locale = libc.newlocale(LC_CTYPE_MASK, b"C.UTF-8", None)
    if not locale:
        raise SystemExit("the C.UTF-8 locale is missing")
    for cp in range(0x10000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        up = libc.towupper_l(cp, locale)
        if up != cp and up < 0x10000:
            yield cp, up


def runs(pairs):
    """Groups (code point, upper) pairs into (first, last, offset, stride) runs."""
    out = []
    for cp, up in pairs:
        offset = up - cp
        if out:
            first, last, run_offset, stride = out[-1]
            if run_offset == offset and (cp - last == stride or (first == last and cp - last in (1, 2))):
                out[-1] = (first, cp, offset, cp - last if first == last else stride)
                continue
        out.append((cp, cp, offset, 1))
    return out


def main():
    table = runs(simple_upper())
    print("// SPDX-License-Identifier: MIT")
    print("// Made by scripts/make-case-table.py; do not edit. {first, last, offset, stride}:")
    print("// every stride-th code point from first to last upper-cases to itself + offset.")
    for first, last, offset, stride in table:
        print("{0x%04X, 0x%04X, %d, %d}," % (first, last, offset, stride))


if __name__ == "__main__":
    main()
