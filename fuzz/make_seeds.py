#!/usr/bin/python3
"""Writes the seed corpus of every fuzz target into seeds/<target>/.

A few small, well-formed inputs per reader, so that the fuzzer starts from
the formats rather than from nothing. Binary forms are encoded here with
struct and zlib (the binary XML and registry records with the encoders of
OakLib's own fixture scripts), pictures with PIL. Run it again after
changing it; the seeds are committed.

The folders seeds/<target>/written/ hold what the game writes itself (a
level, a copy buffer, saved games; the build's fuzz_written_seeds makes
them from WrittenSeeds.cpp): this script leaves them in place.

    fuzz/make_seeds.py [target ...]
"""
import io
import os
import random
import shutil
import struct
import sys
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "seeds")
WRITTEN = "written"
sys.path.insert(0, os.path.join(HERE, "..", "OakLib", "tests", "data"))

import make_binxml_fixtures as binxml  # noqa: E402
import make_registry_fixtures as registry  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "game", "tests", "data"))
import make_profile_fixtures as profiles  # noqa: E402
import make_netprofile_fixtures as netprofiles  # noqa: E402


def i32(v):
    return struct.pack("<i", v)


def u16(v):
    return struct.pack("<H", v)


def string(text):
    raw = text.encode("latin-1")
    return u16(len(raw)) + raw


def vector(items, fmt):
    out = i32(len(items))
    if len(items) > 50:
        out += b"TCEV"
    return out + b"".join(struct.pack(fmt, *item) if isinstance(item, tuple) else struct.pack(fmt, item)
                          for item in items)


class Bits:
    """DataSync's booleans: packed least significant bit first, a byte at a
    time, flushed by align()."""

    def __init__(self):
        self.out = b""
        self.bits = []

    def bool(self, v):
        self.bits.append(1 if v else 0)
        return self

    def align(self):
        if self.bits:
            byte = sum(b << i for i, b in enumerate(self.bits))
            self.out += bytes([byte])
            self.bits = []
        return self

    def raw(self, data):
        self.align()
        self.out += data
        return self


# ------------------------------------------------------------------ OakLib


def pak_seeds():
    stored = b"<Root a='1'>plain</Root>"
    text = b"zipped text " * 20
    packed = zlib.compress(text)

    def table(has_data, entries, tail=b"", last_offset=None):
        body = Bits().raw(i32(2)).bool(has_data).align().raw(i32(len(entries)))
        data = b""
        for i, (name, payload, unpacked) in enumerate(entries):
            body.raw(string(name))
            body.bool(False).bool(False).bool(unpacked > 0).bool(True).align()
            if unpacked > 0:
                body.raw(i32(unpacked))
            offset = last_offset if last_offset is not None and i == len(entries) - 1 else len(data)
            if has_data:
                body.raw(i32(1000) + i32(offset) + i32(len(payload)))
            data += payload
        body.raw(tail)
        header_size = 8 + len(body.out)
        return b"MVPK" + i32(header_size) + body.out + (data if has_data else b"")

    good = table(True, [("data/a.xml", stored, 0), ("data/b.txt", packed, len(text))])
    table_size = struct.unpack("<i", good[4:8])[0]

    def with_word(data, at, value):
        return data[:at] + i32(value) + data[at + 4:]

    return {
        "two_entries.pak": good,
        "index_only.pak": table(False, [("data/a.xml", stored, 0)]),
        # Damaged tables: each must end with an error, never as no pack.
        "cut_in_table.pak": good[:table_size - 5],
        "cut_in_header.pak": good[:6],
        "negative_count.pak": with_word(good, 13, -1),
        "table_past_the_file.pak": with_word(good, 4, len(good) + 1),
        "table_size_2gb.pak": with_word(good, 4, 0x7FFFFFF0),
        "negative_table_size.pak": with_word(good, 4, -8),
        # A table that disagrees with its size or count: bytes after the
        # last entry, a count below the entries, an entry's data past the
        # file.
        "bytes_after_the_table.pak": table(True, [("data/a.xml", stored, 0), ("data/b.txt", packed, len(text))],
                                           tail=b"\0\0\0\0"),
        "index_with_bytes_after_the_table.pak": table(False, [("data/a.xml", stored, 0)], tail=b"x"),
        "count_below_the_entries.pak": with_word(good, 13, 1),
        "offset_past_the_file.pak": table(True, [("data/a.xml", stored, 0), ("data/b.txt", packed, len(text))],
                                          last_offset=0x7FFFFFF0),
    }


def xml_seeds():
    return {
        "elements.xml": b'<?xml version="1.0"?>\n<Root a="1" b=\'two\'>\n  <Item id="x"/>\n'
                        b"  text &lt;&amp;&gt;&quot;&apos;&sp;&cr;&nbsp;&ndash;&#38; AT&T\n"
                        b"  <!-- a comment -->\n  <Empty></Empty>\n</Root>\n",
        "spaces.xml": b"<a>  two  spaces\r\n\tand tabs </a><b x=\"&amp;\" y=a/>",
        "bom_utf8.xml": b"\xef\xbb\xbf<R>caf\xc3\xa9 \xe2\x82\xac</R>",
        "bom_utf16.xml": b"\xff\xfe" + "<R v='\u00e9'>\u20ac</R>".encode("utf-16-le"),
    }


def binxml_seeds():
    v1 = i32(1)
    return {
        "good.xml.bin": v1 + binxml.record(1, "Root", [("a", "1"), ("Path", "x/y")]) + binxml.record(3, "hi")
                        + binxml.record(1, "Item") + binxml.record(2, "Item") + binxml.record(4, "proc body")
                        + binxml.record(3, "caf\u00e9 \u20ac") + binxml.record(2),
        "empty_root.xml.bin": v1 + binxml.record(1, "R") + binxml.record(2),
    }


def oakparser_seeds():
    return {
        "macros.xml": b'<DefSub id="Row">&lt;Value v=&quot;3&quot;/&gt;</DefSub>\n'
                      b'<DefSub id="Two">&lt;DoSub id=&quot;Row&quot;/&gt;&lt;DoSub id=&quot;Row&quot;/&gt;</DefSub>\n'
                      b'<Level><DoSub id="Two"/><DoSub id="Row"/></Level>\n',
        "ifdef.xml": b'<IfDef val="PC"><Value v="1"/></IfDef><IfDef val="MAC"><Value v="2"/></IfDef>'
                     b'<IfDef val="DEMO" invert="true"><Value v="3"/></IfDef>',
        "include.xml": b'<IncludeFile path="data.xml" once="true"/><Value v="-7"/>',
    }


