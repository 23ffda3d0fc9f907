#!/usr/bin/env python3
"""Writes the adventure map's city layout: the built-in table of city bases
(game/shell/MapCityBases.inc) and the same positions as a coordinates file
(data/properties/mapcoords.xml) that MapCoordParser reads.

Each stage's cities wind across its stage picture in three rows (the last
stage's five in one arc, the first two stages along routes of their own);
a few cities are pinned where the stage art puts its landmarks. A stage's
path runs clear of its other cities and never crosses itself
(MapCoords.EveryStagesPathRunsClearOfItsOtherCities checks it). Positions
are design pixels of the 1024 x 768 screen and lie within x 117..723,
y 142..642. Every city stands on its stage picture, far
enough inside it for its marker and the path arrows beside the first and
last city, and left of the information panel that covers the picture's
right part."""
import os
import sys

STAGE_BASES = [(293, 90), (356, 89), (395, 77), (254, 187), (422, 84), (366, 93), (395, 82),
               (401, 93), (364, 98), (381, 89), (302, 94), (250, 140), (376, 119)]
STAGE_OFFSETS = [(0, 10), (0, 5), (40, 0), (0, 0), (0, 5)] + [(0, 0)] * 8
PINNED = {0: (376, 172), 1: (618, 232), 10: (620, 500), 11: (323, 565),
          132: (236, 242), 136: (380, 569)}
# Stages whose pinned cities a serpentine does not suit (it would run back
# over them, or stand a city on one): their whole route, through the pins.
ROUTES = {
    0: [(376, 172), (618, 232), (500, 320), (350, 300), (200, 240), (160, 390), (300, 430), (180, 560),
        (340, 580), (480, 520), (620, 500)],
    1: [(323, 565), (470, 540), (610, 560), (600, 420), (450, 400), (310, 430), (190, 380), (210, 240),
        (350, 200), (480, 230), (615, 190)],
}
# The stage pictures' size (tools/artgen/art.txt), the information panel's
# left edge (993 - its 300 pixels), and how far inside a city stands: its
# marker's 14 pixels, the 35 to an arrow's centre and the arrow's half.
PICTURE_W, PICTURE_H = 760, 560
PANEL_LEFT = 693
MARGIN = 56


def stage_position(stage):
    (bx, by), (ox, oy) = STAGE_BASES[stage], STAGE_OFFSETS[stage]
    return (bx + ox - 240, by + oy)


def city_box(stage):
    """Where a city of the stage may stand: (left, top, right, bottom)."""
    sx, sy = stage_position(stage)
    return (max(117, sx + MARGIN), max(142, sy + MARGIN),
            min(723, sx + PICTURE_W - MARGIN, PANEL_LEFT - MARGIN), min(642, sy + PICTURE_H - MARGIN))


def city_position(stage, city):
    level = stage * 11 + city
    if stage in ROUTES:
        assert PINNED.get(level, ROUTES[stage][city]) == ROUTES[stage][city], (stage, city)
        return ROUTES[stage][city]
    if level in PINNED:
        return PINNED[level]
    if stage == 12:
        arc = [(236, 242), (330, 320), (470, 300), (520, 450), (380, 569)]
        return arc[city]
    # Serpentine: rows of four, alternating direction, a stage-dependent
    # sway, centred in the room the stage's picture leaves.
    left, top, right, bottom = city_box(stage)
    step_x = min(150, (right - left) // 3)
    step_y = min(160, (bottom - top) // 2)
    x0 = (left + right - 3 * step_x) // 2
    y0 = (top + bottom - 2 * step_y) // 2
    row, col = divmod(city, 4)
    if row % 2 == 1:
        col = 3 - col
    sway = ((stage * 37 + city * 53) % 41) - 20
    x = x0 + col * step_x + sway
    y = y0 + row * step_y + ((stage * 29 + city * 17) % 31) - 15
    return (min(max(x, left), right), min(max(y, top), bottom))


def positions():
    out = []
    for stage in range(13):
        for city in range(11 if stage < 12 else 5):
            x, y = city_position(stage, city)
            left, top, right, bottom = city_box(stage)
            assert left <= x <= right and top <= y <= bottom, (stage, city, x, y)
            out.append((x, y))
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
