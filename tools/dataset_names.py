"""File names of the generated fonts, sounds and music, shared by the tools
that write them (fontgen, soundgen through CMake) and those that check them
(check_dataset.py). Names are lower case: the code asks for them so.

Each table maps a resource id of game/common/ResourceIdList.inc to its file,
relative to the data folder (fonts under the "fonts" substitution, so a
manifest path is "fonts/" + the name below without the folder).
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ID_LIST = os.path.join(HERE, "..", "game", "common", "ResourceIdList.inc")


def _ids(kind):
    with open(ID_LIST, encoding="utf-8") as f:
        return re.findall(r"^GLIMMER_RESOURCE_%s\((\w+)\)" % kind, f.read(), re.M)


def font_file(font_id):
    """"FONT_ACME_TINY" -> "fonts/acme_tiny.txt" (the descriptor; its
    glyph pictures sit beside it as acme_tiny_<layer>.png)."""
    return "fonts/%s.txt" % font_id[len("FONT_"):].lower()


def sound_file(sound_id):
    """"SOUND_POP" -> "sounds/pop.ogg"."""
    return "sounds/%s.ogg" % sound_id[len("SOUND_"):].lower()


FONT_IDS = _ids("FONT")
SOUND_IDS = _ids("SOUND")
FONTS = {i: font_file(i) for i in FONT_IDS}
SOUNDS = {i: sound_file(i) for i in SOUND_IDS}

# The music interface's four tracks, by track number.
MUSIC = {
    1: "music/interface.ogg",
    2: "music/game.ogg",
    3: "music/boss.ogg",
    4: "music/winning_b.ogg",
}

if __name__ == "__main__":
    for table in (FONTS, SOUNDS, MUSIC):
        for key, name in table.items():
            print(key, name)