def properties_seeds():
    body = (b'<Properties>\n<String id="Title">Glimmer &amp; fall</String>\n<Boolean id="Fast">true</Boolean>\n'
            b'<Integer id="Lives">3</Integer>\n<Double id="Speed">1.25</Double>\n<String id="Empty"></String>\n'
            b"</Properties>\n")
    return {
        "file.xml": b"\x00" + body,  # an even first byte: read from a file
        "buffer.xml": b"\x01" + body,  # an odd one: from memory
        "bad_value.xml": b'\x00<Properties><Integer id="x">many</Integer></Properties>',
    }


def descparser_seeds():
    return {
        "font_like.txt": b"# a comment\nDefine Letters ('A' 'B' \"C\");\nDefine Size 12;\n"
                         b"Cmd Size Letters (1 2 (3 -4) 'it''s');\nList ((1.5 2e3) (-0.25));\n",
        "quotes.txt": b"Say 'a\\'b' \"q\\\"q\" word;\nEmpty;\n;\n",
    }


def expression_seeds():
    return {name: text for name, text in (
        ("linear", b"0.7*p+0.5"),
        ("brackets", b"(level+2)*(p-1)/3"),
        ("sign", b"-big*big/0.5"),
        ("divide", b"1/0"),
        ("case", b"LEVEL*Level"),
    )}


def registry_seeds():
    tree = ({"A": ({"B": ({}, {"Deep": (registry.NUMBER, 7)})}, {"Name": (registry.STRING, b"Ann\x00")}),
             "Company": ({"Product": ({}, {"Is3D": (registry.NUMBER, 1),
                                            "Blob": (registry.BINARY, b"\x01\x02\x03")})}, {})},
            {"Top": (registry.STRING, b"x\x00")})
    return {
        "v2.dat": i32(2) + b"MVRF" + registry.key_record(tree),
        "v1.dat": i32(1) + registry.key_record(tree),
    }


def datasync_seeds():
    def program(ops, stream):
        return bytes([len(ops)]) + bytes(ops) + stream

    return {
        "values": program([0, 1, 1, 16, 2, 3, 4, 5, 6],
                          i32(3) + bytes([3]) + bytes([9]) + u16(300) + i32(-5) + struct.pack("<q", 1 << 40)
                          + struct.pack("<f", 1.5)),
        "strings": program([8, 12, 10], string("hello") + i32(2) + string("a") + string("bc") + b"TCEV"),
        "vectors": program([11, 14, 13], vector([1, 2, 3], "<i") + vector([(0.5, 1.5)], "<ff")
                           + i32(3) + bytes([5])),
        "nested": program([19], i32(7) + string("inner")),
    }


def pointpath_seeds():
    points = [(i * 1.5, 100.0 - i * 0.25) for i in range(60)]
    return {
        "path60.dat": vector(points, "<ff") + vector([0, 20, 40], "<i"),
        "two.dat": vector([(0.0, 0.0), (3.0, 4.0)], "<ff") + vector([0], "<i"),
    }


def spline_seeds():
    xs = [0.0, 10.0, 25.0, 30.0, 80.0]
    ys = [0.0, 5.0, -5.0, 20.0, 0.0]
    return {
        "five.dat": vector(xs, "<f") + vector(ys, "<f"),
        "two.dat": vector([0.0, 1.0], "<f") + vector([0.0, 0.0], "<f"),
    }


# ------------------------------------------------------- LarkAppFramework


def demofile_seeds():
    def demo(version, marks, stream):
        out = struct.pack("<III", 0x42BEEF78, version, 12345) + string("Glimmerfall 1.0")
        if version >= 2:
            block = i32(len(marks)) + b"".join(string(n) + i32(u) for n, u in marks)
            out += i32(len(block)) + block
        return out + i32(600) + stream

    return {
        "v2.dmo": demo(2, [("start", 0), ("boss", 420)], bytes(range(40))),
        "v1.dmo": demo(1, [], b"\x00\xff" * 8),
    }


def picture(mode, size):
    image = Image.new(mode, size)
    w, h = size
    image.putdata([((x * 37 + y * 11) % 256, (x * 5) % 256, (y * 29) % 256, (x * y) % 256)[:len(mode)]
                   if mode not in ("L", "P", "1") else (x * 16 + y * 8) % 256
                   for y in range(h) for x in range(w)])
    return image


def saved(image, fmt, **options):
    buf = io.BytesIO()
    image.save(buf, fmt, **options)
    return buf.getvalue()


def gif_seeds():
    rgb = picture("RGB", (9, 7))
    return {
        "plain.gif": saved(rgb.convert("P", palette=Image.ADAPTIVE, colors=16), "GIF"),
        "interlaced.gif": saved(rgb.convert("P", palette=Image.ADAPTIVE, colors=4), "GIF", interlace=True),
        "transparent.gif": saved(picture("L", (6, 5)).convert("P"), "GIF", transparency=3),
    }


def jpeg_seeds():
    rgb = picture("RGB", (16, 12))
    return {
        "baseline.jpg": saved(rgb, "JPEG", quality=70),
        "progressive.jpg": saved(rgb, "JPEG", quality=60, progressive=True),
        "grey.jpg": saved(picture("L", (8, 8)), "JPEG"),
        "cmyk.jpg": saved(rgb.convert("CMYK"), "JPEG"),
        "subsampled.jpg": saved(picture("RGB", (17, 9)), "JPEG", subsampling=2),
    }


def png_seeds():
    rgba = picture("RGBA", (5, 4))
    return {
        "rgba.png": saved(rgba, "PNG"),
        "palette.png": saved(rgba.convert("RGB").convert("P", palette=Image.ADAPTIVE, colors=5), "PNG",
                             transparency=1),
        "grey.png": saved(picture("L", (7, 3)), "PNG"),
        "interlaced.png": saved(rgba, "PNG", interlace=1),
        "bits.png": saved(picture("1", (9, 2)), "PNG"),
    }


def tga_seeds():
    rgba = picture("RGBA", (4, 3))
    return {
        "rgba.tga": saved(rgba, "TGA", orientation=1),
        "rgb_bottom_up.tga": saved(rgba.convert("RGB"), "TGA", orientation=-1),
        "rle.tga": saved(rgba, "TGA", compression="tga_rle"),
        "grey.tga": saved(picture("L", (5, 2)), "TGA"),
    }


