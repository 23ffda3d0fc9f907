#!/usr/bin/python3
"""Writes path_60.dat: a point path of 60 points and 3 marks in the form the
level-up paths are stored in, encoded here with Python's struct so the
reader is checked against an independent writer.

Form (little-endian, no version number):
  int32 point count, "TCEV" when the count is above 50, then x and y of each
  point as float32; int32 mark count, "TCEV" above 50, then each mark as int32.
"""
import os
import struct

POINTS = [(i * 1.5, 100.0 - i * 0.25) for i in range(60)]
MARKS = [0, 20, 40]


def vector(items, fmt):
    out = struct.pack('<i', len(items))
    if len(items) > 50:
        out += b'TCEV'
    for item in items:
        out += struct.pack(fmt, *item) if isinstance(item, tuple) else struct.pack(fmt, item)
    return out


def main():
    data = vector(POINTS, '<ff') + vector(MARKS, '<i')
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'path_60.dat')
    with open(path, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
