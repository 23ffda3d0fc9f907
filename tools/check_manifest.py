#!/usr/bin/python3
"""Checks a resource manifest against the files of its data set.

    check_manifest.py <manifest.xml> [--root <data folder>] [--param NAME=VALUE]...

The data folder defaults to the folder above the manifest's own folder
(<data>/properties/resources.xml). The manifest is read as the game reads
it: "SetParamSub" parameters fill "$(name)" in "SetDefaults", whose
"path", "idprefix" and "target" apply to the elements after them.

Reported, one line each, and the exit status is 1 when any was found:
- the file is no manifest (not XML, another root, an unknown element);
- an id missing, or used twice for the same kind (image, sound, font);
- a path, "alphaimage", "alphagrid" or font "image" that names no file
  (an image may omit its extension; a sound may too);
- "!ref:" to an id of the same kind that is not defined;
- "rows" or "cols" below 1 or not a number, or more cells than the largest
  picture has pixels; a system font without size.
"""
import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

IMAGE_EXTENSIONS = (".png", ".jpg", ".jpeg", ".gif", ".tga", ".bmp")
SOUND_EXTENSIONS = (".ogg", ".wav")
FONT_EXTENSIONS = (".txt", ".bin")
KINDS = {"Image": IMAGE_EXTENSIONS, "Sound": SOUND_EXTENSIONS, "Font": FONT_EXTENSIONS}
PLATFORM = "pc"
# The largest picture the game reads: a side, and the pixels in all.
MAX_IMAGE_SIDE = 16384
MAX_IMAGE_PIXELS = 1 << 26


def attr(element, name, default=None):
    """Attribute names compare without regard to case, as in the game."""
    for key, value in element.attrib.items():
        if key.lower() == name.lower():
            return value
    return default


def substitute(text, params):
    def lookup(match):
        for key, value in params.items():
            if key.lower() == match.group(1).lower():
                return value
        return ""
    return re.sub(r"\$\(([^)]*)\)", lookup, text)


def join(folder, path):
    path = path.replace("\\", "/")
    return os.path.normpath(os.path.join(folder, path)) if folder else os.path.normpath(path)


