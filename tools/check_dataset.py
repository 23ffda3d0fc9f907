"""Checks the game's data set: the resource manifest against the game's
resource ids, the pictures of both art folders against the grids and
sizes the game's code reads, the thumbnails that ship with the art for the
missions and levels of the level list, and the texts, story, start-up
parameters and particle effects the game reads at start-up.

    /usr/bin/python3 tools/check_dataset.py <data folder> [--manifest properties/resources.xml]
                                            [--kinds image,font,sound]

Prints one line per fault, "<file>: <entry>: <what is wrong>", and exits 1
when there is any. --kinds limits the file checks to some kinds of
resource (the manifest is always checked whole).
"""

import argparse
import os
import re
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

# Pictures the code cuts by a fixed grid: (columns, rows). The skin's check
# box and radio button split their picture by height (checked half on top);
# the button strips and arrows are one column of state rows; the power-up
# buttons read eight state cells.
GRID_EXACTLY = {
    "ui_checkbox": (1, 2), "ui_radiobutton": (1, 2), "ui_dialog_button": (1, 3),
    "ui_scrollbar_downarrow": (1, 3), "ui_scrollbar_uparrow": (1, 3), "ui_pagepip": (2, 1),
    "ui_pagepip_small": (2, 1),
}
# Image buttons read a one-column strip of state rows (normal, over,
# pressed, and over while toggled).
for _button in ("replay_icon_play", "replay_icon_pause", "replay_icon_close", "replay_icon_next",
                "replay_icon_prev", "replay_icon_rewind", "replay_icon_file", "replay_icon_slowmo"):
    GRID_EXACTLY[_button] = (1, 4)
for _button in ("map_button_worldmap", "map_button_story", "map_button_shuffle", "ui_button_arrow_right",
                "ui_button_arrow_left"):
    GRID_EXACTLY[_button] = (1, 3)
for _power in ("bombball", "boost", "forcefield", "growpaddle", "growball", "laserball", "multiball",
               "stickypaddle", "targetsight", "timewarp", "tractorbeam", "doover", "bonusball"):
    CELLS_EXACTLY["pw_button_" + _power] = 8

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
    # The loading screen draws the fill 16 pixels into the frame, up to 275
    # wide and 17 pixels below its top (see LOADING_FILL).
    "loading_loadingbar": (16 + 275 + 8, None, None, None),
    # The tutorial's target marker surrounds the paddle (at least the picture
    # of a paddle of the lessons' length); its arrow hangs from 6 pixels above
    # the paddle's middle, so only a picture whose upper half holds the arrow
    # clears the hub.
    "paddle_outline": (200, 30, None, None),
    "arrow_outline": (None, 48, None, None),
    "relax_bg": (None, None, 341, 256),
    # The level screen draws the shown page's tab 2 left of and above its
    # page button, 60 wide and as high as the skin's button (40): the tab
    # frames that button alone, not the next page's.
    "ui_dialog_innerwindow_tab": (64, 44, 64, None),
    # The bonus meter's fill starts 3 into its back and ends where the
    # earned ball's picture stands (65 in): its label stands under it.
    "int_bonusbar": (None, None, 62, None),
    "ui_scrollbar_thumb": (None, 35, None, None),
    "ui_scrollbar_thumb_down": (None, 35, None, None),
    "ui_scrollbar_thumb_over": (None, 35, None, None),
}
# Nine-part boxes need room for their corners and edges.
NINE_PART = ["ui_dialog_back", "ui_dialog_innerwindow", "ui_tooltip_background", "story_speechbubble",
             "int_duel_player_box"]
NINE_PART_LEAST = 24

# Where the loading screen puts the fill inside the bar's frame (design
# pixels from the frame's top-left corner): x, y; the fill is as high as
# its picture and must end inside the frame.
LOADING_FILL = (16, 17)

