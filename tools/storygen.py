#!/usr/bin/env python3
"""Writes the game's story, data/properties/story.xml, and its parameters,
data/properties/params.xml.

The story has fourteen chapters: chapter 0 opens the game (its last four
panels lead into the orb attack), chapters 1 to 12 are shown as the player
reaches each new stage, chapter 13 ends the game before the credits. Panel
pictures are files in "images/story/" named by the "image" attributes.

    python3 tools/storygen.py            # rewrites both files
    python3 tools/storygen.py --check    # fails when they are not what it writes
    python3 tools/storygen.py --images   # prints the pictures the story names
"""

import os
import sys
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
PROPERTIES = os.path.join(HERE, "..", "data", "properties")

STAGES = ["Amber Coast", "Briar Woods", "Cinder Hills", "Dusk Marsh", "Ember Plains", "Frost Reach",
          "Gleam Valley", "Hollow Peaks", "Iron Steppe", "Juniper Isles", "Kestrel Cliffs", "Lumen Sea",
          "The Heart of Glimmerfall"]
BOSSES = ["Old Bolt", "Captain Gloom", "Lady Cinder", "Murk", "Big Brass", "Dim", "Shade", "Old Bolt",
          "Big Brass", "Lady Cinder", "Captain Gloom", "The Keeper"]


def el(name, attrs=None, text=None, children=None):
    return (name, attrs or {}, text, children or [])


def panel(image=None, text=None, kind=None, music=None, restart=False, copyover=None, children=None, **attrs):
    a = {k: str(v) for k, v in attrs.items()}
    if image:
        a["image"] = image
    if music:
        a["music"] = music
        if restart:
            a["musicrestart"] = "1"
    if copyover is not None:
        a["copyover"] = str(copyover)
    if kind:
        a["type"] = kind
    return el("Panel", a, text, children)


def line(text, **attrs):
    return el("Text", {k: str(v) for k, v in attrs.items()}, text)


def bubble(text, **attrs):
    return el("Bubble", {k: str(v) for k, v in attrs.items()}, text)


def overlay(**attrs):
    return el("Overlay", {k: str(v) for k, v in attrs.items()})


def intro():
    return [
        panel("intro_1", "Far away, where the sky meets the sea, lies the land of Glimmerfall.", music="menu",
              restart=True),
        panel("intro_2", "Its towns are lit by orbs: small glowing creatures who bounce and sing all day."),
        panel(children=[overlay(image="intro_2_lights", x=420, y=60),
                      bubble("Good morning, %s1! Another bright day!", x=430, y=40, width=300, arrow="bl",
                             arrowx=470, arrowy=260, sub="PlayerName")]),
        panel("intro_3", "But one night a grey gloom crept in from the edge of the map.", music="game",
              restart=True, children=[overlay(color="0x60000020")]),
        panel(children=[line("Orb after orb lost its glow and turned grey.", y=0),
                        line("Only you, with your paddle, can bounce the light back into them.", y=28)]),
        panel("intro_4", copyover=-2, kind="Bubble", text="They're coming! Get your paddle ready!",
              x=60, y=30, width=320, arrow="rul", arrowx=520, arrowy=200),
        panel("intro_5", "Here they come!", music="boss", restart=True),
        panel(children=[bubble("Aim with the mouse and click to shoot!", x=384, y=300, width=360, xanchor=1,
                               yanchor=1, arrow="fp")]),
    ]


def chapter(number):
    stage = STAGES[number - 1]
    boss = BOSSES[(number - 1) % len(BOSSES)]
    nxt = STAGES[number] if number < len(STAGES) else ""
    panels = [
        # The screen heads each story with its own number ("Chapter 2" over the
        # first stage's story, the opening being chapter 1): the panel names
        # the stage as the map does.
        panel("chapter%02d_1" % number, "Stage %d: %s" % (number, stage), music="menu",
              children=[line("%%s1, the orbs of the %s are safe again." % stage, y=30, sub="PlayerName")]),
        panel("chapter%02d_2" % number, children=[
            overlay(image="chapter%02d_boss" % number, x=500, y=120),
            bubble("You may have won this time... but %s will be back!" % boss, x=80, y=40, width=340,
                   arrow="rd", arrowx=520, arrowy=180)]),
    ]
    if nxt:
        panels.append(panel(copyover=-1, text="The road now leads to %s." % nxt, indent=40,
                            music="game" if number % 4 == 0 else None))
    return panels


