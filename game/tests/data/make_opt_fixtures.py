#!/usr/bin/env python3
"""Writes the scenery optimisation files the game's tests read (opt/*.opt).

Format: tag "eopt", int32 version, then two bit masks, each an int32 bit
count, "TCEV" when the count is above 50, and the bits packed least
significant first. Run from this folder: python3 make_opt_fixtures.py
"""
import os
import struct


def mask(bits):
    out = struct.pack("<i", len(bits))
    if len(bits) > 50:
        out += b"TCEV"
    packed = bytearray((len(bits) + 7) // 8)
    for i, bit in enumerate(bits):
        if bit:
            packed[i // 8] |= 1 << (i % 8)
    return out + bytes(packed)


def opt(normal, level_up, tag=b"eopt", version=1):
    return tag + struct.pack("<i", version) + mask(normal) + mask(level_up)


# Element 1 left out of normal drawing, element 2 of the level-up drawing.
normal13 = [i != 1 for i in range(13)]
level_up13 = [i != 2 for i in range(13)]
files = {
    "keep13.opt": opt(normal13, level_up13),
    "bits12.opt": opt(normal13[:12], level_up13[:12]),
    "badtag.opt": opt(normal13, level_up13, tag=b"xopt"),
    "version2.opt": opt(normal13, level_up13, version=2),
    "truncated.opt": opt(normal13, level_up13)[:-2],
}
os.makedirs("opt", exist_ok=True)
for name, data in files.items():
    with open(os.path.join("opt", name), "wb") as f:
        f.write(data)