# Texts the code draws in a fixed colour on a picture of the data set: the
# picture's middle (where the text stands) must give the text a contrast of
# at least 3 : 1, whatever shows through a translucent picture.
CONTRAST_LEAST = 3.0
CONTRAST = [
    ("story_speechbubble", 0xFFFFFF, "the story's bubble text"),
    ("ui_dialog_innerwindow", 0xFFFFFF, "the tutorial bubble's text"),
    ("ui_dialog_back", 0xFFFFFF, "a dialog's body text"),
    ("ui_dialog_back", 0x29BBF7, "a dialog's header"),
    ("fame_infoborder", 0xF0FAFE, "the trophy screen's information text"),
    ("fame_trophyborder", 0x87DEFF, "an unearned trophy's description"),
]

# The dialog skin draws its 32 x 32 corner ornaments at (8, 3) from the
# dialog's corners (12 above the bottom), and a dialog's title and buttons
# begin 24 pixels in from the sides, 10 below the top and 16 above the
# bottom: the part of each ornament that reaches over them must be clear.
# Boxes (left, top, right, bottom) in the ornament's own pixels.
CORNER_CLEAR = {
    "ui_dialog_corner_nw": (16, 7, 32, 32), "ui_dialog_corner_ne": (0, 7, 16, 32),
    "ui_dialog_corner_sw": (16, 0, 32, 28), "ui_dialog_corner_se": (0, 0, 16, 28),
}
CORNER_ALPHA_MOST = 32

# The hint arrows: every direction is the upward picture turned, pixel for
# pixel (the speech bubbles turn the upward picture for their side arrows,
# the dialogs draw the other pictures): one art in one colour. The turn in
# quarter turns clockwise and the word for its direction.
HINT_ARROW = "arrow_up"
HINT_ARROW_TURNS = [("arrow_right", 1, "right"), ("arrow_down", 2, "down"), ("arrow_left", 3, "left")]

# Labels the game writes in a fixed colour straight onto a large picture:
# the picture has a plain ground of its own under the label's place, light
# or dark enough for the text (at least CONTRAST_LEAST at every pixel) and
# even (no channel of a pixel more than LABEL_GROUND_SPREAD from the
# ground's middle colour), so that no map detail runs through the text.
# (picture, text id, centre x, top y, line height, text colour, what): the
# label is word-wrapped into a box of its entry's "width" attribute
# (default 100) centred on x, one line high (design pixels).
LABEL_GROUND_SPREAD = 12
LABEL_GROUNDS = [
    ("map_world_background", 708, 157, 638, 23, 0x021A1A, "the world map's statistics label"),
]

# Families of pictures shown side by side or naming different things: no two
# pictures of a family may be alike, or the buttons of a panel cannot be told
# apart.
DISTINCT = [
    ["replay_icon_play", "replay_icon_pause", "replay_icon_close", "replay_icon_next", "replay_icon_prev",
     "replay_icon_rewind", "replay_icon_file", "replay_icon_slowmo"],
    ["pw_button_bombball", "pw_button_boost", "pw_button_forcefield", "pw_button_growpaddle",
     "pw_button_growball", "pw_button_laserball", "pw_button_multiball", "pw_button_stickypaddle",
     "pw_button_targetsight", "pw_button_timewarp", "pw_button_tractorbeam", "pw_button_shuffle",
     "pw_button_doover", "pw_button_bonusball"],
    ["paddle_icon_grow", "paddle_icon_rewind", "paddle_icon_sticky", "paddle_icon_thrust",
     "paddle_icon_tractorbeam", "paddle_icon_timewarp", "paddle_icon_timewarp_middle", "paddle_icon_boost"],
    ["mm_lock", "checkmark", "mouse", "paddledemo", "view", "microphone", "speaker", "finger",
     "levelup_checkmark", "levelup_replay", "levelup_trophy", "levelup_continue", "levelup_perfect"],
]


