"""The committed story and parameters are what tools/storygen.py writes, and
the story keeps to the format the story reader accepts."""

import os
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
STORY = os.path.join(TOOLS, "..", "data", "properties", "story.xml")

MUSIC = {"menu", "game", "boss", "winning"}
CHILDREN = {"Text", "Bubble", "Overlay", "SetDefaults"}


def stories():
    with open(STORY, encoding="utf-8") as f:
        # The file is a sequence of Story elements: wrap it for the reader.
        return ET.fromstring("<root>" + f.read() + "</root>").findall("*")


class StoryGen(unittest.TestCase):
    def test_files_are_up_to_date(self):
        result = subprocess.run([sys.executable, os.path.join(TOOLS, "storygen.py"), "--check"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_fourteen_stories_of_panels_in_the_reader_s_format(self):
        found = stories()
        self.assertEqual([s.tag for s in found], ["Story"] * 14)
        self.assertGreaterEqual(len(found[0]), 5, "the opening ends in four orb-attack panels")
        for number, story in enumerate(found):
            self.assertTrue(len(story) > 0, number)
            self.assertTrue(story[0].get("image"), "story %d starts without a picture" % number)
            for panel in story:
                self.assertEqual(panel.tag, "Panel")
                music = panel.get("music")
                if music is not None:
                    self.assertIn(music.lower(), MUSIC)
                self.assertIn(panel.get("type", "Text").lower(), {"text", "bubble"})
                image = panel.get("image")
                if image:
                    self.assertEqual(image, image.lower(), "data names are lower case")
                for child in panel:
                    self.assertIn(child.tag, CHILDREN)
                    if child.tag in ("Text", "Bubble"):
                        self.assertTrue((child.text or "").strip(), "%s without text" % child.tag)
                    if child.tag == "Overlay":
                        self.assertTrue(child.get("image") or child.get("color"))
                        self.assertFalse((child.text or "").strip())

    def test_every_kind_of_element_is_used(self):
        tags = {el.tag for story in stories() for el in story.iter()}
        self.assertTrue({"Text", "Bubble", "Overlay"} <= tags)
        panels = [p for story in stories() for p in story]
        self.assertTrue(any(p.get("copyover") for p in panels))
        self.assertEqual({p.get("music") for p in panels if p.get("music")}, MUSIC)


if __name__ == "__main__":
    unittest.main()
