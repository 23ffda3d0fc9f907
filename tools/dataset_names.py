"""The data set's file names, shared by the tools that write the data set
(artgen, fontgen, soundgen) and by the checker.

The game names its images, sounds and fonts by resource ids
(game/common/ResourceIdList.inc, in manifest order and grouped as the
manifest groups them). Each id's data file is named after the id: the kind
prefix ("IMAGE_", "SOUND_", "FONT_") is dropped and the rest is lower-cased.

    IMAGE_BALL          -> images/ball.png         (manifest: "$(images)", "ball")
    FONT_ACME_TINY      -> fonts/acme_tiny.txt     (manifest: "$(fonts)", "acme_tiny.txt")
                           fonts/acme_tiny_main.png, ... (fontgen's glyph layers)
    SOUND_BONUSBALL     -> sounds/bonusball.ogg    (manifest: "sounds", "bonusball")

Images exist twice: at design size below "images/" and at 800 x 600 below
"res_800/images/", under the same names. Fonts and sounds exist once.

Run as a program it prints one line per id: id, name, kind, group and the
file below the data folder, e.g. `python3 tools/dataset_names.py | grep FONT_`.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ID_LIST = os.path.join(HERE, "..", "game", "common", "ResourceIdList.inc")

# The resource groups in manifest order: (name, first id, last id); a group
# may have more than one range.
GROUPS = [
    ("LoadingScreen", 0, 4),
    ("Init", 5, 11),
    ("LoadingThread", 12, 417),
    ("PowerupWidget", 418, 429),
    ("StoryScreen", 430, 433),
    ("MapScreen", 434, 519),
    ("Fame", 520, 535),
    ("Trophy", 536, 606),
    ("Touch", 607, 630),
    # The power-up pictures added after the first set keep every earlier id.
    ("PowerupWidget", 631, 632),
]
ID_COUNT = 633

KIND_PREFIX = {"image": "IMAGE_", "sound": "SOUND_", "font": "FONT_"}

# The four music tracks the game registers by file name.
MUSIC = [
    "music/interface.ogg",
    "music/game.ogg",
    "music/boss.ogg",
    "music/winning_b.ogg",
]

# The folder of the 800 x 600 art set, put in front of "images/".
LOW_RES_PREFIX = "res_800/"


class ResourceId:
    def __init__(self, number, name, kind, group):
        self.number = number
        self.name = name
        self.kind = kind
        self.group = group

    @property
    def data_name(self):
        return data_name(self.name)

    @property
    def file(self):
        """The file below the data folder (design-size art for images)."""
        if self.kind == "image":
            return image_file(self.name)
        if self.kind == "font":
            return font_file(self.name)
        return sound_file(self.name)


def data_name(name):
    """IMAGE_BALL -> ball: the id without its kind prefix, lower case."""
    for prefix in KIND_PREFIX.values():
        if name.startswith(prefix):
            return name[len(prefix):].lower()
    raise ValueError("not a resource id name: %r" % name)


def image_file(name, prefix=""):
    return "%simages/%s.png" % (prefix, data_name(name))


def font_file(name):
    """The descriptor; fontgen writes <name>_<layer>.png beside it."""
    return "fonts/%s.txt" % data_name(name)


def sound_file(name):
    return "sounds/%s.ogg" % data_name(name)


def group_of(number):
    for group, first, last in GROUPS:
        if first <= number <= last:
            return group
    raise ValueError("id %d is outside every group" % number)


_LINE = re.compile(r"^GLIMMER_RESOURCE_(IMAGE|SOUND|FONT)\((\w+)\)\s*$")


def load_ids(path=ID_LIST):
    """Every resource id in id order, read from the game's id list."""
    ids = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = _LINE.match(line.strip())
            if not m:
                continue
            kind = m.group(1).lower()
            ids.append(ResourceId(len(ids), m.group(2), kind, None))
    if len(ids) != ID_COUNT:
        raise ValueError("%s: %d ids, expected %d" % (path, len(ids), ID_COUNT))
    for rid in ids:
        rid.group = group_of(rid.number)
        if not rid.name.startswith(KIND_PREFIX[rid.kind]):
            raise ValueError("%s: %s is not named as a %s" % (path, rid.name, rid.kind))
    return ids


def ids_of_kind(kind, path=ID_LIST):
    return [rid for rid in load_ids(path) if rid.kind == kind]


if __name__ == "__main__":
    for rid in load_ids():
        sys.stdout.write("%d %s %s %s %s\n" % (rid.number, rid.name, rid.kind, rid.group, rid.file))
