#!/usr/bin/env python3
"""Checks the levels and scenery of a built data set without the game's code.

    check_levels.py <data folder> [--levelgen <levelgen> <recipe>]

Reads levels/levels.xml (the adventure, pars, power-up order, default
backgrounds, balance and challenge settings), the header, par byte and boss
bit of every level file, that no two level files hold the same level (the
same bytes after the header, whatever their names, pars and boss bits), and
every background definition with the pictures it names in both art trees
(8-bit palette PNGs; 1 x 1 palette pictures).
With --levelgen it runs the level tool a second time into a fresh folder and
compares every level file byte for byte. Prints every fault and exits 1 when
there is one.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

LOW_RES = "res_800"
STAGES = 13
MISSIONS = 137
POWERUPS = ["Guide", "StickyPaddle", "MultiBall", "BulletTime", "LaserBall", "DoOver", "GrowPaddle",
            "Border", "ExplosiveBall", "TractorBeam", "KatamariBall", "Boost", "BonusBall"]
CHOICE_ENTRIES = ["ChooseTwo", "Shuffle"]
ID = re.compile(r"^[A-Za-z0-9_]+$")
# The header of a level file: stream version, physics library and object
# versions, par byte and boss bit byte; the level's objects follow.
LEVEL_HEADER = 14
# The current layout of a level stream (the boss bit came with 106); the
# writer stores its own version, at least the one the data set began with.
LEVEL_VERSIONS = range(113, 1000)


def read_xml(path):
    """A file of top-level elements (no root of its own) as one tree."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return ET.fromstring("<root>" + text + "</root>")


def png_header(path):
    """(width, height, bit depth, colour type) of a PNG, or None."""
    with open(path, "rb") as f:
        head = f.read(33)
    if len(head) < 33 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
    return width, height, depth, colour


def is_boss(name):
    return name.lower().startswith("boss")


def with_bin(path):
    return path if "." in path else path + ".bin"


