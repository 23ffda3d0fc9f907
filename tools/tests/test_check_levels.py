"""Cases of check_levels.py on a small data set made here: a whole adventure
of tiny level files and one scenery, then one fault at a time."""

import os
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_levels  # noqa: E402

POWERUPS = ("1 Guide, 2 StickyPaddle, 3 MultiBall, 4 BulletTime, 5 LaserBall, 6 DoOver, 7 GrowPaddle, "
            "8 Border, 9 ExplosiveBall, 10 TractorBeam, 11 KatamariBall, 12 Boost, 13 BonusBall, "
            "20 ChooseTwo, 30 Shuffle")

BACKGROUND = """<IncludeFile path="defs.xml"/>
<BackgroundDef FireworkLayer="2"/>
<Image def="sky" path="pal.png" SkyColor="0x102030"/>
<Image path="hill.png" scroll="0.3" hsl="10,0,0"/>
<Transform UseLevelUpScaleOrig="1" lu_dy="-20">
<Image path="hill.png" darkpath="pal.png" scroll="0.6"/>
</Transform>
<Image path="hill.png" scroll="1" ThumbBG="0x404040"/>
"""
DEFS = '<ImageDef id="sky" base="sky.png" scroll="0"/>\n'


def png(width, height, colour_type=3):
    """A PNG of the size: 8-bit palette (type 3) or RGBA (type 6)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    bpp = 1 if colour_type == 3 else 4
    rows = b"".join(b"\0" + bytes(width * bpp) for _ in range(height))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    if colour_type == 3:
        out += chunk(b"PLTE", bytes(range(6)))
    return out + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


class DataSet:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="check_levels_")
        self.levels = []
        missions = []
        for m in range(137):
            last = m % 11 == 10 or m == 136
            mid = f"boss{m:03d}" if last else f"m{m:03d}"
            names = [f"{mid}_{c}" for c in "abc"]
            self.levels += names
            body = "".join(f'<Level path="{n}"/>' for n in names)
            missions.append(f'<Mission id="{mid}" ace="2">{body}</Mission>')
        pars = "".join(f'<Par path="{n}" par="3"/>' for n in self.levels)
        self.write("levels/levels.xml",
                   '<MiscVals DefBackgroundPath="" NumDefBackgrounds="2"/>'
                   '<Challenge gold="0.4" silver="0.6" balls="1.5" PerfectPoints="4" PassPoints="1"/>'
                   '<NormBalance GoldParMult="1"/><BossBalance GoldParMult="1"/>' + pars +
                   f"<PowerupOrder>{POWERUPS}</PowerupOrder><Adventure>" + "".join(missions) + "</Adventure>")
        for n in self.levels:
            self.level(n, 3, n.startswith("boss"))
        for name in ["background1.xml", "background2.xml"] + [f"challenge/background_challenge{n:02d}.xml"
                                                              for n in range(1, 21)]:
            self.write("levels/backgrounds/" + name, BACKGROUND)
        for folder in ("levels/backgrounds", "levels/backgrounds/challenge"):
            self.write(folder + "/defs.xml", DEFS)
        for tree, scale in (("", 1.0), ("res_800/", 0.78125)):
            self.picture(tree + "images/background/sky.png", round(64 * scale), round(48 * scale))
            self.picture(tree + "images/background/hill.png", round(32 * scale), round(16 * scale))
            self.picture(tree + "images/background/pal.png", 1, 1)

    def write(self, rel, data):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)

    def level(self, name, par, boss, body=None):
        """A level file: the header, then a body of its own (the name's)."""
        body = name.encode().ljust(20, b"\0") if body is None else body
        self.write(f"levels/{name}.bin", struct.pack("<iiiBB", 113, 3, 3, par, int(boss)) + body)

    def picture(self, rel, width, height, colour_type=3):
        self.write(rel, png(width, height, colour_type))

    def faults(self):
        return check_levels.Checker(self.root).run()


class CheckLevelsCases(unittest.TestCase):
    def setUp(self):
        self.data = DataSet()

    def tearDown(self):
        shutil.rmtree(self.data.root)

    def assertFault(self, text):
        faults = self.data.faults()
        self.assertTrue(any(text in f for f in faults), "\n".join(faults) or "no faults")

    def test_a_sound_data_set_passes(self):
        self.assertEqual(self.data.faults(), [])

    def test_faults_are_named(self):
        cases = [
            ("par byte", lambda d: d.level("m000_b", 4, False), "levels/m000_b.bin: par byte 4"),
            ("boss bit", lambda d: d.level("boss010_a", 3, False), "levels/boss010_a.bin: boss bit"),
            ("header", lambda d: d.write("levels/m001_a.bin", struct.pack("<iii", 99, 3, 3) + bytes(4)),
             "header 99, 3, 3"),
            ("missing file", lambda d: os.remove(os.path.join(d.root, "levels/m002_c.bin")),
             "levels/m002_c.bin: missing"),
            ("a level twice", lambda d: d.level("m005_b", 3, False, b"m000_a".ljust(20, b"\0")),
             "levels/m005_b.bin: the same level as levels/m000_a.bin"),
            ("a boss level again", lambda d: d.level("m007_c", 3, False, b"boss010_a".ljust(20, b"\0")),
             "levels/m007_c.bin: the same level as levels/boss010_a.bin"),
            ("rgba picture", lambda d: d.picture("images/background/hill.png", 32, 16, 6),
             "not an 8-bit palette picture"),
            ("wrong low size", lambda d: d.picture("res_800/images/background/sky.png", 64, 48),
             "is (64, 48), not (50, 38)"),
            ("one tree only", lambda d: d.picture("images/background/extra.png", 4, 4), "in one art tree only"),
            ("default count", lambda d: d.write("levels/backgrounds/background3.xml", BACKGROUND),
             "NumDefBackgrounds is 2 but background3.xml is there"),
            ("no sky colour", lambda d: d.write("levels/backgrounds/background2.xml",
                                                BACKGROUND.replace(' SkyColor="0x102030"', "")),
             "the first picture carries no SkyColor"),
        ]
        for name, damage, text in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                damage(self.data)
                self.assertFault(text)

    def test_a_stage_must_end_with_its_boss(self):
        path = os.path.join(self.data.root, "levels/levels.xml")
        with open(path) as f:
            text = f.read()
        self.data.write("levels/levels.xml", text.replace('id="boss021"', 'id="m021x"'))
        self.assertFault("mission m021x: a stage ends with its boss")


if __name__ == "__main__":
    unittest.main()
