#!/usr/bin/python3
"""Writes registry files with an encoder of its own (Python's struct), to
check the program's registry reader and writer against it:

  registry_v1.bin   the settings tree below as a version-1 file (no tag)
  registry_v2.bin   the same tree as a version-2 file (tag "MVRF"), which is
                    what the program must write back after loading either

Layout: int32 version; "MVRF" from version 2 on; the root key record.
Key record: one byte of flags (bit 0 has subkeys, bit 1 has values); when set
an int32 count of (u16-length name, int32 -1, key record) entries, then an
int32 count of (name, int32 -1, value record) entries. Value record: type
byte; string (1) and binary (3) as u16 length + bytes; number (4) as u32.
Entries are listed in the order of their names compared case-blind.
"""
import os
import struct

STRING, BINARY, NUMBER = 1, 3, 4

# key = (subkeys: dict name -> key, values: dict name -> (type, payload))
TREE = (
    {
        "SOFTWARE": (
            {
                "Morvi": (
                    {
                        "Glimmerfall": (
                            {
                                "B1": ({}, {"x": (NUMBER, 1)}),
                                "a2": ({}, {"y": (STRING, b"")}),
                            },
                            {
                                "MusicVolume": (NUMBER, 85),
                                "Name": (STRING, b"Ada"),
                                "Blob": (BINARY, bytes([0x00, 0xFF, 0x10])),
                                "Negative": (NUMBER, 0xFFFFFFFF),
                            },
                        ),
                    },
                    {},
                ),
            },
            {},
        ),
    },
    {"Top": (NUMBER, 1)},
)


def name_bytes(name):
    data = name.encode("utf-8")
    return struct.pack("<H", len(data)) + data


def case_blind(items):
    return sorted(items, key=lambda item: item[0].lower())


def value_record(value):
    kind, payload = value
    out = struct.pack("<B", kind)
    if kind in (STRING, BINARY):
        out += struct.pack("<H", len(payload)) + payload
    elif kind == NUMBER:
        out += struct.pack("<I", payload)
    return out


def key_record(key):
    subkeys, values = key
    out = struct.pack("<B", (1 if subkeys else 0) | (2 if values else 0))
    if subkeys:
        out += struct.pack("<i", len(subkeys))
        for name, sub in case_blind(subkeys.items()):
            out += name_bytes(name) + struct.pack("<i", -1) + key_record(sub)
    if values:
        out += struct.pack("<i", len(values))
        for name, value in case_blind(values.items()):
            out += name_bytes(name) + struct.pack("<i", -1) + value_record(value)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    files = {
        "registry_v1.bin": struct.pack("<i", 1) + key_record(TREE),
        "registry_v2.bin": struct.pack("<i", 2) + b"MVRF" + key_record(TREE),
    }
    for name, data in files.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
