#!/usr/bin/python3
"""Writes the binary XML fixtures of the XML reader tests into binxml/.

The encoder here is written from the record layout alone, independently of
the C++ serialiser, so the tests check the reader against the format rather
than against itself.

Stream: int32 version, then records. Record: one byte (bits 0-2 kind, bit 3
has name, bit 4 has attributes); unless the kind is 2 (end): the name as
u16 byte count + bytes (or 0xFFFF, u16 unit count, UTF-16LE units), then
int32 attribute count and u16-counted name/value strings.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "binxml")


def lark(text):
    if all(ord(c) < 256 for c in text):
        raw = text.encode("latin-1")
        return struct.pack("<H", len(raw)) + raw
    units = text.encode("utf-16-le")
    return struct.pack("<HH", 0xFFFF, len(units) // 2) + units


def std(text):
    raw = text.encode("latin-1")
    return struct.pack("<H", len(raw)) + raw


def record(kind, name="", attrs=()):
    flags = kind | (8 if name else 0) | (16 if attrs else 0)
    out = bytes([flags])
    if kind == 2:
        return out
    if name:
        out += lark(name)
    if attrs:
        out += struct.pack("<i", len(attrs))
        for key, value in attrs:
            out += std(key) + std(value)
    return out


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    version1 = struct.pack("<i", 1)
    # <Root a="1" Path="x/y">hi<Item/><?proc body?>caf\u00e9 \u20ac</Root>
    good = version1
    good += record(1, "Root", [("a", "1"), ("Path", "x/y")])
    good += record(3, "hi")
    good += record(1, "Item")
    good += record(2, "Item")
    good += record(4, "proc body")
    good += record(3, "caf\u00e9 \u20ac")
    good += record(2)
    write("good.xml.bin", good)
    write("version2.xml.bin", struct.pack("<i", 2) + record(1, "Root"))
    write("short.xml.bin", b"\x01\x00")
    # A start record that promises a name of 200 bytes and holds 3.
    write("truncated.xml.bin", version1 + bytes([1 | 8]) + struct.pack("<H", 200) + b"abc")
    # Kind 7 is no element kind.
    write("badkind.xml.bin", version1 + bytes([7]))


if __name__ == "__main__":
    main()