# The string table: entries numbered by their place in the file.
STRINGS = "properties/strings.xml"
STRING_COUNT = 1297
STRING_TEXTS = {0: "ok", 1: "cancel", 2: "yes", 3: "no"}
STRING_LOCAL = [16, 17, 18, 19, 20, 21, 404]
HELP_PAGES = (1091, 1154)
CREDITS_FIRST = 1156
GALLERY = (1228, 1254)
STAGES = (739, 751)
MISSIONS = (752, 1025)
TROPHY_COUNT = 121
TROPHY_FIRSTS = [587, 603, 619, 635, 459, 555, 571, 523, 539, 667, 651, 699]
TROPHY_SHAPES = ["beerglass", "bigtower", "bowl", "goblet", "medal", "smalltower", "wineglass"]
FLAIR_NAMES = ["bowl", "drum", "drumhandle1", "drumhandle2", "drumhandle3", "drumhandle4", "drumhandle5",
               "drumhandle6", "handle1", "handle2", "handle3", "handle4", "handle5", "handle6", "lid", "star",
               "wheat", "wheatv", "base1", "base2", "base3", "base1b", "base2b", "base3b",
               "mid1", "mid2", "mid3", "mid4"]
MEDAL_NAMES = ["medal", "bigstar", "bigstar+", "eagle", "eaglew", "eagle+", "eaglew+", "medstar1", "medstar1+",
               "medstar2", "medstar2+", "wheat", "eaglewheat", "tinystars1", "tinystars2", "tinystars3",
               "tinystars4"]

# The tutorial's speech bubbles (its hints; its dialogs are the other
# entries of 1057-1085), laid out by their entries' attributes: numbers the
# game reads, places on the 1024 x 768 screen, anchors -1 to 1, icon kinds
# 0 to 7 and the arrow directions.
LESSON_BUBBLES = list(range(1058, 1071)) + [1072, 1073, 1077, 1078] + list(range(1081, 1085))
BUBBLE_NUMBERS = ["x", "y", "width", "xanchor", "yanchor", "justify", "icon", "iconx", "icony", "arrow1", "arrow2"]
BUBBLE_RANGES = {"x": (0, 1024), "y": (0, 768), "width": (0, 1024), "xanchor": (-1, 1), "yanchor": (-1, 1),
                 "justify": (-1, 1), "icon": (0, 7)}
ARROW_DIRECTIONS = ["", "up", "down", "left", "right"]

STORY = "properties/story.xml"
STORY_COUNT = 14
STORY_MUSIC = ["menu", "game", "boss", "winning"]
STORY_CHILDREN = ["Text", "Bubble", "Overlay"]

# params.xml switches that the shipped game has on: the duel button offers
# the network duel.
SHIPPED_ON_FLAGS = {"NetDuel"}
PARAMS = "properties/params.xml"

PARTICLES = "images/particle/Particles.xml"