class Checker:
    def __init__(self, manifest, root, params):
        self.manifest = manifest
        self.root = root
        self.params = dict(params)
        self.errors = []
        self.ids = {kind: {} for kind in KINDS}
        self.refs = []
        self.default_path = ""
        self.id_prefix = ""

    def error(self, text):
        self.errors.append(f"{self.manifest}: {text}")

    def exists(self, path, extensions):
        full = os.path.join(self.root, path)
        if os.path.isfile(full):
            return True
        return any(os.path.isfile(full + ext) for ext in extensions)

    def check_file(self, what, path, extensions):
        if not self.exists(path, extensions):
            self.error(f"{what}: no file {path!r} in {self.root}")

    def set_param_sub(self, element):
        force = (attr(element, "_force", "false").lower() in ("true", "on", "yes", "1"))
        for key, value in element.attrib.items():
            if key.lower() == "_force":
                continue
            known = [k for k in self.params if k.lower() == key.lower()]
            if known and not force:
                continue
            for k in known:
                del self.params[k]
            self.params[key] = value

    def set_defaults(self, element):
        values = {key.lower(): substitute(value, self.params) for key, value in element.attrib.items()}
        target = values.get("target", "")
        if target and target.lower() != PLATFORM:
            return
        if "path" in values:
            self.default_path = values["path"].replace("\\", "/").rstrip("/")
        if "idprefix" in values:
            prefix = values["idprefix"]
            self.id_prefix = prefix[:-1] if prefix.endswith(("/", "\\")) else prefix

    def resource(self, element):
        kind = element.tag
        where = f"{kind} {attr(element, 'id', '?')!r}"
        path = attr(element, "path")
        rid = attr(element, "id")
        if path is None or rid is None:
            self.error(f"{where}: needs both 'id' and 'path'")
            return
        rid = self.id_prefix + rid
        if rid in self.ids[kind]:
            self.error(f"{kind} id {rid!r} defined twice")
        self.ids[kind][rid] = path
        if kind == "Image":
            self.check_image(element, rid, path)
        elif kind == "Font":
            self.check_font(element, rid, path)
        elif path.startswith("!ref:"):
            self.refs.append((kind, rid, path[5:]))
        elif not path.startswith("!"):
            self.check_file(f"Sound {rid!r}", join(self.default_path, path), SOUND_EXTENSIONS)

    def check_image(self, element, rid, path):
        cells = {"rows": 1, "cols": 1}
        for name in ("rows", "cols"):
            value = attr(element, name)
            if value is None:
                continue
            try:
                cells[name] = int(value, 0)
                if cells[name] < 1:
                    self.error(f"Image {rid!r}: {name} must be at least 1, not {value}")
            except ValueError:
                self.error(f"Image {rid!r}: {name} is no number: {value!r}")
        # At one pixel per cell the grid must still be a picture the game reads.
        if (cells["rows"] > MAX_IMAGE_SIDE or cells["cols"] > MAX_IMAGE_SIDE
                or cells["rows"] * cells["cols"] > MAX_IMAGE_PIXELS):
            self.error(f"Image {rid!r}: {cells['rows']} x {cells['cols']} cells are more than an image can hold")
        if not path.startswith("!"):
            self.check_file(f"Image {rid!r}", join(self.default_path, path), IMAGE_EXTENSIONS)
        for name in ("alphaimage", "alphagrid"):
            value = attr(element, name)
            if value:
                self.check_file(f"Image {rid!r} {name}", join(self.default_path, value), IMAGE_EXTENSIONS)

    def check_font(self, element, rid, path):
        if path.startswith("!sys:"):
            try:
                if int(attr(element, "size", "0"), 0) < 1:
                    self.error(f"Font {rid!r}: a system font needs a size of at least 1")
            except ValueError:
                self.error(f"Font {rid!r}: size is no number")
            return
        if path.startswith("!ref:"):
            self.refs.append(("Font", rid, path[5:]))
            return
        if path.startswith("!"):
            return
        image = attr(element, "image")
        if image:
            # Used as written, not inside the default folder.
            self.check_file(f"Font {rid!r} image", join("", image), IMAGE_EXTENSIONS)
        self.check_file(f"Font {rid!r}", join(self.default_path, path), FONT_EXTENSIONS)

    def group(self, element):
        if not attr(element, "id"):
            self.error("Resources without an id")
        for child in element:
            if child.tag in KINDS:
                self.resource(child)
            elif child.tag == "SetDefaults":
                self.set_defaults(child)
            elif child.tag == "SetParamSub":
                self.set_param_sub(child)
            else:
                self.error(f"Invalid Section {child.tag!r}")

    def run(self):
        try:
            root = ET.parse(self.manifest).getroot()
        except (ET.ParseError, OSError) as e:
            self.error(f"cannot be read: {e}")
            return self.errors
        if root.tag != "ResourceManifest":
            self.error("Expecting ResourceManifest tag")
            return self.errors
        for child in root:
            if child.tag == "Resources":
                self.group(child)
            elif child.tag == "SetDefaults":
                self.set_defaults(child)
            elif child.tag == "SetParamSub":
                self.set_param_sub(child)
            else:
                self.error(f"Invalid Section {child.tag!r}")
        for kind, rid, target in self.refs:
            if target not in self.ids[kind]:
                self.error(f"{kind} {rid!r}: !ref:{target} names no {kind.lower()}")
        return self.errors


def main(argv):
    parser = argparse.ArgumentParser(description="Checks a resource manifest against its data set.")
    parser.add_argument("manifest")
    parser.add_argument("--root", help="the data folder (default: the folder above the manifest's)")
    parser.add_argument("--param", action="append", default=[], metavar="NAME=VALUE",
                        help="a parameter the game sets before the manifest is read")
    args = parser.parse_args(argv)
    root = args.root or os.path.dirname(os.path.dirname(os.path.abspath(args.manifest)))
    params = {}
    for item in args.param:
        name, _, value = item.partition("=")
        params[name] = value
    errors = Checker(args.manifest, root, params).run()
    for line in errors:
        print(line)
    if errors:
        print(f"check_manifest: {len(errors)} problem(s)")
        return 1
    print(f"check_manifest: {args.manifest} is complete")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
