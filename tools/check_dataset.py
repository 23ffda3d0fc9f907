"""Checks the game's data set: the resource manifest against the game's
resource ids, and the pictures of both art folders against the grids and
sizes the game's code reads.

    /usr/bin/python3 tools/check_dataset.py <data folder> [--manifest properties/resources.xml]
                                            [--kinds image,font,sound]

Prints one line per fault, "<file>: <entry>: <what is wrong>", and exits 1
when there is any. --kinds limits the file checks to some kinds of
resource (the manifest is always checked whole).
"""

import argparse
import os
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dataset_names  # noqa: E402

LOW_RES = dataset_names.LOW_RES_PREFIX  # "res_800/"

# Rows of the material strips (blocks and orb shells): one row per frame.
MATERIAL_ROWS = [("vinethick", 3), ("wood", 2), ("stone", 3), ("steel", 4), ("lava", 17), ("vine", 2)]
STRIP_PREFIXES = ["block_", "veld_block_", "pc_block_", "pc2_block_", "thumbnail_block_",
                  "ball_", "veld_ball_", "pc_ball_", "pc2_ball_", "thumbnail_ball_"]

# Exact cell counts and least cell counts by picture.
CELLS_EXACTLY = {
    "spacebar": 2, "ui_pagepip": 2, "ui_pagepip_small": 2, "int_duel_player_box": 2,
    "map_arrow_in": 4, "ui_scrollbar_downarrow": 3, "ui_scrollbar_uparrow": 3,
    "ui_dialog_button": 3,
}
for _family in ("waterball", "boss", "zombie"):
    CELLS_EXACTLY["pc_%s_turn" % _family] = 9
    CELLS_EXACTLY["pc_%s_look_far" % _family] = 32
    CELLS_EXACTLY["pc_%s_look_close" % _family] = 32
for _kind in ("complete", "silver", "gold", "infected", "orb"):
    CELLS_EXACTLY["map_stagenumber_" + _kind] = 13

CELLS_AT_LEAST = {
    "mouse": 3, "int_bonusball_ballanim": 7, "pc_boss_hat": 32, "pc_boss_hat2": 32,
    "pc_forcefield_emitter": 4, "pc2_forcefield_emitter": 4,
    "paddle_icon_grow": 2, "paddle_icon_tractorbeam": 2, "paddle_icon_boost": 2, "paddle_icon_timewarp": 2,
}
ROWS_AT_LEAST = {
    "pc_forcefield_beam": 5, "pc_forcefield_beam_yellow": 5, "pc_forcefield_beam_red": 5,
    "pc2_forcefield_beam": 5, "pc2_forcefield_beam_yellow": 5, "pc2_forcefield_beam_red": 5,
}
# Idle faces: the rows split into two facings.
TWO_FACINGS = ["pc_waterball_idle", "pc_boss_idle", "pc_zombie_idle"]

# Cell sizes at design size: (least width, least height, most width, most height); None = free.
CELL_SIZE = {
    "paddle": (150, None, None, None),
    "paddle_tractorbeam": (150, None, None, None),
    "loading_loadingbar": (291, None, None, None),
    "loading_loadingbar_fill": (291, None, None, None),
    "relax_bg": (None, None, 341, 256),
    "ui_scrollbar_thumb": (None, 35, None, None),
    "ui_scrollbar_thumb_down": (None, 35, None, None),
    "ui_scrollbar_thumb_over": (None, 35, None, None),
}
# Nine-part boxes need room for their corners and edges.
NINE_PART = ["ui_dialog_back", "ui_dialog_innerwindow", "ui_tooltip_background", "story_speechbubble",
             "int_duel_player_box"]
NINE_PART_LEAST = 24


def may_be_placeholder(name):
    return name.startswith("touch_") or name.startswith("thumbnail_big_") or name.startswith("thumbnail_small_")


def material_rows(name):
    if not any(name.startswith(p) for p in STRIP_PREFIXES):
        return None
    if name.endswith("_rivet") or name.endswith("_leaves") or name.startswith("ball_big"):
        return None
    for word, rows in MATERIAL_ROWS:
        if word in name:
            return rows
    return None


