#!/usr/bin/env python3
"""Writes the adventure map's city layout: the built-in table of city bases
(game/shell/MapCityBases.inc) and the same positions as a coordinates file
(data/properties/mapcoords.xml) that MapCoordParser reads.

Each stage's cities wind across its stage picture in three rows (the last
stage's five in one arc); a few cities are pinned where the stage art puts
its landmarks. Positions are design pixels of the 1024 x 768 screen and lie
within x 117..723, y 142..642."""
import os
import sys

STAGE_OFFSETS = [(0, 10), (0, 5), (40, 0), (0, 0), (0, 5)] + [(0, 0)] * 8
PINNED = {0: (376, 172), 1: (618, 232), 10: (620, 500), 11: (323, 565),
          132: (236, 242), 136: (380, 569)}


def city_position(stage, city):
    level = stage * 11 + city
    if level in PINNED:
        return PINNED[level]
    if stage == 12:
        arc = [(236, 242), (330, 320), (470, 300), (520, 450), (380, 569)]
        return arc[city]
    # Serpentine: rows of four, alternating direction, a stage-dependent sway.
    row, col = divmod(city, 4)
    if row % 2 == 1:
        col = 3 - col
    sway = ((stage * 37 + city * 53) % 41) - 20
    x = 180 + col * 150 + sway
    y = 190 + row * 160 + ((stage * 29 + city * 17) % 31) - 15
    return (min(max(x, 117), 723), min(max(y, 142), 642))


def positions():
    out = []
    for stage in range(13):
        for city in range(11 if stage < 12 else 5):
            out.append(city_position(stage, city))
    assert len(out) == 137
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    pos = positions()
    inc = ["// Written by tools/mapcoords/make_mapcoords.py: the city bases, one",
           "// {x, y} per mission (stage x 11 + city); a city's position is its base",
           "// plus its stage's offset, 240 to the left."]
    xml = ["<!-- Written by tools/mapcoords/make_mapcoords.py: the adventure map's",
           "     city positions in design pixels, one per mission. -->"]
    for n, (x, y) in enumerate(pos):
        ox, oy = STAGE_OFFSETS[n // 11]
        inc.append("{%d, %d}," % (x - ox + 240, y - oy))
        xml.append('<Level x="%d" y="%d"/>' % (x, y))
    with open(os.path.join(root, "game/shell/MapCityBases.inc"), "w") as f:
        f.write("\n".join(inc) + "\n")
    with open(os.path.join(root, "data/properties/mapcoords.xml"), "w") as f:
        f.write("\n".join(xml) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