def bmp_seeds():
    rgb = picture("RGB", (3, 4))
    return {
        "rgb.bmp": saved(rgb, "BMP"),
        "palette.bmp": saved(rgb.convert("P", palette=Image.ADAPTIVE, colors=7), "BMP"),
        "bits.bmp": saved(picture("1", (8, 2)), "BMP"),
        "rgba.bmp": saved(picture("RGBA", (5, 2)), "BMP"),
    }


def fontdesc_seeds():
    blocks = b"""SetDefaultPointSize 10;
Define Letters ('A' 'B' 'V');
CreateHorzSpanRectList Spans (0 0 0 8) (4 3 4);
CreateLayer Main;
LayerSetImage Main 'blocks.png';
LayerSetAscent Main 8;
LayerSetAscentPadding Main 1;
LayerSetHeight Main 10;
LayerSetLineSpacingOffset Main 2;
LayerSetImageMap Main Letters Spans;
LayerSetImageMap Main ('C') ((12 0 5 6));
LayerSetCharWidths Main ('A' 'B' 'V' 'C' ' ') (5 4 5 6 3);
LayerSetCharOffsets Main ('C') ((0 2));
LayerSetKerningPairs Main ('AV') (-1);
LayerSetKerningPairs2 Main ('VA -2');
SetCharMap ('a' 'b') ('A' 'B');
SetCharMap2 ('vV');
CreateLayerFrom Shadow Main;
LayerSetImage Shadow "blocks.png";
LayerSetOffset Shadow (1 1);
LayerAddOffset Shadow (0 1);
LayerSetBaseOrder Shadow -1;
LayerSetColorMult Shadow (0 0 0 1);
LayerSetColorAdd Shadow 0x0000FF;
LayerRequireTags Shadow ('shadow');
LayerExcludeTags Shadow ('plain');
LayerSetDrawMode Shadow 0;
LayerPointRange Main 8 12;
LayerSetPointSize Main 10;
LayerSetSpacing Main 0;
LayerSetSpacingMult Main 1.5;
LayerSetSpacingAdd Main 1;
LayerSetCharOrders Main ('C') (0);
"""
    return {
        "blocks.txt": blocks,
        "wide.txt": b"CreateLayer Main;\nLayerSetImage Main 'a.png';\n"
                    b"LayerSetImageMap Main ('\\x2013' 'W') ((0 0 4 4) (4 0 6 8));\n"
                    b"LayerSetCharWidths Main ('A' 'W') (5 7);\nLayerSetCharOffsets Main ('A') ((4000 -5000));\n",
    }


def fontcache_seeds():
    """Streams of the older versions, whose records are plain int32 fields."""

    def stream(version):
        out = i32(version) + i32(12)
        if version <= 3:
            out += string("old.txt")
        out += bytes(range(256)) + i32(1)
        out += string("MAIN") + i32(0) + i32(0)  # name, no tags
        out += bytes([255] * 4) + bytes(4)  # colour multiplier and adder
        out += i32(-1) + i32(0) + i32(1) + i32(0) + i32(0) * 3  # draw mode, offsets, spacing, reserved
        out += i32(9) + i32(1) + i32(11)  # ascent, padding, height
        if version <= 4:
            out += i32(13)
        out += i32(0) + i32(0)  # line spacing offset, base order
        records = b""
        for code in range(ord("W") + 1):
            kerning = [0] * 256 if code == ord("A") else []
            if kerning:
                kerning[ord("V")] = -2
            rect = (code % 8 * 3, 0, 3, 8) if code >= ord("A") else (0, 0, 0, 0)
            records += i32(len(kerning)) + (b"TCEV" if len(kerning) > 50 else b"")
            records += bytes(k & 0xFF for k in kerning)
            records += bytes([code if version > 2 else 0]) + b"".join(i32(v) for v in rect)
            records += i32(code % 3) + i32(-(code % 2)) + i32(4 if code >= ord("A") else 0) + i32(0)
        out += i32(ord("W") + 1) + b"TCEV" + records + string("blocks.png")
        return out

    return {"v%d.bin" % v: stream(v) for v in (2, 3, 4, 5)}


def fontwidths_seeds():
    return {
        "widths.dat": b"3 7\nA 4\nB 3\nv 4\nC 5\n",
        "latin1.dat": b"2 10\n\xe9 5\n\xfc 6\nZ 9\n",
    }


def manifest_seeds():
    return {
        "resources.xml": b'<ResourceManifest>\n<Resources id="Init">\n'
                         b'<SetDefaults path="images" idprefix="IMAGE_"/>\n'
                         b'<Image id="ORB" path="orb.png" rows="2" cols="4" anim="loop" framedelay="3"/>\n'
                         b'<Image id="PAD" path="pad" flags="nopal,minsubdivide" alphaimage="pad_a.png"/>\n'
                         b'<SetDefaults path="sounds" idprefix="SOUND_"/>\n'
                         b'<Sound id="CLICK" path="click.wav" volume="0.5" pan="-20"/>\n'
                         b'<SetDefaults path="fonts" idprefix="FONT_"/>\n'
                         b'<Font id="TINY" path="tiny.txt" scale="2.5" tags="shadow, big"/>\n'
                         b'<Font id="SYS" path="!sys:Sans" size="12" bold="true" shadow="1,2"/>\n'
                         b'<Font id="COPY" path="!ref:TINY" scale="0.5"/>\n'
                         b"</Resources>\n</ResourceManifest>\n",
    }


# ------------------------------------------------------------ later readers


def userdatamgr_seeds():
    """The list of user files: int32 version, int32 count, then each name as
    a 16-bit length and its bytes."""
    def names_list(version, names, count=None):
        body = b"".join(u16(len(n)) + n for n in names)
        return struct.pack("<iI", version, len(names) if count is None else count) + body
    return {
        "empty_list": names_list(1, []),
        "two_names": names_list(1, [b"profiles/user1.dat", b"scores.dat"]),
        "count_too_large": names_list(1, [b"a"], count=0x7FFFFFFF),
        "name_cut_short": names_list(1, [b"abcdef"])[:-3],
        "newer_version": names_list(2, [b"x.dat"]) + b"extra",
    }


