#!/usr/bin/env python3
"""Writes the network profile list fixtures ("netusers.dat" layouts).

An independent encoder (struct only): int32 format 2, int32 manager
version, int32 last id, int32 count, per profile int32 id, the name and the
label as 8-bit strings (u16 length + bytes), one byte of flags (bit 0 label
typed, bit 1 temporary) between name and label, uint32 number; then a byte
with the sort flag in bit 0, uint32 counter and, from manager version 2 on,
the STUN server text (u16 length + bytes).

netusers_v2.dat: two profiles as the test builds them; netusers_v1.dat: the
same list of manager version 1 (no STUN text); netusers_v3.dat: a newer
manager version. Run from anywhere; --check compares instead of writing.
"""
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "netprofiles")


def text(s):
    b = s.encode("latin-1")
    return struct.pack("<H", len(b)) + b


def net_list(version, stun="stun.example.org:3478"):
    profiles = [
        # id, address, label typed, temporary, label, number
        (1, "10.0.0.5", True, False, "Typed Tom", 1),
        (2, "host.example:4000", False, False, "Opal", 2),
    ]
    data = struct.pack("<iiii", 2, version, 2, len(profiles))
    for pid, name, typed, temp, label, number in profiles:
        data += struct.pack("<i", pid) + text(name)
        data += bytes([(1 if typed else 0) | (2 if temp else 0)])
        data += text(label) + struct.pack("<I", number)
    data += bytes([1]) + struct.pack("<I", 2)
    if version > 1:
        data += text(stun)
    return data


FILES = {
    "netusers_v2.dat": net_list(2),
    "netusers_v1.dat": net_list(1),
    "netusers_v3.dat": net_list(3),
}


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    bad = 0
    for name, data in FILES.items():
        path = os.path.join(OUT, name)
        if check:
            with open(path, "rb") as f:
                if f.read() != data:
                    print("differs:", path)
                    bad += 1
        else:
            with open(path, "wb") as f:
                f.write(data)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
