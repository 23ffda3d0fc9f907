#!/usr/bin/env python3
"""Writes the game profile's data fixtures, one file per data version 1-13.

Each file is what a profile file holds without its trailer: int32 data
version, then the game profile's data as that version lays it out. The
values are the same in every file; a version simply lacks the items that
came after it. An independent encoder (struct only), so the C++ reader is
checked against the layout, not against itself.

Run from anywhere: writes game/tests/data/profiles/bulwark_v<N>.dat and
bulwark_v13_reached_minus40.dat (levels reached -40, as a damaged file holds
it); with --check it only compares them with what it would write (a test
runs that).
"""
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "profiles")


class Writer:
    def __init__(self):
        self.data = bytearray()
        self.bits = []

    def _flush(self):
        # Bits are packed least significant first; a run ends on a byte.
        while self.bits:
            chunk, self.bits = self.bits[:8], self.bits[8:]
            self.data.append(sum(1 << i for i, b in enumerate(chunk) if b))

    def bit(self, b):
        self.bits.append(bool(b))

    def align(self):
        self._flush()

    def i32(self, v):
        self._flush()
        self.data += struct.pack("<i", v)

    def u32(self, v):
        self._flush()
        self.data += struct.pack("<I", v)

    def u8(self, v):
        self._flush()
        self.data += struct.pack("<B", v)

    def s8(self, v):
        self._flush()
        self.data += struct.pack("<b", v)

    def f32(self, v):
        self._flush()
        self.data += struct.pack("<f", v)

    def string(self, s):
        b = s.encode("latin-1")
        self._flush()
        self.data += struct.pack("<H", len(b)) + b


# The stored values (the C++ test names the same ones).
LEVELS = [("Alpha", dict(shots=5, score=1000, perfect=2, attempts=7)),
          ("beta", dict(shots=200, score=12, perfect=0, attempts=0))]
MISSIONS = [("MissionOne", dict(shots=20, score=50000, perfect=0, attempts=255))]
SHARED_MISSION = "MissionTwo"  # refers back to the record of "Alpha"
LEVELS_REACHED = 140           # read back as 137
FLAGS = {3, 9, 33}
FLOAT_SETTING = 0.25
GOLD_CHALLENGE = 6
POWERUP_ORDER = [32, 512, 8, 256]
NOTICE_BITS = 0x55
ORB_POPS = 12345
PERFECT_CHALLENGE = 4
GOLD_COUNTS = [(8, 3), (512, 2)]
SCORES = [(300000, 7), (150000, 3)]
BONUS_BALLS = 77
BEST_CHALLENGE = 12
DUEL = (5, 1, 2, 3)  # opponent, losses, draws, wins
CONTROLS = (7, 3)
SELECTED = 0x208


def record(w, version, r):
    w.s8(min(r["shots"], 127))
    w.i32(r["score"])
    if version >= 6:
        w.bit(r["perfect"] > 0)
        w.bit(r["attempts"] > 0)
        w.align()
        if r["perfect"] > 0:
            w.i32(r["perfect"])
        if r["attempts"] > 0:
            w.u8(r["attempts"])


def profile(version, levels_reached=LEVELS_REACHED):
    w = Writer()
    w.i32(version)
    next_id = 0
    w.u32(len(LEVELS))
    for key, r in LEVELS:
        w.string(key)
        w.i32(-1)
        next_id += 1
        record(w, version, r)
    w.u32(len(MISSIONS) + 1)
    for key, r in MISSIONS:
        w.string(key)
        w.i32(-1)
        next_id += 1
        record(w, version, r)
    w.string(SHARED_MISSION)
    w.i32(0)
    w.i32(levels_reached)
    if version >= 12:
        w.u32(41)
        for i in range(41):
            w.bit(i in FLAGS)
        w.align()
    else:
        w.i32(0x1234)
    w.f32(FLOAT_SETTING)
    w.f32(7.5)
    if version >= 2:
        w.string("x")
        w.string("yz")
    if version >= 3:
        for b in (False, True, True, True, True):  # rank-up, spare 1, gold, spare 2, order
            w.bit(b)
        w.align()
        w.i32(GOLD_CHALLENGE)
        w.u32(len(POWERUP_ORDER))
        for bit in POWERUP_ORDER:
            w.i32(bit)
    if version >= 4:
        w.i32(NOTICE_BITS)
    if version >= 5:
        w.u32(ORB_POPS)
    if version >= 7:
        w.i32(PERFECT_CHALLENGE)
        w.u32(len(GOLD_COUNTS))
        for bit, count in GOLD_COUNTS:
            w.i32(bit)
            w.i32(count)
        w.i32(-1)
        w.u32(len(SCORES))
        for score, level in SCORES:
            for b in (False, True, False, False, False):
                w.bit(b)
            w.align()
            w.i32(score)
            w.u8(level)
    if version >= 8:
        w.u32(BONUS_BALLS)
    if version >= 9:
        w.i32(BEST_CHALLENGE)
    if version >= 10:
        w.i32(DUEL[0])
        for v in DUEL[1:]:
            w.u32(v)
    if version >= 11:
        w.u8(CONTROLS[0])
        w.u8(CONTROLS[1])
    if version >= 13:
        w.i32(SELECTED)
    w.align()
    return bytes(w.data)


def fixtures():
    out = {"bulwark_v%d.dat" % version: profile(version) for version in range(1, 14)}
    # Damaged: a count of levels reached below the adventure's first.
    out["bulwark_v13_reached_minus40.dat"] = profile(13, levels_reached=-40)
    return out


def main():
    check = "--check" in sys.argv[1:]
    if not check:
        os.makedirs(OUT, exist_ok=True)
    for name, data in sorted(fixtures().items()):
        path = os.path.join(OUT, name)
        if check:
            with open(path, "rb") as f:
                if f.read() != data:
                    sys.exit("make_profile_fixtures: %s is not what the script writes" % path)
            continue
        with open(path, "wb") as f:
            f.write(data)
    if check:
        print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