def playerfiles_seeds():
    """The player files behind one selector byte: 0 a score list (uint32
    count, "TCEV" above 50, entries of a flag byte, int32 score and the
    flagged fields), 1 the profile list "users.dat" (int32 format, last id,
    count, per player int32 id and a name, then the manager version), 2 the
    same with the manager version first."""
    def entry(score, level=0, pid=-1, name=b""):
        bits = (2 if level else 0) | (8 if pid != -1 else 0) | (16 if name else 0)
        out = bytes([bits]) + i32(score)
        out += bytes([level]) if level else b""
        out += i32(pid) if pid != -1 else b""
        return out + (u16(len(name)) + name if name else b"")

    def users(fmt, last, players):
        body = b"".join(i32(pid) + name for pid, name in players)
        return i32(fmt) + i32(last) + i32(len(players)) + body + (i32(1) if fmt >= 2 else b"")

    wide = u16(0xFFFF) + u16(2) + "\u03a9a".encode("utf-16-le")
    return {
        "scores": b"\x00" + struct.pack("<I", 2) + entry(450000, 5, 3, b"Ann") + entry(100),
        "scores_tagged": b"\x00" + struct.pack("<I", 51) + b"TCEV" + entry(1, 1) * 51,
        "scores_untagged": b"\x00" + struct.pack("<I", 51) + entry(1, 1) * 51,
        "users": b"\x01" + users(2, 7, [(3, string("Ann")), (7, wide)]),
        "users_format1": b"\x01" + users(1, 2, [(1, string("Bob"))]),
        "users_huge_count": b"\x01" + i32(2) + i32(1) + i32(0x7FFFFFFF),
        "users_version_first": b"\x02" + i32(2) + i32(1) + i32(0) + i32(1) + i32(1) + string("Net"),
    }


def pcm_wave(channels, width, rate, frames):
    """A PCM WAVE file of a sine, written by Python's wave module (a header
    of 44 bytes, as the game's sound cache writes it)."""
    import math
    import wave

    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        peak = (1 << (8 * width - 1)) - 1
        data = b""
        for i in range(frames):
            v = int(peak * 0.5 * math.sin(i * 0.3))
            sample = (v + 128).to_bytes(1, "little") if width == 1 else v.to_bytes(width, "little", signed=True)
            data += sample * channels
        w.writeframes(data)
    return out.getvalue()


def sound_seeds():
    """WAVE files written with Python's wave module; the Ogg Vorbis seed is
    the data set's chime as tools/soundgen makes it, when a build has made
    it (Python has no Vorbis encoder)."""
    import glob

    seeds = {
        "mono16.wav": pcm_wave(1, 2, 22050, 64),
        "stereo8.wav": pcm_wave(2, 1, 11025, 48),
    }
    for path in sorted(glob.glob(os.path.join(HERE, "..", "build*", "data", "sounds", "chime.ogg")))[:1]:
        with open(path, "rb") as f:
            seeds["chime.ogg"] = f.read()
    return seeds


def soundcache_seeds():
    """Decoded sounds' cache entries: whole ones, and one of each kind of
    damage that the sound manager decodes again for."""
    mono = pcm_wave(1, 2, 22050, 64)
    stereo = pcm_wave(2, 1, 11025, 48)

    def field(data, at, value, width=4):
        return data[:at] + value.to_bytes(width, "little") + data[at + width:]

    return {
        "mono16.wav": mono,
        "stereo8.wav": stereo,
        "data_cut_short.wav": mono[:44 + 50],
        "cut_in_header.wav": mono[:30],
        "header_only.wav": mono[:44],
        "data_size_past_the_end.wav": field(mono, 40, 4096),
        "data_size_overflowing.wav": field(mono, 40, 0xFFFFFFFF),
        "no_data.wav": field(mono[:44], 40, 0),
        "bytes_after_the_data.wav": mono + b"\x7f" * 10,
        "riff_size_past_the_end.wav": field(mono, 4, 4096),
        "float_format_tag.wav": field(mono, 20, 3, 2),
        "eight_bits_in_a_16_bit_entry.wav": field(mono, 34, 8, 2),
        "byte_rate_disagrees.wav": field(stereo, 28, 11025),
    }


def physobj_seeds():
    """The library's version record (3, 3) and pegs in factory form: -1, the
    peg's type byte 3, then its body (friction 0.75, bounce 1.4, the box,
    flag byte 03, centre, radius); FE FF FF FF is a null reference."""
    def peg(x, y, r):
        return (i32(-1) + bytes([3]) + struct.pack("<6f", 0.75, 1.4, x - r, x + r, y - r, y + r)
                + bytes([3]) + struct.pack("<3f", x, y, r))
    header = i32(3) + i32(3)
    return {
        "one_peg": header + peg(100.0, 50.0, 20.0),
        "two_pegs_and_null": header + peg(0.0, 0.0, 10.0) + peg(512.0, 384.0, 8.0) + i32(-2),
        "old_library": i32(2) + peg(10.0, 10.0, 5.0),
    }