# The thumbnails that ship with the art, below images/ of both trees, at the
# thumbnail tool's sizes. A mission's picture holds one row for each level,
# the last level's on top: the replay browser cuts rows 600/800 of the
# picture's width high, the map a level count's share of its height, so the
# height must be the rows of exactly that size. Each level has a picture
# over its mission's scenery and one over the relax scenery. The replays of
# the twenty challenge rounds (three levels each) read a picture of each.
LEVELS = "levels/levels.xml"
THUMBNAIL_WIDTH = 350
THUMBNAIL_ROW = THUMBNAIL_WIDTH * 600 // 800
MISSION_LEVEL_SIZE = (THUMBNAIL_WIDTH, THUMBNAIL_WIDTH * 768 // 1024)
RELAX_SIZE = (256, 192)
CHALLENGE_ROUNDS = 20
CHALLENGE_LEVELS = 3
EMITTERS = ["Explosion", "FlashGordon", "FlashGordonLite"]


def safe_file_name(name):
    """The characters of a name that the game keeps in a file name."""
    return re.sub(r"[^A-Za-z0-9_.-]", "", name)


def level_file_name(path):
    """A level's file name without folder and extension."""
    name = path.replace("\\", "/").rsplit("/", 1)[-1]
    return name.rsplit(".", 1)[0] if "." in name else name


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
        self.strings = None  # the string table's entries, read once
        self.strings_read = False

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
        if short in GRID_EXACTLY and (cols, rows) != GRID_EXACTLY[short]:
            self.fail(where, name, "a grid of %d columns x %d rows, the game cuts %d x %d" %
                      ((cols, rows) + GRID_EXACTLY[short]))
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

    def image_paths(self, entries):
        return {dataset_names.data_name(name): attrs.get("path", "")
                for _, kind, name, attrs, _ in entries if kind == "image"}

    def check_loading_bar(self, entries):
        paths = self.image_paths(entries)
        rel_bar = "images/%s.png" % paths.get("loading_loadingbar", "loading_loadingbar")
        bar = self.image_size(rel_bar)
        fill = self.image_size("images/%s.png" % paths.get("loading_loadingbar_fill", "loading_loadingbar_fill"))
        if bar is None or fill is None:
            return  # named as missing by the picture check
        if LOADING_FILL[1] + fill[1] > bar[1]:
            self.fail(rel_bar, "IMAGE_LOADING_LOADINGBAR",
                      "%d high: the fill, drawn %d pixels below its top and %d high, ends below the frame" %
                      (bar[1], LOADING_FILL[1], fill[1]))

    def pixels(self, rel):
        from PIL import Image  # Debian's python3-pil
        try:
            with Image.open(os.path.join(self.root, rel)) as im:
                return im.convert("RGBA").tobytes()
        except OSError:
            return None

    @staticmethod
    def luminance(rgb):
        def channel(v):
            v /= 255.0
            return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
        r, g, b = rgb
        return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)

    @classmethod
    def contrast(cls, a, b):
        la, lb = sorted((cls.luminance(a), cls.luminance(b)), reverse=True)
        return (la + 0.05) / (lb + 0.05)

    def middle_colours(self, rel):
        """The mean colour of the picture's middle half, laid over black and
        over white (what may show through it)."""
        from PIL import Image  # Debian's python3-pil
        try:
            with Image.open(os.path.join(self.root, rel)) as im:
                im = im.convert("RGBA")
                w, h = im.size
                box = im.crop((w // 4, h // 4, max(w // 4 + 1, 3 * w // 4), max(h // 4 + 1, 3 * h // 4)))
                pixels = list(box.getdata())
        except OSError:
            return []
        grounds = []
        for ground in (0, 255):
            mean = [0.0, 0.0, 0.0]
            for r, g, b, a in pixels:
                for i, v in enumerate((r, g, b)):
                    mean[i] += (v * a + ground * (255 - a)) / 255.0
            grounds.append(tuple(v / len(pixels) for v in mean))
        return grounds

    def check_contrast(self, entries):
        paths = self.image_paths(entries)
        for short, colour, what in CONTRAST:
            if short not in paths:
                continue
            rel = "images/%s.png" % paths[short]
            text = ((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF)
            for ground in self.middle_colours(rel):
                ratio = self.contrast(text, ground)
                if ratio < CONTRAST_LEAST:
                    self.fail(rel, "IMAGE_" + short.upper(), "%s (0x%06X) has a contrast of %.1f : 1 on it, "
                              "at least %.0f : 1 needed" % (what, colour, ratio, CONTRAST_LEAST))
                    break

    def check_corners(self, entries):
        from PIL import Image  # Debian's python3-pil
        paths = self.image_paths(entries)
        for short, box in CORNER_CLEAR.items():
            if short not in paths:
                continue
            rel = "images/%s.png" % paths[short]
            try:
                with Image.open(os.path.join(self.root, rel)) as im:
                    alpha = im.convert("RGBA").crop(box).getchannel("A")
                    most = alpha.getextrema()[1]
            except OSError:
                continue
            if most > CORNER_ALPHA_MOST:
                self.fail(rel, "IMAGE_" + short.upper(), "the ornament covers the dialog's title or buttons "
                          "(alpha %d in the part that reaches over them)" % most)

    def picture(self, rel):
        """The picture as RGBA, or None."""
        from PIL import Image  # Debian's python3-pil
        try:
            with Image.open(os.path.join(self.root, rel)) as im:
                return im.convert("RGBA")
        except OSError:
            return None

    def check_hint_arrows(self, entries):
        from PIL import Image  # Debian's python3-pil
        paths = self.image_paths(entries)
        if HINT_ARROW not in paths:
            return
        turn_ops = {1: Image.Transpose.ROTATE_270, 2: Image.Transpose.ROTATE_180, 3: Image.Transpose.ROTATE_90}
        for prefix in ("", LOW_RES):
            up = self.picture("%simages/%s.png" % (prefix, paths[HINT_ARROW]))
            if up is None:
                continue  # named as missing by the picture check
            up_colours = {c for c in up.getdata() if c[3]}
            for short, turns, direction in HINT_ARROW_TURNS:
                rel = "%simages/%s.png" % (prefix, paths.get(short, short))
                arrow = self.picture(rel)
                if arrow is None:
                    continue
                others = {c for c in arrow.getdata() if c[3]} - up_colours
                if others:
                    self.fail(rel, "IMAGE_" + short.upper(), "drawn in %d colour(s) that %s does not have (such as "
                              "#%02X%02X%02X): every direction of the hint arrow is one art in one colour" %
                              ((len(others), HINT_ARROW) + min(others)[:3]))
                elif arrow.tobytes() != up.transpose(turn_ops[turns]).tobytes() or arrow.size != up.size:
                    self.fail(rel, "IMAGE_" + short.upper(), "not %s turned to point %s: every direction of the "
                              "hint arrow is one art" % (HINT_ARROW, direction))

    def string_attribute(self, number, name, default):
        """An attribute of a string-table entry (the default when the entry
        or the attribute is missing)."""
        entries = self.string_entries() or []
        return entries[number].get(name, default) if number < len(entries) else default

    def check_label_grounds(self, entries):
        paths = self.image_paths(entries)
        for short, text_id, centre, top, line, colour, what in LABEL_GROUNDS:
            if short not in paths:
                continue
            width = self.string_attribute(text_id, "width", "100")
            if not re.fullmatch(r"\d+", width):
                self.fail(STRINGS, text_id, "\"width\" %r is not a number" % width)
                continue
            width = int(width)
            text = ((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF)
            for prefix in ("", LOW_RES):
                rel = "%simages/%s.png" % (prefix, paths[short])
                im = self.picture(rel)
                if im is None:
                    continue
                k = im.size[0] / 1024.0
                box = (round((centre - width // 2) * k), round(top * k), round((centre - width // 2 + width) * k),
                       round((top + line) * k))
                fault = self.label_ground_fault(im.crop(box), text)
                if fault:
                    self.fail(rel, "IMAGE_" + short.upper(), "%s (text %d, %d x %d at (%d, %d)) has no ground of its "
                              "own: %s" % (what, text_id, width, line, centre - width // 2, top, fault))

    @classmethod
    def label_ground_fault(cls, ground, text):
        """What keeps a cropped picture from being a plain ground for text
        of the colour, or None."""
        # A translucent pixel lets whatever lies beneath show: over black.
        colours = [tuple(v * a / 255.0 for v in (r, g, b)) for r, g, b, a in ground.getdata()]
        if not colours:
            return None
        middle = [sorted(c[i] for c in colours)[len(colours) // 2] for i in range(3)]
        spread = max(max(abs(c[i] - middle[i]) for i in range(3)) for c in colours)
        if spread > LABEL_GROUND_SPREAD:
            return "the picture beneath changes by up to %d per channel under the text" % spread
        worst = min(cls.contrast(text, c) for c in set(colours))
        if worst < CONTRAST_LEAST:
            return "the text (0x%02X%02X%02X) has a contrast of %.1f : 1 on it, at least %.0f : 1 needed" % (
                text + (worst, CONTRAST_LEAST))
        return None

    def check_distinct(self, entries):
        paths = self.image_paths(entries)
        for family in DISTINCT:
            seen = {}
            for short in family:
                if short not in paths:
                    continue
                rel = "images/%s.png" % paths[short]
                data = self.pixels(rel)
                if data is None:
                    continue
                if data in seen:
                    self.fail(rel, "IMAGE_" + short.upper(), "the same picture as %s" % seen[data])
                else:
                    seen[data] = short

    def check_font(self, name, attrs):
        if attrs.get("path", "").startswith("!sys:"):
            # A face of the host system: the framework finds and renders it.
            if int(attrs.get("size", "0") or 0) < 1:
                self.fail(self.manifest_rel, name, "a system font needs a point size")
            return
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

    def picture_info(self, rel):
        """(format, (width, height)) of a picture, or None."""
        from PIL import Image  # Debian's python3-pil
        try:
            with Image.open(os.path.join(self.root, rel)) as im:
                return im.format, im.size
        except OSError:
            return None

    def wanted_thumbnails(self):
        """(file below images/, size, entry) of every thumbnail the level
        list's missions and levels and the challenge rounds need."""
        elements = self.read_xml(LEVELS)
        if elements is None:
            return []
        wanted = {}
        for adventure in (el for el in elements if el.tag == "Adventure"):
            for mission in (el for el in adventure if el.tag == "Mission"):
                mid = safe_file_name(mission.get("id", ""))
                names = [safe_file_name(level_file_name(el.get("path")))
                         for el in mission if el.tag == "Level" and el.get("path")]
                if not names:
                    continue
                where = "mission %s" % mission.get("id", "")
                wanted["thumbnails/mission/%s.jpg" % mid] = ((THUMBNAIL_WIDTH, THUMBNAIL_ROW * len(names)), where)
                for name in names:
                    wanted["thumbnails/mission/%s_%s.jpg" % (mid, name)] = (MISSION_LEVEL_SIZE, where)
                    wanted["thumbnails/relax/%s.jpg" % name] = (RELAX_SIZE, "level %s" % name)
        for n in range(1, CHALLENGE_ROUNDS + 1):
            wanted["thumbnails/mission/challenge%02d.jpg" % n] = (
                (THUMBNAIL_WIDTH, THUMBNAIL_ROW * CHALLENGE_LEVELS), "challenge %d" % n)
        return [(rel, size, where) for rel, (size, where) in wanted.items()]

    def check_thumbnails(self):
        for rel, size, where in self.wanted_thumbnails():
            for prefix in ("", LOW_RES):
                path = "%simages/%s" % (prefix, rel)
                info = self.picture_info(path)
                if info is None:
                    self.fail(path, where, "thumbnail missing or unreadable")
                elif info[0] != "JPEG":
                    self.fail(path, where, "a %s picture, the game reads a .jpg file as JPEG" % info[0])
                elif info[1] != size:
                    self.fail(path, where, "%d x %d, the game reads %d x %d" % (info[1] + size))

    # -- the files read at start-up -----------------------------------------

    def read_xml(self, rel):
        """The top-level elements of a file that may hold several (the game's
        reader takes a sequence of elements), or None with a fault."""
        try:
            with open(os.path.join(self.root, rel), encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            self.fail(rel, "-", "cannot be read (%s)" % e.strerror)
            return None
        text = re.sub(r"^\s*<\?xml[^>]*\?>", "", text).replace("&cr;", "&#10;")
        try:
            return list(ET.fromstring("<file>" + text + "</file>"))
        except ET.ParseError as e:
            self.fail(rel, "-", "not well-formed (%s)" % e)
            return None

    def string_entries(self):
        """The string table's entries in file order (None when it cannot be
        read, which is reported once)."""
        if not self.strings_read:
            self.strings_read = True
            elements = self.read_xml(STRINGS)
            self.strings = None if elements is None else [e for el in elements for e in el.iter("String")]
        return self.strings

    def check_strings(self):
        entries = self.string_entries()
        if entries is None:
            return
        if len(entries) != STRING_COUNT:
            missing = len(entries) if len(entries) < STRING_COUNT else STRING_COUNT
            self.fail(STRINGS, missing, "%d entries, the game reads %d (0-%d)" %
                      (len(entries), STRING_COUNT, STRING_COUNT - 1))
        text = [(e.text or "").strip() for e in entries]

        def entry(number, what):
            if number >= len(entries):
                self.fail(STRINGS, number, "missing (%s)" % what)
                return None
            return entries[number]

        for number, want in STRING_TEXTS.items():
            if entry(number, want) is not None and text[number].lower() != want:
                self.fail(STRINGS, number, "reads %r, expected %r" % (text[number], want))
        if entry(6, "digit group separator") is not None and not (entries[6].text or "").startswith(","):
            self.fail(STRINGS, 6, "the digit group separator must begin with ','")
        for number in STRING_LOCAL:
            if entry(number, "local text") is not None and entries[number].get("local") != "1":
                self.fail(STRINGS, number, 'needs local="1"')
        for first, last, what in (STAGES + ("stage name",), MISSIONS + ("mission title",),
                                  GALLERY + ("gallery text",)):
            for number in range(first, last + 1):
                if entry(number, what) is not None and not text[number]:
                    self.fail(STRINGS, number, "empty %s" % what)
        self.check_help_pages(entries)
        credits_end = next((n for n in range(CREDITS_FIRST, GALLERY[0]) if n < len(entries) and not text[n]), None)
        if credits_end is None and len(entries) > CREDITS_FIRST:
            self.fail(STRINGS, CREDITS_FIRST, "the credits from here have no empty entry ending them")
        self.check_trophies(entries)
        self.check_lesson_bubbles(entries)

    def check_lesson_bubbles(self, entries):
        for number in LESSON_BUBBLES:
            if number >= len(entries):
                continue
            el = entries[number]
            if not (el.text or "").strip():
                self.fail(STRINGS, number, "a lesson bubble without words")
            for name in BUBBLE_NUMBERS:
                value = el.get(name)
                if value is None:
                    continue
                if not re.fullmatch(r"-?\d+", value):
                    self.fail(STRINGS, number, "\"%s\" %r is not a number" % (name, value))
                    continue
                low, high = BUBBLE_RANGES.get(name, (None, None))
                if low is not None and not low <= int(value) <= high:
                    self.fail(STRINGS, number, "\"%s\" %s lies outside %d to %d" % (name, value, low, high))
            if el.get("arrowdir", "") not in ARROW_DIRECTIONS:
                self.fail(STRINGS, number, "\"arrowdir\" %r, expected up, down, left or right" % el.get("arrowdir"))

    def check_help_pages(self, entries):
        first, last = HELP_PAGES
        pages = entries[first:last + 1]
        if not pages:
            return
        if not (pages[0].get("id") or "").startswith("Page"):
            self.fail(STRINGS, first, "the help pages begin with a \"Page...\" id")
        for kind in ("replay", "keyboard"):
            found = [first + i for i, e in enumerate(pages) if (e.get("type") or "").lower() == kind]
            if len(found) != 1:
                self.fail(STRINGS, first, '%d help pages of type="%s", expected one' % (len(found), kind))

    def check_trophies(self, entries):
        trophies = [n for n, e in enumerate(entries) if e.get("trophy") is not None]
        if len(trophies) != TROPHY_COUNT:
            self.fail(STRINGS, "trophies", "%d entries with \"trophy\", the game defines %d" %
                      (len(trophies), TROPHY_COUNT))
        for number in TROPHY_FIRSTS:
            if number < len(entries) and entries[number].get("trophy") is None:
                self.fail(STRINGS, number, "the first trophy of a kind needs \"trophy\"")
        for number in trophies:
            el = entries[number]
            shape = el.get("trophy", "")
            if not (shape[:1].isdigit() or shape.lower() in TROPHY_SHAPES):
                self.fail(STRINGS, number, "unknown \"trophy\" %r" % shape)
            if not re.fullmatch(r"-?\d+", el.get("count", "0")):
                self.fail(STRINGS, number, "\"count\" %r is not a number" % el.get("count"))
            if el.get("color", "1") not in ("1", "2", "3"):
                self.fail(STRINGS, number, "\"color\" %r, expected 1, 2 or 3" % el.get("color"))
            for attr, names in (("flair", FLAIR_NAMES), ("medal", MEDAL_NAMES)):
                for name in re.split(r"[,\s]+", el.get(attr, "")):
                    if name and name.lower() not in names:
                        self.fail(STRINGS, number, "unknown %s %r" % (attr, name))

    def check_story(self, kinds):
        elements = self.read_xml(STORY)
        if elements is None:
            return
        stories = [el for el in elements if el.tag == "Story"]
        for el in elements:
            if el.tag != "Story":
                self.fail(STORY, el.tag, "expected a Story")
        if len(stories) != STORY_COUNT:
            self.fail(STORY, "story %d" % min(len(stories), STORY_COUNT - 1),
                      "%d stories, the game tells %d (0-%d)" % (len(stories), STORY_COUNT, STORY_COUNT - 1))
        for number, story in enumerate(stories):
            where = "story %d" % number
            panels = list(story)
            if not panels:
                self.fail(STORY, where, "no panels")
            for p, panel in enumerate(panels):
                here = "%s panel %d" % (where, p)
                if panel.tag != "Panel":
                    self.fail(STORY, here, "expected a Panel, not %s" % panel.tag)
                    continue
                if p == 0 and not panel.get("image"):
                    self.fail(STORY, here, "the first panel needs a picture")
                music = panel.get("music")
                if music and music.lower() not in STORY_MUSIC:
                    self.fail(STORY, here, "unknown music %r" % music)
                pictures = [panel.get("image")]
                for child in panel:
                    if child.tag not in STORY_CHILDREN:
                        self.fail(STORY, here, "unexpected %s" % child.tag)
                    elif child.tag == "Overlay":
                        if not child.get("image") and child.get("color") is None:
                            self.fail(STORY, here, "an overlay needs a picture or a colour")
                        pictures.append(child.get("image"))
                if "image" in kinds:
                    for name in filter(None, pictures):
                        for prefix in ("", LOW_RES):
                            rel = "%simages/story/%s.png" % (prefix, name)
                            if not os.path.isfile(os.path.join(self.root, rel)):
                                self.fail(rel, here, "story picture missing")

    def check_params(self):
        elements = self.read_xml(PARAMS)
        if elements is None:
            return
        for props in elements:
            for el in props:
                key = el.get("id", el.tag)
                if el.tag == "Boolean":
                    # Developer flags are off in the shipped game; the feature
                    # switches it ships with are on.
                    wanted = "true" if key in SHIPPED_ON_FLAGS else "false"
                    if (el.text or "").strip().lower() != wanted:
                        self.fail(PARAMS, key, "flags are off in the shipped game" if wanted == "false"
                                  else "the shipped game offers this feature")
                if key.startswith("PartnerImage") and (el.text or "").strip():
                    self.fail(PARAMS, key, "the game shows no partner logos")

    def particle_elements(self, rel, depth=0):
        """The file's definitions with its included files followed."""
        elements = self.read_xml(rel)
        if elements is None:
            return []
        found = []
        for el in elements:
            if el.tag == "IncludeFile" and depth < 4:
                target = os.path.normpath(os.path.join(os.path.dirname(rel), el.get("path", "")))
                if target.startswith(".."):
                    self.fail(rel, "IncludeFile", "%r lies outside the data folder" % el.get("path"))
                    continue
                found.extend(self.particle_elements(target, depth + 1))
            else:
                found.append(el)
        return found

    def check_particles(self):
        for prefix in ("", LOW_RES):
            rel = prefix + PARTICLES
            elements = self.particle_elements(rel)
            particles = {el.get("id") for el in elements if el.tag == "ParticleDesc"}
            emitters = {el.get("id"): el for el in elements if el.tag == "EmitterDesc"}
            for name in EMITTERS:
                if name not in emitters:
                    self.fail(rel, name, "emitter missing")
            for name, el in emitters.items():
                for key, value in el.attrib.items():
                    if re.fullmatch(r"p\d+", key) and value not in particles:
                        self.fail(rel, name, "%s names the undefined particle %r" % (key, value))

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
            self.check_loading_bar(entries)
            self.check_distinct(entries)
            self.check_contrast(entries)
            self.check_corners(entries)
            self.check_hint_arrows(entries)
            self.check_label_grounds(entries)
            self.check_thumbnails()
        self.check_strings()
        self.check_story(kinds)
        self.check_params()
        self.check_particles()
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
