#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes an empty Windows registry hive file (regf): a root key with no subkeys and no values.

hivexregedit --merge only edits an existing hive, and no tool on a Linux machine makes a new
one, so compare-peers.sh starts hivex's side from this file. It is the smallest hive hivex
accepts and can grow: the 4096-byte base block, then one 4096-byte hbin holding the root nk
cell, the sk cell the root points to (hivex copies a parent's security cell into each key it
adds, so a root without one cannot take children) and one free cell for the rest.

Usage: make-empty-regf.py FILE
"""
import struct
import sys

BLOCK = 4096
HBIN_HEADER = 32

KEY_HIVE_ENTRY = 0x0004
KEY_COMP_NAME = 0x0020
NO_CELL = 0xFFFFFFFF
ROOT_NAME = b"ROOT"

# 2026-01-01 00:00 UTC as a FILETIME: a fixed stamp, so that two runs write the same bytes.
STAMP = (1767225600 + 11644473600) * 10_000_000

SE_DACL_PRESENT = 0x0004
SE_SELF_RELATIVE = 0x8000
KEY_ALL_ACCESS = 0x000F003F
CONTAINER_INHERIT_ACE = 0x02


def sid(authority, *subauthorities):
    return (struct.pack("<BB", 1, len(subauthorities)) + authority.to_bytes(6, "big") +
            b"".join(struct.pack("<I", s) for s in subauthorities))


def security_descriptor():
    """Self-relative: owner Administrators, group SYSTEM, one ACE giving Everyone all rights."""
    everyone = sid(1, 0)
    ace_body = struct.pack("<I", KEY_ALL_ACCESS) + everyone
    ace = struct.pack("<BBH", 0, CONTAINER_INHERIT_ACE, 4 + len(ace_body)) + ace_body
    dacl = struct.pack("<BBHHH", 2, 0, 8 + len(ace), 1, 0) + ace
    owner = sid(5, 32, 544)
    group = sid(5, 18)
    dacl_at = 20
    owner_at = dacl_at + len(dacl)
    group_at = owner_at + len(owner)
    header = struct.pack("<BBHIIII", 1, 0, SE_SELF_RELATIVE | SE_DACL_PRESENT, owner_at,
                         group_at, 0, dacl_at)
    return header + dacl + owner + group


def cell(body):
    """A used cell: its size, negated, then the body, padded to the 8-byte cell grain."""
    size = (4 + len(body) + 7) & ~7
    return struct.pack("<i", -size) + body + bytes(size - 4 - len(body))


def hbin(root_at, sk_at):
    nk = cell(b"nk" + struct.pack(
        "<HQIIIIIIIIIIIIIIIHH",
        KEY_HIVE_ENTRY | KEY_COMP_NAME,
        STAMP,
        0,          # access bits
        0,          # parent: none for the root
        0, 0,       # subkeys, volatile subkeys
        NO_CELL, NO_CELL,
        0,          # values
        NO_CELL,    # value list
        sk_at,
        NO_CELL,    # class name
        0, 0, 0, 0,  # largest subkey name, subkey class, value name, value data
        0,          # work variable
        len(ROOT_NAME),
        0) + ROOT_NAME)
    descriptor = security_descriptor()
    # One security cell in a ring of its own (flink and blink point back at it), used once.
    sk = cell(b"sk" + struct.pack("<HIIII", 0, sk_at, sk_at, 1, len(descriptor)) + descriptor)
    assert HBIN_HEADER + len(nk) == sk_at and root_at == HBIN_HEADER
    used = HBIN_HEADER + len(nk) + len(sk)
    free = struct.pack("<i", BLOCK - used) + bytes(BLOCK - used - 4)
    header = b"hbin" + struct.pack("<IIQQI", 0, BLOCK, 0, STAMP, 0)
    page = header + nk + sk + free
    assert len(page) == BLOCK
    return page


def base_block(root_at, bins_size):
    head = b"regf" + struct.pack(
        "<IIQIIIIIII",
        1, 1,       # primary and secondary sequence numbers: equal, so the hive is whole
        STAMP,
        1, 5,       # format version 1.5
        0,          # primary file
        1,          # direct memory load
        root_at,
        bins_size,
        1)          # clustering factor
    head += "ROOT".encode("utf-16-le").ljust(64, b"\0")
    head = head.ljust(0x1FC, b"\0")
    checksum = 0
    for (dword,) in struct.iter_unpack("<I", head):
        checksum ^= dword
    # The two values Windows reserves are replaced, as it does.
    checksum = {0: 1, 0xFFFFFFFF: 0xFFFFFFFE}.get(checksum, checksum)
    block = head + struct.pack("<I", checksum)
    return block.ljust(BLOCK, b"\0")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-empty-regf.py FILE")
    root_at = HBIN_HEADER
    nk_size = len(cell(bytes(0x4C + len(ROOT_NAME))))
    data = base_block(root_at, BLOCK) + hbin(root_at, root_at + nk_size)
    with open(sys.argv[1], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