def gameobj_seeds():
    """Game objects of a version-113 level stream in factory form: a paddle
    (type 103: the object's flag byte, the polygon's position and flags, an
    empty game-data byte, the paddle's 19 flag bits in three bytes, target
    angle, base radius, turn speed, radius and no held balls) and groups
    (type 108) holding it, one of them moving between two layers."""
    def paddle(x, y, radius):
        return (i32(-1) + bytes([103, 0x03]) + struct.pack("<2f", x, y) + bytes([0x03, 0x00, 0x01, 0x00, 0x00])
                + struct.pack("<fHfH", 0.0, radius, 0.0, radius) + i32(0))
    def group(x, y, members, game_data=b"\x00"):
        body = i32(-1) + bytes([108, 0x02]) + game_data + bytes([0x00]) + struct.pack("<2f", x, y)
        body += i32(len(members))
        for dx, dy, member in members:
            body += struct.pack("<3f", dx, dy, 0.0) + member
        return body
    # A layer group: one move running from (0, 0), two positions.
    layers = (bytes([0x02 | 0x04]) + bytes([0x03]) + struct.pack("<fff", 0.0, 0.0, 0.0)
              + struct.pack("<f", 1.0) + struct.pack("<H", 20) + i32(2)
              + bytes([0x01]) + struct.pack("<2f", 400.0, 300.0) + bytes([0x01]) + struct.pack("<2f", 420.0, 280.0))
    # Blocks (type 102): the object's flags (collidable, visible, data),
    # the polygon's five points (closed), position and flags, an empty
    # game-data byte, the material (bits, kind, health, then the timers its
    # bits announce), the block's bits (nudge) and its length.
    def block(kind, health, length, material_bits=0x01, timers=b""):
        half = length / 2.0
        points = [(-half, -6.0), (-half, 6.0), (half, 6.0), (half, -6.0), (-half, -6.0)]
        body = i32(-1) + bytes([102, 0x0B]) + i32(len(points))
        body += b"".join(struct.pack("<2f", x, y) for x, y in points)
        body += struct.pack("<2f", 300.0, 200.0) + bytes([0x03, 0x00])
        return body + bytes([material_bits, kind, health]) + timers + bytes([0x02]) + u16(length)
    # Game balls (type 100): flags, centre, velocity, radius, game data, the
    # power-up bits (laser and an armed countdown), the second bit byte,
    # the countdown and the speed cap.
    def ball(countdown):
        return (i32(-1) + bytes([100, 0x0B]) + struct.pack("<5f", 400.0, 300.0, 1.0, -2.0, 9.0)
                + bytes([0x00, 0x04 | 0x20, 0x00]) + u16(countdown) + struct.pack("<f", 1000.0))
    # Bullets (type 107) keep their factors and box.
    bullet = (i32(-1) + bytes([107]) + struct.pack("<6f", 1.0, 0.0, 394.0, 406.0, 294.0, 306.0) + bytes([0x0B])
              + struct.pack("<5f", 400.0, 300.0, 5.0, 0.0, 6.0) + struct.pack("<f", 29.5)
              + struct.pack("<2f", 380.0, 300.0) + u16(30))
    # A paddle holding one ball, which its record writes in place (-1 and
    # the ball's body without a type byte): segment 3, halfway along.
    held_ball = ball(0)[5:]
    paddle_holding = (paddle(400.0, 300.0, 200)[:-4] + i32(1) + bytes([0x00]) + i32(-1) + held_ball
                      + bytes([3]) + struct.pack("<f", 0.5))
    # Orbs (type 101): the object's flags, centre and radius, an empty
    # game-data byte, the material (visible, kind, health), the orb's bits
    # and what they announce, the facing byte and, for a boss, its revival
    # part (bits, offset, rate, clock).
    def orb(kind, radius, bits=0x00, fields=b"", facing=0, boss_part=b""):
        return (i32(-1) + bytes([101, 0x03]) + struct.pack("<3f", 400.0, 300.0, radius) + bytes([0x00])
                + bytes([0x01, kind, 1 if kind == 0 else 2]) + bytes([bits]) + fields + bytes([facing]) + boss_part)
    boss_orb = orb(2, 55.5, 0x04 | 0x08 | 0x10 | 0x20 | 0x40,
                   struct.pack("<f", 1.5) + u16(4) + b"gate" + struct.pack("<f", 5.0) + u16(40), 1,
                   bytes([0x07]) + u16(7) + u16(300) + struct.pack("<f", 12.5))
    return {
        "orb": orb(0, 27.0),
        "boss_orb_reviving": boss_orb,
        "block_wood": block(1, 1, 100),
        # visible, cycle timer 12 and regeneration timer 480
        "block_lava_regenerating": block(6, 5, 240, 0x01 | 0x02 | 0x10, struct.pack("<2f", 12.0, 480.0)),
        "ball_firing_at_once": ball(1),
        "bullet": bullet,
        "paddle_holding_ball": paddle_holding,
        "paddle": paddle(400.0, 300.0, 200),
        "group_with_paddle": group(400.0, 300.0, [(0.0, 0.0, paddle(400.0, 300.0, 120))]),
        "group_listing_itself": group(10.0, 10.0, [(1.0, 1.0, i32(0))]),
        "layered_group": group(400.0, 300.0, [], game_data=bytes([0x02]) + layers),
    }


def level_seeds():
    """Level files: the header (stream version, library version 3, object
    version 3), the par byte, the boss bit's byte (from version 106), the
    ball ceiling, the object list in factory form, the paddle named by its
    id and the layer state's flag byte. A legacy file of version 10 lists
    its objects and the old list of balls, four ignored shorts and a byte."""
    # The paddle's flag byte: collidable, visible and its game data.
    paddle_body = (bytes([0x0B]) + struct.pack("<2f", 400.0, 300.0) + bytes([0x03, 0x00, 0x01, 0x00, 0x00])
                   + struct.pack("<fHfH", 0.0, 200, 0.0, 200) + i32(0))
    header = i32(113) + i32(3) + i32(3)
    paddle_only = (header + bytes([3, 0]) + struct.pack("<f", 50.0) + i32(1) + i32(-1) + bytes([103])
                   + paddle_body + i32(0) + bytes([0]))
    spare_paddle = (i32(105) + i32(3) + i32(3) + bytes([9]) + struct.pack("<f", 60.0) + i32(0) + i32(-1)
                    + paddle_body + bytes([0]))
    legacy = i32(10) + i32(3) + i32(3) + i32(0) + i32(0) + struct.pack("<4h", 1, 2, 3, 4) + bytes([1])
    return {
        "paddle_only": paddle_only,
        "paddle_by_reference": spare_paddle,
        "legacy_empty": legacy,
        "bad_version": i32(115) + paddle_only[4:],
    }


STUN_ID = struct.pack(">IIII", 0x2112A442, 0x01020304, 0x05060708, 0x090A0B0C)


def particles_seeds():
    carrier = b'<ParticleDesc id="c" super="true" Life="2:1,4:31" Number="300" Velocity="200"/>\n'
    return {
        "emitters.xml": b'<ParticleSystem>\n' + carrier +
                        b'<ParticleDesc id="d" super="true" Life="1" LifeVariation="1" Number="100:1,0:4"'
                        b' Color="0xFF0000,0x00FF00:50,0x0000FF:100" Alpha="255:0,0:100" ColorRepeat="3"'
                        b' AlignToMotion="true" KeepAlignedToMotion="true" MotionRand="40" Weight="10"/>\n'
                        b'<EmitterDesc id="E" p1="c" p2="d" Number="100:1,0:10" EmissionAngle="90"'
                        b' EmissionRange="360" TintColor="0x102030" TintStrength="50"/>\n'
                        b'<Emitter desc="E" x="512" y="384" scale="1.5"/>\n'
                        b'</ParticleSystem>\n',
        "super.xml": b'<DefVals partprefix="a_"/>\n' + carrier +
                     b'<ParticleDesc id="s" super="true" SingleParticle="true" Number="100"/>\n'
                     b'<EmitterDesc id="a_trail" p1="s" Number="100"/>\n'
                     b'<EmitterDesc id="S" p1="c" e1="trail"/>\n'
                     b'<xParticleDesc id="skipped"/>\n',
        "include.xml": b'<IncludeFile path="Particles.xml" once="true"/>\n' + carrier,
    }


