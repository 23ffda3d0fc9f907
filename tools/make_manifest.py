"""Writes the game's resource manifest: every resource id in id order, in
its group, with the file names of tools/dataset_names.py and the picture
grids and attributes of tools/artgen/art.txt.

    python3 tools/make_manifest.py <output.xml>
    python3 tools/make_manifest.py --check <manifest.xml>   # exit 1 when it differs

Images go through the "images" substitution (the game sets it to "images";
the image loader itself puts "res_800/" in front for the 800 x 600 art),
fonts through "fonts".
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dataset_names  # noqa: E402

ART_TABLE = os.path.join(HERE, "artgen", "art.txt")

HEADER = """<!-- The game's resources, one entry per resource id, grouped as the game
     loads them. Written by tools/make_manifest.py from tools/dataset_names.py
     and tools/artgen/art.txt: edit those and run it again. Pictures come
     from tools/artgen (both art sizes), fonts from tools/fontgen, sounds
     from tools/soundgen. -->
"""

DEFAULTS = {
    "image": '<SetDefaults path="$(images)" idprefix="IMAGE_"/>',
    "font": '<SetDefaults path="$(fonts)" idprefix="FONT_"/>',
    "sound": '<SetDefaults path="sounds" idprefix="SOUND_"/>',
}


class ArtEntry:
    def __init__(self, name, width, height, cols, rows, style, attrs):
        self.name = name
        self.width = width
        self.height = height
        self.cols = cols
        self.rows = rows
        self.style = style
        self.attrs = attrs


def load_art_table(path=ART_TABLE):
    """name -> ArtEntry; one line per picture: name, cell width and height
    at design size, columns, rows, drawing style, manifest attributes."""
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) < 6:
                raise ValueError("%s:%d: too few fields" % (path, number))
            attrs = []
            for item in parts[6:]:
                key, _, value = item.partition("=")
                attrs.append((key, value))
            entry = ArtEntry(parts[0], int(parts[1]), int(parts[2]), int(parts[3]), int(parts[4]), parts[5], attrs)
            if entry.name in table:
                raise ValueError("%s:%d: %s listed twice" % (path, number, entry.name))
            table[entry.name] = entry
    return table


# Fonts that stand for a face of the host system (name and point size),
# rendered by the framework at the size they have on the screen; every
# other font is a descriptor tools/fontgen writes.
SYSTEM_FONTS = {"FONT_TINY_SYS": ("tahoma", 8)}


def entry_line(rid, art):
    short = rid.name[len(dataset_names.KIND_PREFIX[rid.kind]):]
    if rid.kind == "font" and rid.name in SYSTEM_FONTS:
        face, size = SYSTEM_FONTS[rid.name]
        return '<Font id="%s" path="!sys:%s" size="%d"/>' % (short, face, size)
    if rid.kind == "font":
        return '<Font id="%s" path="%s.txt"/>' % (short, rid.data_name)
    if rid.kind == "sound":
        return '<Sound id="%s" path="%s"/>' % (short, rid.data_name)
    a = art.get(rid.data_name)
    if a is None:
        raise ValueError("%s: no picture in %s" % (rid.name, ART_TABLE))
    extra = ""
    if a.rows > 1:
        extra += ' rows="%d"' % a.rows
    if a.cols > 1:
        extra += ' cols="%d"' % a.cols
    for key, value in a.attrs:
        extra += ' %s="%s"' % (key, value)
    return '<Image id="%s" path="%s"%s/>' % (short, rid.data_name, extra)


def build_manifest():
    ids = dataset_names.load_ids()
    art = load_art_table()
    out = [HEADER, "<ResourceManifest>\n"]
    for group, first, last in dataset_names.GROUPS:
        out.append('  <Resources id="%s">\n' % group)
        kind = None
        for rid in ids[first:last + 1]:
            if rid.kind != kind:
                kind = rid.kind
                out.append("    %s\n" % DEFAULTS[kind])
            out.append("    %s\n" % entry_line(rid, art))
        out.append("  </Resources>\n")
    out.append("</ResourceManifest>\n")
    return "".join(out)


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as f:
            if f.read() != build_manifest():
                sys.stderr.write("%s: not what tools/make_manifest.py writes; run it again\n" % argv[2])
                return 1
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "w", encoding="utf-8") as f:
        f.write(build_manifest())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
