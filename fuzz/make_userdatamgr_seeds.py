#!/usr/bin/env python3
"""Writes seed inputs for UserDataMgrFuzz: lists of user files as the
program stores them (int32 version, int32 count, then each name as a
16-bit length and its bytes, all little-endian), good and damaged."""
import os
import struct
import sys


def names_list(version, names, count=None):
    body = b"".join(struct.pack("<H", len(n)) + n for n in names)
    return struct.pack("<iI", version, len(names) if count is None else count) + body


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "userdatamgr_seeds"
    os.makedirs(out, exist_ok=True)
    seeds = {
        "empty_list": names_list(1, []),
        "two_names": names_list(1, [b"profiles/user1.dat", b"scores.dat"]),
        "count_too_large": names_list(1, [b"a"], count=0x7FFFFFFF),
        "name_cut_short": names_list(1, [b"abcdef"])[:-3],
        "newer_version": names_list(2, [b"x.dat"]) + b"extra",
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