def gameprofile_seeds():
    """The game profile's data of every version, as its fixtures hold it."""
    return {"v%d.dat" % v: profiles.profile(v) for v in range(1, 14)}


def levellist_seeds():
    pars = b"".join(b'<Par path="a%d" par="%d"/>\n' % (i, i + 2) for i in range(6))
    pars += b"".join(b'<Par path="boss%d" par="%d"/>\n' % (i, i + 6) for i in range(1, 4))
    bosses = b'<Level path="boss1"/><Level path="boss2"/><Level path="boss3"/>'
    return {
        "adventure.xml": pars +
                         b'<MiscVals DefBackgroundPath="bg" NumDefBackgrounds="3"/>\n'
                         b'<DefMission gold="p*0.6" silver="p" balls="p*2"/>\n'
                         b'<NormBalance GoldParMult="0.6" MaxBalls="40"/>\n'
                         b'<Adventure>\n'
                         b'<Mission id="m1"><Level path="a0"/><Level path="a1"/><Level path="a2"/></Mission>\n'
                         b'<BossBalance jump="1" SilverParMult="1.2"/>\n'
                         b'<Mission id="boss1" ace="3">' + bosses + b'</Mission>\n'
                         b'</Adventure>\n'
                         b'<Mission id="side"><Level path="a3"/></Mission>\n',
        "challenge.xml": pars +
                         b'<Challenge gold="0.4" silver="0.6" balls="0.5,0.8:10" LevelScoreMult="50"/>\n'
                         b'<PowerupOrder>1 Guide, 1 StickyPaddle, 3 MultiBall, 4 ChooseTwo</PowerupOrder>\n'
                         b'<Adventure><Mission id="m"><Level path="a3"/><Level path="a4"/><Level path="a5"/></Mission>'
                         b'<Mission id="b">' + bosses + b'</Mission></Adventure>\n',
        # Parses, but holds nothing to play: refused as the game refuses it.
        "empty.xml": b"",
    }


def story_seeds():
    return {
        "panels.xml": b'<SetDefaults/>\n<Story>\n'
                      b'<Panel image="a" music="Boss" musicrestart="1">Two  spaces</Panel>\n'
                      b'<Panel><Overlay image="o" x="4" y="5"/><Bubble x="9" arrow="rul" sub="PlayerName">Hi %s1</Bubble>'
                      b'</Panel>\n'
                      b'<Panel copyover="-1" type="Bubble" width="300">Above the copies</Panel>\n'
                      b'<Panel copyover="1"><Text y="28" indent="40">Line</Text>Late<Overlay color="0x60000020"/>'
                      b'</Panel>\n</Story>\n',
        "macros.xml": b'<DefSub id="t">Hello</DefSub>\n<Story><Panel><DoSub id="t"/></Panel>'
                      b'<IfDef val="pc"><Panel music="menu">pc</Panel></IfDef></Story>\n'
                      b'<IncludeFile path="story.xml" once="1"/>\n',
    }


def mapcoords_seeds():
    cities = b"".join(b'<Level x="%d" y="%d"/>\n' % (117 + i * 4, 142 + i * 3) for i in range(137))
    return {
        "cities.xml": b"<!-- city centres in mission order -->\n" + cities,
        "past_the_last.xml": cities + b'<Level x="1" y="2"/>\n<Level x="3" y="4"></Level>\n',
        "missing_y.xml": b'<Level x="5"/>\n',
        "other_element.xml": b'<Level x="5" y="6"/>\n<City x="1" y="1"/>\n',
    }


def copybuf_seeds():
    """The level editor's copy-buffer files: the save-version header, then
    the object list in the level file's factory form (here one paddle)."""
    level = level_seeds()["paddle_only"]
    header = level[:12]
    paddle = level[12 + 6 + 4:-5]  # after par, boss byte, ceiling and count; before the paddle id and layer flag
    return {
        "one_paddle": header + i32(1) + paddle,
        "empty": header + i32(0),
        "count_past_end": header + i32(1000),
        "newer_version": i32(115) + level[4:12] + i32(0),
    }


def background_seeds():
    return {
        "settings.xml": b'<DefVals scroll="0.5"/>\n'
                        b'<BackgroundDef FireworkLayer="1" FireworkStartX="300" FireworkStartX2="700"'
                        b' LevelUpScroll="1.5" ThumbnailSidewalkDY="200"/>\n'
                        b'<ImageDef id="sky" x="3"/>\n<ImageDef id="sky2" copy="sky"/>\n'
                        b'<xComment/>\n',
        "transform.xml": b'<Transform scale="2" dx="10" lu_delay="4" UseLevelUpScaleOrig="1">\n'
                         b'<Transform hflip="1" origx="5"><BackgroundDef FireworkLayer="0"/></Transform>\n'
                         b'</Transform>\n',
        "image.xml": b'<Image path="missing.png" x="10" y="20"/>\n',
    }


def replayevent_seeds():
    def event(kind, update, *floats):
        return struct.pack("<Bi", kind, update) + b"".join(struct.pack("<f", f) for f in floats)

    inputs = (event(0, 1, 0.05) + event(1, 3, 1.0) + event(2, 9, 1.0) + event(3, 9, 4.0)
              + event(5, 12, 2.0) + event(6, 14, 0.5) + event(7, 20))
    duel = (event(4, 5, 1.0, -1.0) + event(100, 6, 400.0, 300.0) + event(104, 6, -2.0, 3.5)
            + event(106, 6, 0.25, 0.5))
    return {
        "inputs_v17": bytes([7]) + inputs,
        "inputs_v15": bytes([5]) + inputs.replace(event(2, 9, 1.0), event(2, 9)),
        "press_v13": bytes([3]) + event(1, 0, 2.0),
        "duel_v17": bytes([7]) + duel,
        "cut_inside_event": bytes([7]) + duel[:-3],
    }