class Checker:
    def __init__(self, root):
        self.root = root
        self.faults = []
        self.pars = {}

    def fail(self, where, text):
        self.faults.append(f"{where}: {text}")

    # -- the level list -------------------------------------------------------

    def check_list(self):
        rel = "levels/levels.xml"
        try:
            tree = read_xml(os.path.join(self.root, rel))
        except (OSError, ET.ParseError) as e:
            self.fail(rel, f"unreadable: {e}")
            return []
        misc = tree.findall("MiscVals")
        if len(misc) != 1 or "DefBackgroundPath" not in misc[0].attrib:
            self.fail(rel, "needs one MiscVals with a DefBackgroundPath")
        else:
            self.check_default_backgrounds(rel, misc[0])
        for name in ("Challenge", "NormBalance", "BossBalance"):
            if tree.find(name) is None and tree.find("Adventure/" + name) is None:
                self.fail(rel, f"no {name} settings")
        challenge = tree.find("Challenge")
        if challenge is not None:
            for key in ("gold", "silver", "balls", "PerfectPoints", "PassPoints"):
                if key not in challenge.attrib:
                    self.fail(rel, f"Challenge lacks {key}")
        for par in tree.iter("Par"):
            path = with_bin(par.get("path", ""))
            try:
                value = int(par.get("par", ""))
            except ValueError:
                value = 0
            if not 1 <= value <= 255:
                self.fail(rel, f"Par of {path} is {par.get('par')}, not 1 to 255")
            if path in self.pars:
                self.fail(rel, f"Par of {path} given twice")
            self.pars[path] = value
        self.check_powerups(rel, tree)
        adventure = tree.findall("Adventure")
        if len(adventure) != 1:
            self.fail(rel, "needs one Adventure")
            return []
        return self.check_missions(rel, adventure[0].findall("Mission"))

    def check_default_backgrounds(self, rel, misc):
        folder = os.path.join(self.root, "levels/backgrounds", misc.get("DefBackgroundPath"))
        try:
            count = int(misc.get("NumDefBackgrounds", "1"))
        except ValueError:
            count = 0
        if count < 1:
            self.fail(rel, "NumDefBackgrounds must be at least 1")
            return
        for n in range(1, count + 2):
            exists = os.path.isfile(os.path.join(folder, f"background{n}.xml"))
            if n <= count and not exists:
                self.fail(rel, f"background{n}.xml of the {count} default backgrounds is missing")
            if n == count + 1 and exists:
                self.fail(rel, f"NumDefBackgrounds is {count} but background{n}.xml is there")

    def check_powerups(self, rel, tree):
        orders = tree.findall("PowerupOrder")
        if len(orders) != 1 or not (orders[0].text or "").strip():
            self.fail(rel, "needs one PowerupOrder with text")
            return
        words = [w for w in re.split(r"[ ,]+", orders[0].text.strip()) if w]
        entries = list(zip(words[0::2], words[1::2]))
        unlocked = {}
        for number, name in entries:
            if name not in POWERUPS + CHOICE_ENTRIES:
                self.fail(rel, f"unknown power-up {name}")
            elif name in unlocked:
                self.fail(rel, f"power-up {name} listed twice")
            unlocked[name] = int(number, 0)
        missing = [p for p in POWERUPS + CHOICE_ENTRIES if p not in unlocked]
        if missing:
            self.fail(rel, "the power-up order lacks " + ", ".join(missing))
            return
        last = max(unlocked[p] for p in POWERUPS)
        if not last < unlocked["ChooseTwo"] <= unlocked["Shuffle"]:
            self.fail(rel, "ChooseTwo and Shuffle come after every power-up")
        if last > 5 * 11:
            self.fail(rel, "the power-ups unlock over the first stages")

    def check_missions(self, rel, missions):
        if len(missions) != MISSIONS:
            self.fail(rel, f"{len(missions)} adventure missions, not {MISSIONS}")
        ids = set()
        levels = []
        for index, mission in enumerate(missions):
            mid = mission.get("id", "")
            where = f"{rel} mission {mid or index}"
            stage, place = divmod(index, 11)
            last_of_stage = place == 10 or index == MISSIONS - 1
            if not ID.match(mid):
                self.fail(where, "id is not of [A-Za-z0-9_]")
            if mid.lower() in ids:
                self.fail(where, "id given twice")
            ids.add(mid.lower())
            if is_boss(mid) != last_of_stage:
                self.fail(where, "a stage ends with its boss, and only the boss id begins with boss")
            try:
                if int(mission.get("ace", "")) < 1:
                    raise ValueError
            except ValueError:
                self.fail(where, "needs an ace of at least 1")
            background = mission.get("background", "")
            if background and not os.path.isfile(os.path.join(self.root, "levels/backgrounds", background)):
                self.fail(where, f"background {background} is missing")
            children = mission.findall("Level")
            if len(children) != 3:
                self.fail(where, f"{len(children)} levels, not 3")
            for level in children:
                path = with_bin(level.get("path", ""))
                if is_boss(path) != last_of_stage:
                    self.fail(where, f"level {path}: boss levels are the boss missions'")
                if path not in self.pars:
                    self.fail(where, f"level {path} has no Par before it")
                levels.append((path, stage))
        stages = max((s for _, s in levels), default=-1) + 1
        if stages != STAGES:
            self.fail(rel, f"{stages} stages, not {STAGES}")
        return levels

    # -- the level files ------------------------------------------------------

    def check_level_files(self, levels):
        bodies = {}
        for path in sorted(set(p for p, _ in levels)):
            rel = "levels/" + path
            try:
                with open(os.path.join(self.root, rel), "rb") as f:
                    data = f.read()
            except OSError:
                self.fail(rel, "missing")
                continue
            head = data[:LEVEL_HEADER]
            if len(head) < LEVEL_HEADER:
                self.fail(rel, "shorter than its header")
                continue
            body = data[LEVEL_HEADER:]
            if body in bodies:
                self.fail(rel, f"the same level as levels/{bodies[body]} (only the name or header differs)")
            bodies.setdefault(body, path)
            version, physlib, physobj = struct.unpack("<iii", head[:12])
            if version not in LEVEL_VERSIONS or (physlib, physobj) != (3, 3):
                self.fail(rel, f"header {version}, {physlib}, {physobj}, not a current level stream (113 on, 3, 3)")
            if head[12] != self.pars.get(path):
                self.fail(rel, f"par byte {head[12]}, the list says {self.pars.get(path)}")
            if head[13] & 1 != int(is_boss(path)) or head[13] & ~1:
                self.fail(rel, f"boss bit byte {head[13]} for a {'boss ' if is_boss(path) else ''}level")

    def compare_second_run(self, levelgen, recipe, levels):
        """Runs the level tool again into a fresh folder: the same bytes."""
        with tempfile.TemporaryDirectory() as out:
            run = subprocess.run([levelgen, recipe, os.path.join(self.root, "levels/levels.xml"), out],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                self.fail(levelgen, "second run failed: " + run.stderr.strip())
                return
            for path in sorted(set(p for p, _ in levels)):
                with open(os.path.join(out, path), "rb") as a, open(os.path.join(self.root, "levels", path), "rb") as b:
                    if a.read() != b.read():
                        self.fail("levels/" + path, "a second run of the level tool writes other bytes")

    # -- the scenery ----------------------------------------------------------

    def background_files(self):
        files = []
        n = 1
        while os.path.isfile(os.path.join(self.root, "levels/backgrounds", f"background{n}.xml")):
            files.append(f"background{n}.xml")
            n += 1
        files += [f"challenge/background_challenge{n:02d}.xml" for n in range(1, 21)]
        return files

    def read_background(self, rel, depth=0):
        """The elements of a background file with its included files in place."""
        path = os.path.join(self.root, rel)
        try:
            tree = read_xml(path)
        except (OSError, ET.ParseError) as e:
            self.fail(rel, f"unreadable: {e}")
            return []
        out = []
        for element in tree.iter():
            if element.tag == "IncludeFile" and depth < 4:
                out += self.read_background(os.path.join(os.path.dirname(rel), element.get("path", "")), depth + 1)
            elif element.tag != "root":
                out.append(element)
        return out

    def check_picture(self, rel, name, where):
        """The picture in both trees: 8-bit palette PNG, 800 x 600 twin scaled."""
        sizes = []
        for tree in ("", LOW_RES + "/"):
            path = os.path.join(self.root, tree + "images/background", name)
            header = png_header(path) if os.path.isfile(path) else None
            if header is None:
                self.fail(where, f"{tree}images/background/{name} is missing or not a PNG")
                return None
            if header[2] != 8 or header[3] != 3:
                self.fail(where, f"{tree}images/background/{name} is not an 8-bit palette picture")
            sizes.append(header[:2])
        design, low = sizes
        expected = tuple(max(1, round(v * 800 / 1024)) for v in design)
        if low != expected:
            self.fail(where, f"{LOW_RES}/images/background/{name} is {low}, not {expected}")
        return design

    def check_backgrounds(self):
        for name in self.background_files():
            rel = "levels/backgrounds/" + name
            elements = self.read_background(rel)
            defs = {e.get("id", "").lower(): e.attrib for e in elements if e.tag == "ImageDef"}
            images = [e for e in elements if e.tag == "Image"]
            if not any(e.tag == "BackgroundDef" for e in elements):
                self.fail(rel, "no BackgroundDef")
            if not images or "SkyColor" not in images[0].attrib:
                self.fail(rel, "the first picture carries no SkyColor")
            if not any(e.tag == "Transform" and any(k.startswith("lu_") or k.startswith("UseLevelUp") for k in e.attrib)
                       for e in elements):
                self.fail(rel, "no Transform with level-up settings")
            seen = {"palette": False, "hsl": False, "darkpath": False, "ThumbBG": False}
            scrolls = set()
            for image in images:
                attrs = dict(defs.get(image.get("def", "").lower(), {}))
                attrs.update(image.attrib)
                if "path" not in attrs and "def" in image.attrib:
                    attrs["path"] = image.get("def")
                scrolls.add(attrs.get("scroll", "0"))
                seen["hsl"] |= "hsl" in attrs
                seen["ThumbBG"] |= "ThumbBG" in attrs
                sizes = {}
                for key in ("base", "path", "darkpath"):
                    if attrs.get(key):
                        sizes[key] = self.check_picture(rel, attrs[key], f"{rel} ({key} {attrs[key]})")
                one = (1, 1)
                if sizes.get("path") == one:
                    seen["palette"] = True
                    if "base" not in sizes:
                        self.fail(rel, f"{attrs['path']} is only a palette, with no base picture")
                if "darkpath" in sizes:
                    seen["darkpath"] = True
            for key, found in seen.items():
                if not found:
                    self.fail(rel, f"no picture recoloured or marked by {key}")
            if len(scrolls) < 3:
                self.fail(rel, "fewer than three layers of different scroll factors")

    def check_trees(self):
        """Every scenery picture has its twin in the other art tree."""
        listings = []
        for tree in ("", LOW_RES + "/"):
            folder = os.path.join(self.root, tree + "images/background")
            listings.append(set(f for f in os.listdir(folder) if f.endswith(".png")) if os.path.isdir(folder) else set())
        for name in sorted(listings[0] ^ listings[1]):
            self.fail("images/background/" + name, "in one art tree only")

    def run(self, levelgen=None, recipe=None):
        levels = self.check_list()
        self.check_level_files(levels)
        if levelgen:
            self.compare_second_run(levelgen, recipe, levels)
        self.check_backgrounds()
        self.check_trees()
        return self.faults


def main(argv):
    if len(argv) not in (2, 5) or (len(argv) == 5 and argv[2] != "--levelgen"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checker = Checker(argv[1])
    faults = checker.run(*(argv[3:5] if len(argv) == 5 else ()))
    for fault in faults:
        print(fault)
    print(f"check_levels: {len(checker.pars)} level files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
