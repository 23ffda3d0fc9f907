#!/usr/bin/env python3
"""An independent reader of demo files (".dmo"), written from the file's
layout alone: a little-endian header, then a bit-packed command stream.

Header: magic 0x42BEEF78, version, random seed (4 bytes each); the
program's identity (2-byte length, bytes); from version 2 a marks block
(4-byte length m, then m bytes: 4-byte count, per mark a 2-byte-length
name and a 4-byte update); the update count when recording ended (4
bytes); the rest of the file is the command stream.

Stream: bit i is bit (i mod 8) of byte i // 8; every field is read least
significant bit first, multi-byte values as consecutive 8-bit groups.
Each command: delta (4 bits, updates since the previous command), form
(1 bit: 0 long, 1 short), id (5 bits long, 1 bit short), then its payload.

Run as a program it prints one line per command: "<update> <long|short>
<id>".
"""
import struct
import sys

MAGIC = 0x42BEEF78


class DemoError(Exception):
    pass


class BitReader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.size = len(data) * 8

    def left(self):
        return self.size - self.pos

    def bits(self, n, signed=False):
        if n > self.left():
            raise DemoError("the stream ends inside a command at bit %d" % self.pos)
        value = 0
        for i in range(n):
            byte = self.data[(self.pos + i) // 8]
            value |= ((byte >> ((self.pos + i) % 8)) & 1) << i
        self.pos += n
        if signed and n > 0 and value & (1 << (n - 1)):
            value -= 1 << n
        return value

    def skip_bytes(self, count):
        if count * 8 > self.left():
            raise DemoError("a length of %d bytes runs past the end of the stream" % count)
        self.pos += count * 8


def _payload(reader, short, ident):
    """Reads a command's payload; returns a short description of it."""
    if short:
        if ident == 0:
            return "dx=%d dy=%d" % (reader.bits(6, True), reader.bits(6, True))
        return "down=%d code=%d" % (reader.bits(1), reader.bits(3, True))
    if ident == 0:
        return "x=%d y=%d" % (reader.bits(12), reader.bits(12))
    if ident in (1, 12, 13, 14, 16):
        return "bit=%d" % reader.bits(1)
    if ident == 2:
        return "minimized=%d" % reader.bits(8)
    if ident in (3, 4):
        return "key=%d" % reader.bits(8)
    if ident == 5:
        wide = reader.bits(1)
        return "char=%d" % reader.bits(16 if wide else 8)
    if ident in (6, 7, 8, 9, 31):
        return ""
    if ident == 10:
        if not reader.bits(1):
            return "not found"
        count = reader.bits(32)
        for _ in range(count):
            reader.skip_bytes(reader.bits(16))
        return "names=%d" % count
    if ident == 11:
        if not reader.bits(1):
            return "not found"
        kind = reader.bits(32)
        length = reader.bits(32)
        reader.skip_bytes(length)
        return "type=%d length=%d" % (kind, length)
    if ident == 15:
        if not reader.bits(1):
            return "not found"
        length = reader.bits(32)
        reader.skip_bytes(length)
        return "length=%d" % length
    if ident == 18:
        length = reader.bits(32)
        reader.skip_bytes(length)
        return "length=%d" % length
    if ident == 21:
        return "steps=%d" % reader.bits(8, True)
    if ident == 23:
        return "windowed=%d refresh=%d" % (reader.bits(8), reader.bits(8))
    raise DemoError("unknown long command %d at bit %d" % (ident, reader.pos))


def read_commands(stream):
    """The commands of a stream as (update, short, id, payload text)."""
    reader = BitReader(stream)
    update = 0
    commands = []
    while reader.left() >= 6:
        start = reader.pos
        delta = reader.bits(4)
        short = reader.bits(1)
        if reader.left() < (1 if short else 5):
            reader.pos = start  # the padding of the last byte
            break
        ident = reader.bits(1 if short else 5)
        update += delta
        commands.append((update, bool(short), ident, _payload(reader, bool(short), ident)))
    if reader.left() >= 8:
        raise DemoError("%d bits left over after the last command" % reader.left())
    return commands


def read_demo(data):
    """A dict of the header fields and the command list."""
    if len(data) < 14:
        raise DemoError("too short for a demo header")
    magic, version, seed, n = struct.unpack_from("<IIIH", data, 0)
    if magic != MAGIC:
        raise DemoError("magic 0x%08X is not a demo file's" % magic)
    pos = 14
    if pos + n > len(data):
        raise DemoError("the identity runs past the end")
    identity = data[pos:pos + n].decode("latin-1")
    pos += n
    marks = []
    if version >= 2:
        (m,) = struct.unpack_from("<I", data, pos)
        pos += 4
        block = data[pos:pos + m]
        if len(block) != m:
            raise DemoError("the marks block runs past the end")
        pos += m
        (count,) = struct.unpack_from("<I", block, 0)
        at = 4
        for _ in range(count):
            (length,) = struct.unpack_from("<H", block, at)
            name = block[at + 2:at + 2 + length].decode("latin-1")
            (mark_update,) = struct.unpack_from("<i", block, at + 2 + length)
            marks.append((name, mark_update))
            at += 6 + length
    if pos + 4 > len(data):
        raise DemoError("the end update is missing")
    (end_update,) = struct.unpack_from("<i", data, pos)
    pos += 4
    return {
        "version": version,
        "seed": seed,
        "identity": identity,
        "marks": marks,
        "end_update": end_update,
        "commands": read_commands(data[pos:]),
    }


def main():
    with open(sys.argv[1], "rb") as f:
        demo = read_demo(f.read())
    for update, short, ident, _ in demo["commands"]:
        print("%d %s %d" % (update, "short" if short else "long", ident))


if __name__ == "__main__":
    main()