def savegame_seeds():
    """Saved games: the replay header (version 17 and older), the game mode
    as a shared object (-1, its mode number, nothing more in a file's body),
    the current index and the replays, each a shared object with its events
    and its snapshot as a nested stream (here a paddle-only level stream
    with its play fields left out, which the restore refuses)."""
    def text(raw):
        return u16(len(raw)) + raw

    def header(version, mode, count, player, names, current=(0, 0)):
        out = i32(version)
        if version >= 11:
            out += bytes([mode]) + u16(count) + text(player) + i32(len(names)) + b"".join(text(n) for n in names)
            if mode == 1:
                out += i32(3)
            if mode == 3:
                out += text(b"Bo")
            if version >= 12 and count > 0:
                out += u16(current[0]) + u16(current[1])
            if version >= 15:
                out += bytes([0x0E, 0]) + struct.pack("<hIi", 3, 12000, 0x21)
                if mode == 3:
                    out += i32(-1)
                if mode == 5:
                    out += i32(4) + i32(25000)
        return out
    event = struct.pack("<Bif", 6, 0, 0.5) + struct.pack("<Bi", 1, 3) + struct.pack("<f", 1.0)
    snapshot = level_seeds()["paddle_only"]
    replay = i32(-1) + i32(2) + event + i32(len(snapshot)) + snapshot
    # The relax mode's record: its level-ended bit (a byte) and a reserved
    # short; the duel's adds its four bits, the current and starting player,
    # and each player's name, score and bonus points.
    relax = bytes([0]) + u16(0)
    duel = relax + bytes([0b0100, 0, 1]) + text(b"Al") + i32(120) + i32(0) + text(b"Bo") + i32(80) + i32(0)
    replays = i32(0) + i32(1) + replay
    return {
        "relax_header": header(17, 2, 2, b"Ann", [b"l1"], (1, 0)),
        "relax_game": header(17, 2, 1, b"Ann", [b"l1"]) + i32(-1) + bytes([2]) + relax + replays,
        "duel_v15": header(15, 3, 1, b"Al", [b"l2"]) + i32(-1) + bytes([3]) + duel + replays,
        "challenge_header": header(17, 5, 0, b"C", []),
        "mission_v11": header(11, 1, 1, b"M", [b"a", b"b"]),
        "no_mode": header(17, 2, 1, b"Ann", [b"l1"]) + i32(-2),
    }


def demoreplays_seeds():
    return {
        "list.xml": b'<Replay path="first" time="0"/>\n<Replay path="sub/second" time="12"/>\n'
                    b'<Replay path="third" time="2147483647"/>\n',
        "escapes.xml": b'<Replay path="../outside" time="3"/><Replay path="/abs"/>'
                       b'<Replay path="a\\b" time="-4"/><Replay path=""/>',
        "bad.xml": b'<Replay path="x"><Other/></Replay><Stray/>',
    }


def netprofiles_seeds():
    """The network players' list "netusers.dat" of each manager version, as
    the game's own fixture script writes it, and damaged forms."""
    v2 = netprofiles.net_list(2)
    return {
        "netusers_v2": v2,
        "netusers_v1": netprofiles.net_list(1),
        "netusers_v3": netprofiles.net_list(3),
        "empty_stun": netprofiles.net_list(2, stun=""),
        "cut_in_label": v2[:40],
        "huge_count": struct.pack("<iiii", 2, 2, 1, 0x7FFFFFFF),
    }


def duelmsg_seeds():
    """One duel message per type: the type byte and its fields (ints
    little-endian, bits packed from bit 0 and aligned, strings u16 length)."""
    def bits(*values):
        return bytes([sum((1 if v else 0) << i for i, v in enumerate(values))])

    def question(head, number, at):
        """head's byte with a rematch question number in the four bits from at."""
        return bytes([head[0] | number << at])

    hello = (i32(1) + i32(113) + bits(1, 0) + string("Ann") + i32(0x41) + i32(12) + i32(0x01020304))
    ball = struct.pack("<ffff", 400.0, 300.0, -1.0, 2.0)
    return {
        "chat": b"\x01" + string("Hello"),
        "chat_wide": b"\x01" + u16(0xFFFF) + u16(1) + u16(0x20AC),
        "turn_params": b"\x02" + bits(1, 0) + i32(300) + i32(4),
        "turn_end": b"\x03\x00",
        "update_bare": b"\x04" + i32(20),
        "update_five_balls": b"\x04" + i32(40) + bits(1, 1, 1) + bytes([5]) + ball * 5 + struct.pack("<ff", 0.5, 1.0),
        "update_cut": b"\x04" + i32(40) + bits(1, 0, 0) + bytes([200]) + ball[:8],
        "hello": b"\x05" + hello,
        "hello_long_name": b"\x05" + i32(1) + i32(113) + bits(0, 1) + u16(2000) + b"Z" * 2000 + i32(-1) + i32(1000) + i32(0),
        "hello_reply": b"\x06" + bits(1) + string("Bo") + i32(2) + i32(137),
        "hello_refused": b"\x06\x00",
        "new_level_head": b"\x08" + bits(1, 1),
        "new_level_rematch": b"\x08" + question(bits(1, 0, 1), 7, 3),
        "pause": b"\x09\x01",
        "powerups": b"\x0a" + i32(0x45),
        "status": b"\x0b" + bits(1) + bytes([3]),
        "replay_event": b"\x0c" + struct.pack("<Bif", 1, 9, 1.0),
        "rematch": b"\x0d" + question(bits(1, 0), 1, 4),
        "rematch_answer": b"\x0d" + question(bits(0, 1), 15, 4),
        "rematch_withdrawn": b"\x0d" + question(bits(0, 1, 1, 0), 2, 4),
        "rematch_restarted": b"\x0d" + question(bits(0, 1, 0, 1), 9, 4),
        "voice": b"\x0e\xaa\xbb",
        "unknown": b"\x0f\x01",
    }


def stun_seeds():
    """Binding answers to the request the target's fixed id stands for."""
    def message(kind, attributes):
        body = b"".join(struct.pack(">HH", t, len(v)) + v + b"\0" * (-len(v) % 4) for t, v in attributes)
        return struct.pack(">HH", kind, len(body)) + STUN_ID + body
    ip, port = 0x7F000001, 35110
    mapped = struct.pack(">BBHI", 0, 1, port, ip)
    xored = struct.pack(">BBHI", 0, 1, port ^ 0x2112, ip ^ 0x2112A442)
    return {
        "xor_mapped": message(0x0101, [(0x0020, xored)]),
        "mapped_then_xor": message(0x0101, [(0x0001, mapped), (0x0020, xored)]),
        "error_answer": message(0x0111, [(0x0009, b"\0\0\x04\x00Bad Request")]),
        "odd_attribute": message(0x0101, [(0x8022, b"glimmer-stun!"), (0x0001, mapped)]),
    }