def ending():
    return [
        panel("ending_1", "The gloom is gone. Every town of Glimmerfall shines again.", music="winning",
              restart=True),
        panel("ending_2", kind="Bubble", text="Thank you, %s1! Come and bounce with us any time!", sub="PlayerName",
              x=200, y=40, width=420, arrow="bl", arrowx=360, arrowy=300),
        panel("ending_3", children=[line("And so the orbs sang again,", y=0, justify=0),
                                    line("from the Amber Coast to the Heart of Glimmerfall.", y=28, justify=0),
                                    line("Saved on %s1.", y=70, sub="Date", emptyreturn=12)]),
    ]


def write_element(out, node, depth):
    name, attrs, text, children = node
    pad = "  " * depth
    attr_text = "".join(" %s=%s" % (k, quoteattr(v)) for k, v in attrs.items())
    if text is None and not children:
        out.append("%s<%s%s/>" % (pad, name, attr_text))
        return
    if not children:
        out.append("%s<%s%s>%s</%s>" % (pad, name, attr_text, escape(text), name))
        return
    out.append("%s<%s%s>" % (pad, name, attr_text))
    if text is not None:
        out.append("%s  %s" % (pad, escape(text)))
    for child in children:
        write_element(out, child, depth + 1)
    out.append("%s</%s>" % (pad, name))


def story_xml():
    stories = [intro()] + [chapter(n) for n in range(1, 13)] + [ending()]
    out = ["<!-- The story of Glimmerfall, made by tools/storygen.py: edit that and run it",
           "     again. Chapter n is shown when the player reaches stage n; chapter 0 opens",
           "     the game and chapter 13 closes it. Pictures are in images/story/. -->"]
    for number, panels in enumerate(stories):
        out.append("<!-- chapter %d -->" % number)
        out.append("<Story>")
        for p in panels:
            write_element(out, p, 1)
        out.append("</Story>")
    return "\n".join(out) + "\n"


def params_xml():
    return """<?xml version="1.0" encoding="UTF-8"?>
<!-- The game's start-up parameters, made by tools/storygen.py. The duel
     button offers a duel on this machine or over the network ("NetDuel");
     the developer flags are off in the shipped game: a developer turns on
     "Cheat" and "DebugOn" in a copy of the data folder. No partner logos are
     shown before loading. -->
<Properties>
  <Boolean id="FullScreen">false</Boolean>
  <Boolean id="NetDuel">true</Boolean>
  <Boolean id="Cheat">false</Boolean>
  <Boolean id="DebugOn">false</Boolean>
  <Integer id="FSDelay">150</Integer>
</Properties>
"""


def story_images():
    """Every picture the story names (panels and overlays), in order, each once."""
    stories = [intro()] + [chapter(n) for n in range(1, 13)] + [ending()]
    names = []

    def walk(node):
        image = node[1].get("image")
        if image and image not in names:
            names.append(image)
        for child in node[3]:
            walk(child)

    for panels in stories:
        for p in panels:
            walk(p)
    return names


def main():
    if "--images" in sys.argv[1:]:
        for name in story_images():
            print("images/story/%s.png" % name)
        return
    files = {"story.xml": story_xml(), "params.xml": params_xml()}
    check = "--check" in sys.argv[1:]
    for name, text in files.items():
        path = os.path.join(PROPERTIES, name)
        if check:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    sys.exit("storygen: %s is not what tools/storygen.py writes" % path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main()