class Checker:
    def __init__(self, root, manifest_rel):
        self.root = root
        self.manifest_rel = manifest_rel
        self.errors = []

    def fail(self, where, entry, text):
        self.errors.append("%s: %s: %s" % (where, entry, text))

    # -- the manifest ------------------------------------------------------

    def read_manifest(self):
        """[(group, kind, id name, attributes, path folder)] in file order."""
        path = os.path.join(self.root, self.manifest_rel)
        try:
            tree = ET.parse(path)
        except (OSError, ET.ParseError) as e:
            self.fail(self.manifest_rel, "-", "cannot be read (%s)" % e)
            return None
        root = tree.getroot()
        if root.tag != "ResourceManifest":
            self.fail(self.manifest_rel, root.tag, "the root is not ResourceManifest")
            return None
        entries = []
        folder, prefix = "", ""
        for group in root:
            if group.tag != "Resources":
                self.fail(self.manifest_rel, group.tag, "unexpected section")
                continue
            gid = group.get("id", "")
            for el in group:
                if el.tag == "SetDefaults":
                    folder = el.get("path", folder)
                    prefix = el.get("idprefix", prefix)
                    continue
                kind = {"Image": "image", "Font": "font", "Sound": "sound"}.get(el.tag)
                if kind is None:
                    self.fail(self.manifest_rel, el.tag, "unexpected element in group %s" % gid)
                    continue
                entries.append((gid, kind, prefix + el.get("id", ""), dict(el.attrib), folder))
        return entries

    def check_manifest(self, entries):
        ids = dataset_names.load_ids()
        by_name = {rid.name: rid for rid in ids}
        seen = {}
        for position, (group, kind, name, attrs, folder) in enumerate(entries):
            rid = by_name.get(name)
            if rid is None:
                self.fail(self.manifest_rel, name, "not a resource id of the game")
                continue
            if name in seen:
                self.fail(self.manifest_rel, name, "listed twice")
                continue
            seen[name] = position
            if rid.kind != kind:
                self.fail(self.manifest_rel, name, "listed as a %s, the game reads a %s" % (kind, rid.kind))
            if rid.group != group:
                self.fail(self.manifest_rel, name, "in group %s, the game binds it with %s" % (group, rid.group))
            want_folder = {"image": "$(images)", "font": "$(fonts)", "sound": "sounds"}[rid.kind]
            if folder.rstrip("/") != want_folder:
                self.fail(self.manifest_rel, name, "path folder %r, expected %r" % (folder, want_folder))
            path = attrs.get("path", "")
            if path != path.lower():
                self.fail(self.manifest_rel, name, "data names are lower case: %r" % path)
        for rid in ids:
            if rid.name not in seen:
                self.fail(self.manifest_rel, rid.name, "missing (id %d, group %s)" % (rid.number, rid.group))
        order = [name for _, _, name, _, _ in entries if name in by_name]
        expected = [rid.name for rid in ids if rid.name in seen]
        if order != expected and not self.errors:
            first = next(a for a, b in zip(order, expected) if a != b)
            self.fail(self.manifest_rel, first, "out of id order")

    # -- the files ---------------------------------------------------------

    def image_size(self, rel):
        from PIL import Image  # Debian's python3-pil
        try:
            with Image.open(os.path.join(self.root, rel)) as im:
                return im.size
        except OSError:
            return None

    def check_image(self, name, attrs):
        short = dataset_names.data_name(name)
        path = attrs.get("path", "")
        rows = int(attrs.get("rows", "1"))
        cols = int(attrs.get("cols", "1"))
        cells = rows * cols
        where = self.manifest_rel
        self.check_grid(name, short, rows, cols, cells)
        for prefix in ("", LOW_RES):
            rel = "%simages/%s.png" % (prefix, path)
            size = self.image_size(rel)
            if size is None:
                self.fail(rel, name, "picture missing or unreadable")
                continue
            width, height = size
            if width % cols or height % rows:
                self.fail(rel, name, "%d x %d does not split into %d columns x %d rows" % (width, height, cols, rows))
                continue
            if width * height <= 1 and not may_be_placeholder(short):
                self.fail(rel, name, "a 1 x 1 placeholder where the game draws a picture")
            if prefix == "":
                self.check_cell_size(rel, name, short, width // cols, height // rows)
        return where

    def check_grid(self, name, short, rows, cols, cells):
        where = self.manifest_rel
        want = material_rows(short)
        if want is not None and rows < want:
            self.fail(where, name, "%d rows, the strip needs a row per frame (at least %d)" % (rows, want))
        if short in ROWS_AT_LEAST and rows < ROWS_AT_LEAST[short]:
            self.fail(where, name, "%d rows, at least %d needed" % (rows, ROWS_AT_LEAST[short]))
        if short in CELLS_EXACTLY and cells != CELLS_EXACTLY[short]:
            self.fail(where, name, "%d cells, the game reads %d" % (cells, CELLS_EXACTLY[short]))
        if short in CELLS_AT_LEAST and cells < CELLS_AT_LEAST[short]:
            self.fail(where, name, "%d cells, at least %d needed" % (cells, CELLS_AT_LEAST[short]))
        if short in TWO_FACINGS and (rows < 2 or rows % 2):
            self.fail(where, name, "%d rows do not split into two facings" % rows)

    def check_cell_size(self, rel, name, short, cw, ch):
        limits = CELL_SIZE.get(short)
        if limits:
            least_w, least_h, most_w, most_h = limits
            if least_w is not None and cw < least_w:
                self.fail(rel, name, "cells %d wide, at least %d needed" % (cw, least_w))
            if least_h is not None and ch < least_h:
                self.fail(rel, name, "cells %d high, at least %d needed" % (ch, least_h))
            if most_w is not None and cw > most_w:
                self.fail(rel, name, "cells %d wide, at most %d allowed" % (cw, most_w))
            if most_h is not None and ch > most_h:
                self.fail(rel, name, "cells %d high, at most %d allowed" % (ch, most_h))
        if short in NINE_PART and (cw < NINE_PART_LEAST or ch < NINE_PART_LEAST):
            self.fail(rel, name, "a nine-part box of %d x %d has no room for its edges" % (cw, ch))

    def check_font(self, name, attrs):
        rel = "fonts/" + attrs.get("path", "")
        if not os.path.isfile(os.path.join(self.root, rel)):
            self.fail(rel, name, "font descriptor missing")

    def check_sound(self, name, attrs):
        base = "sounds/" + attrs.get("path", "")
        if not any(os.path.isfile(os.path.join(self.root, base + ext)) for ext in (".ogg", ".wav")):
            self.fail(base + ".ogg", name, "sound missing")

    def check_trees(self):
        """Every picture of the 800 x 600 folder has its design-size twin."""
        low = os.path.join(self.root, LOW_RES, "images")
        for folder, _, files in os.walk(low):
            for f in files:
                if not f.endswith(".png"):
                    continue
                rel = os.path.relpath(os.path.join(folder, f), os.path.join(self.root, LOW_RES))
                if not os.path.isfile(os.path.join(self.root, rel)):
                    self.fail(LOW_RES + rel, f, "no picture of that name in images/")

    def run(self, kinds):
        entries = self.read_manifest()
        if entries is None:
            return self.errors
        self.check_manifest(entries)
        for _, kind, name, attrs, _ in entries:
            if kind not in kinds or not name.startswith(dataset_names.KIND_PREFIX[kind]):
                continue
            if kind == "image":
                self.check_image(name, attrs)
            elif kind == "font":
                self.check_font(name, attrs)
            else:
                self.check_sound(name, attrs)
        if "image" in kinds:
            self.check_trees()
        if "sound" in kinds:
            for rel in dataset_names.MUSIC:
                if not os.path.isfile(os.path.join(self.root, rel)):
                    self.fail(rel, "music", "music track missing")
        return self.errors


def check(root, manifest="properties/resources.xml", kinds=("image", "font", "sound")):
    return Checker(root, manifest).run(set(kinds))


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the game's data set.")
    parser.add_argument("root", help="the data folder")
    parser.add_argument("--manifest", default="properties/resources.xml")
    parser.add_argument("--kinds", default="image,font,sound")
    args = parser.parse_args(argv[1:])
    errors = check(args.root, args.manifest, args.kinds.split(","))
    for line in errors:
        sys.stdout.write(line + "\n")
    if errors:
        sys.stdout.write("%d fault(s) in the data set %s\n" % (len(errors), args.root))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