def rudp_seeds():
    """Datagrams of a peer, each after its 16-bit length: a connect packet
    that acknowledges the target's fixed initial sequence number, then data,
    acks, an unreliable datagram or a close."""
    own, peer = 0x01020304, 1000

    def header(kind, seq, ack, bits, frame, echo=0):
        return struct.pack("<BIIIBB", kind, seq, ack, bits, frame, echo)

    def count(n):
        return bytes([n]) if n < 255 else b"\xff" + struct.pack("<H", n)

    def datagrams(*items):
        return b"".join(struct.pack("<H", len(d)) + d for d in items)

    connect = header(1, peer, own, 32, 1)
    body = bytes(range(256)) * 3
    first = header(3, peer, own, 0, 2) + count(600) + body[:509]
    second = header(3, peer + 1, own, 0, 3) + body[509:600]
    return {
        "message": datagrams(connect, header(3, peer, own, 0, 2) + count(5) + b"hello"),
        "split_out_of_order": datagrams(connect, second, first),
        "unreliable": datagrams(connect, b"\x05voice"),
        "acks_and_close": datagrams(connect, header(4, peer, own, 0b101, 2, 1),
                                    header(2, peer, own, 0, 3)),
    }


def http_seeds():
    """Responses as a server sends them; the first byte sets the size of the
    pieces the target feeds."""
    return {
        "length": b"\x07HTTP/1.0 200 OK\r\nContent-Length: 5\r\nServer: test\r\n\r\nhello",
        "chunked": b"\x02HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                   b"4\r\nWiki\r\n5;x=y\r\npedia\r\n0\r\n\r\n",
        "not_found": b"\x10HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
        "until_close": b"\x01HTTP/1.0 200 OK\r\n\r\nbody until the connection closes",
    }


def voice_seeds():
    """Runs of voice packets, each a u16 size and its bytes: a sequence
    number, then length-prefixed Opus frames. 0x18 alone is a whole Opus
    frame (SILK narrow-band 60 ms, no data), so the frames decode."""
    def packet(sequence, frames):
        body = struct.pack("<I", sequence) + b"".join(bytes([len(f)]) + f for f in frames)
        return u16(len(body)) + body

    silent = [b"\x18"] * 5
    return {
        "one": packet(1, silent),
        "gap_concealed": packet(5, silent) + packet(7, silent),
        "gap_too_long": packet(5, silent) + packet(20, silent) + packet(21, silent) + packet(22, silent),
        "forged_far": packet(5, silent) + packet(0xF0000000, silent) + packet(0xF0000001, silent) + packet(6, silent),
        "late": packet(5, silent) + packet(4, silent),
        "sequence_only": packet(3, []),
        "length_past_end": packet(2, [b"\x18"]) + u16(7) + struct.pack("<I", 3) + bytes([200, 1, 2]),
        "many_frames": packet(1, [b"\x18"] * 60),
        "empty_frames": packet(1, [b""] * 5),
    }


def playerstart_seeds():
    """One folder of player files, each damaged as a byte says (see the
    target): every kind of damage on each file alone, and a few folders
    damaged throughout."""
    files = ["settings", "list", "bob", "ann", "netlist", "scores"]
    rng = random.Random(89)
    noise = bytes([0x0B, 0xE9, 0xC4, 0x51]) + rng.randbytes(60)
    damages = {
        "missing": bytes([1]),
        "empty": bytes([2]),
        "folder": bytes([3]),
        "cut": bytes([4]) + u16(10),
        "random": bytes([5, 64]) + noise,
        "flips": bytes([6, 2]) + u16(9) + bytes([0x10]) + u16(20) + bytes([0x41]) + u16(33) + bytes([0x80]),
        "word": bytes([7]) + struct.pack("<I", 0x51C4E90B),
        "word_zero": bytes([7]) + struct.pack("<I", 0),
        "newer": bytes([8, 0]),
        "newer_second_word": bytes([8, 0x81]),
        "splice": bytes([9]) + u16(12) + bytes([3]) + b"\xff\x7f\x00\x80",
        "huge_count": bytes([10, 8]),
    }
    seeds = {"intact": bytes(len(files))}
    for at, name in enumerate(files):
        for how, damage in damages.items():
            seeds["%s_%s" % (name, how)] = bytes(at) + damage + bytes(len(files) - at - 1)
    # The list and its players' names lost together; everything random.
    seeds["list_and_settings_random"] = damages["random"] * 2 + bytes(4)
    seeds["list_folder_ann_newer"] = bytes([0]) + damages["folder"] + bytes([0]) + damages["newer"] + bytes(2)
    seeds["all_random"] = b"".join(bytes([5, 64]) + rng.randbytes(64) for _ in files)
    return seeds


TARGETS = {
    "pak": pak_seeds,
    "xml": xml_seeds,
    "binxml": binxml_seeds,
    "oakparser": oakparser_seeds,
    "properties": properties_seeds,
    "descparser": descparser_seeds,
    "expression": expression_seeds,
    "registry": registry_seeds,
    "datasync": datasync_seeds,
    "pointpath": pointpath_seeds,
    "spline": spline_seeds,
    "demofile": demofile_seeds,
    "gif": gif_seeds,
    "jpeg": jpeg_seeds,
    "png": png_seeds,
    "tga": tga_seeds,
    "bmp": bmp_seeds,
    "fontdesc": fontdesc_seeds,
    "fontcache": fontcache_seeds,
    "fontwidths": fontwidths_seeds,
    "manifest": manifest_seeds,
    "userdatamgr": userdatamgr_seeds,
    "playerfiles": playerfiles_seeds,
    "sound": sound_seeds,
    "soundcache": soundcache_seeds,
    "stun": stun_seeds,
    "rudp": rudp_seeds,
    "http": http_seeds,
    "physobj": physobj_seeds,
    "gameobj": gameobj_seeds,
    "particles": particles_seeds,
    "level": level_seeds,
    "levellist": levellist_seeds,
    "mapcoords": mapcoords_seeds,
    "copybuf": copybuf_seeds,
    "background": background_seeds,
    "story": story_seeds,
    "gameprofile": gameprofile_seeds,
    "replayevent": replayevent_seeds,
    "savegame": savegame_seeds,
    "demoreplays": demoreplays_seeds,
    "netprofiles": netprofiles_seeds,
    "playerstart": playerstart_seeds,
    "duelmsg": duelmsg_seeds,
    "voice": voice_seeds,
}


def main():
    wanted = sys.argv[1:] or list(TARGETS)
    for target in wanted:
        make = TARGETS[target]
        folder = os.path.join(OUT, target)
        os.makedirs(folder, exist_ok=True)
        for entry in os.listdir(folder):
            path = os.path.join(folder, entry)
            if entry == WRITTEN:
                continue
            if os.path.isdir(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        for name, data in make().items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
