#!/usr/bin/env python3
"""Writes the level-up award's medal flight paths, data/images/levelup/path_*.dat.

Each file is a point path as the game reads it (little-endian, no header):
a 32-bit point count, the tag "TCEV" when the count is above 50, the points
as two 32-bit floats each (x, y in the 1024 x 768 design space, about one
unit apart, ending on the award's medal place at (512, 345)), then a 32-bit
count of marks (the tag again above 50) and the marks as 32-bit integers:
the point indices where the curve's knots fell.

Gold loops once around the medal place, silver swings in from the upper
right, bronze drops in a short arc. Run it after changing a curve and commit
the files:

    python3 tools/levelup_paths.py            # rewrites the three files
    python3 tools/levelup_paths.py --check    # fails when a file differs
"""

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "images", "levelup")
END = (512.0, 345.0)


def gold(s):
    # A spiral that closes on the end point: one and a quarter turns,
    # starting wide on the left.
    angle = math.pi + s * 2.5 * math.pi
    shrink = (1.0 - s) ** 1.3
    return (END[0] + math.cos(angle) * 360.0 * shrink, END[1] + math.sin(angle) * 230.0 * shrink)


def silver(s):
    # A quadratic curve from the upper right, bending below the end point.
    p0, p1, p2 = (960.0, 40.0), (820.0, 560.0), END
    u = 1.0 - s
    return (u * u * p0[0] + 2 * u * s * p1[0] + s * s * p2[0], u * u * p0[1] + 2 * u * s * p1[1] + s * s * p2[1])


def bronze(s):
    p0, p1, p2 = (640.0, 60.0), (620.0, 260.0), END
    u = 1.0 - s
    return (u * u * p0[0] + 2 * u * s * p1[0] + s * s * p2[0], u * u * p0[1] + 2 * u * s * p1[1] + s * s * p2[1])


def sample(curve, knots=4):
    """Points about one unit apart along the curve, and the knot marks."""
    dense = [curve(i / 20000.0) for i in range(20001)]
    points = [dense[0]]
    marks = [0]
    travelled = 0.0
    next_knot = 1
    for i in range(1, len(dense)):
        travelled += math.dist(dense[i - 1], dense[i])
        if next_knot < knots and i >= next_knot * 20000 // knots:
            marks.append(len(points))
            next_knot += 1
        if travelled >= 1.0:
            points.append(dense[i])
            travelled = 0.0
    if points[-1] != END:
        points.append(END)
    return points, marks


def encode(points, marks):
    out = struct.pack("<I", len(points))
    if len(points) > 50:
        out += b"TCEV"
    for x, y in points:
        out += struct.pack("<ff", x, y)
    out += struct.pack("<I", len(marks))
    if len(marks) > 50:
        out += b"TCEV"
    for m in marks:
        out += struct.pack("<i", m)
    return out


def files():
    return {name: encode(*sample(curve)) for name, curve in
            (("path_gold.dat", gold), ("path_silver.dat", silver), ("path_bronze.dat", bronze))}


def main():
    check = "--check" in sys.argv[1:]
    bad = False
    for name, data in files().items():
        path = os.path.join(OUT, name)
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                print(f"{path} is not what {os.path.basename(__file__)} writes", file=sys.stderr)
                bad = True
            continue
        os.makedirs(OUT, exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
