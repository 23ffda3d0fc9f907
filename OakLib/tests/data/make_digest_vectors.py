#!/usr/bin/python3
"""Writes digest_vectors.txt: MD5 and HMAC-MD5 results computed with Python's
hashlib/hmac, to check our own digests against an independent implementation.

Line forms (hex fields, "-" for empty):
  md5 <data> <digest>
  hmac <key> <data> <digest>
  filekey <data> <digest>      keyed with the program's built-in file key
"""
import hashlib
import hmac
import os

# Must equal the built-in key in OakLib/streams/MD5.cpp.
FILE_KEY = bytes([
    0xD7, 0x09, 0xEF, 0x5A, 0x4F, 0x62, 0xE9, 0x15,
    0x27, 0x90, 0x6E, 0xA5, 0xFA, 0xF8, 0x8B, 0x28,
    0x80, 0x3F, 0x9B, 0x24, 0xA0, 0x34, 0x24, 0x2C,
    0xA3, 0x3A, 0x93, 0x83, 0x7F, 0xBA, 0xEF, 0x86,
    0xC1, 0x6B, 0xC0, 0xFE, 0xE0, 0xAC, 0x9E, 0x0F,
    0xC1, 0x1C, 0x82, 0x4F, 0x9D, 0xE5, 0xB4, 0xF2,
    0x40, 0x2D, 0x62, 0x99, 0xE7, 0x4B, 0xF1, 0x1B,
    0xF7, 0xEC, 0xC4, 0x5E, 0xDD, 0x16, 0x25, 0x3B,
])


def pattern(n, seed):
    # Deterministic bytes, so the file is the same on every run.
    return bytes((i * 131 + seed * 29 + (i >> 3)) & 0xFF for i in range(n))


def h(b):
    return b.hex() if b else "-"


def main():
    lines = []
    # Lengths around the padding boundaries (55/56/63/64 bytes) and a few blocks.
    for n in (0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 300):
        data = pattern(n, n)
        lines.append("md5 %s %s" % (h(data), hashlib.md5(data).hexdigest()))
    for keyLen, dataLen in ((0, 10), (1, 0), (16, 50), (63, 64), (64, 65), (64, 200), (65, 20), (100, 7)):
        key = pattern(keyLen, 7 + keyLen)
        data = pattern(dataLen, 3 + dataLen)
        lines.append("hmac %s %s %s" % (h(key), h(data), hmac.new(key, data, hashlib.md5).hexdigest()))
    for n in (1, 16, 64, 150):
        data = pattern(n, 11 + n)
        lines.append("filekey %s %s" % (h(data), hmac.new(FILE_KEY, data, hashlib.md5).hexdigest()))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "digest_vectors.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
