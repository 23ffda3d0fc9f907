"""Tests of tools/check_dataset.py on a data set made here: the real
manifest with plain pictures of the art table's sizes in both folders,
fonts and sounds as empty files, copies of the project's texts, story,
parameters and particle files, and a level list of two missions with their
thumbnails; each test breaks one thing and expects an error naming the
file and the entry."""

import os
import shutil
import sys
import tempfile
import unittest
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import check_dataset  # noqa: E402
import dataset_names  # noqa: E402
import make_manifest  # noqa: E402

MANIFEST = "properties/resources.xml"
LEVELS = "levels/levels.xml"
DATA = os.path.join(HERE, "..", "..", "data")
PROPERTIES = ["properties/strings.xml", "properties/story.xml", "properties/params.xml"]
PARTICLES = "images/particle/Particles.xml"
LOW_PARTICLES = dataset_names.LOW_RES_PREFIX + PARTICLES

# Two missions: the second names a level with a folder and an extension,
# whose pictures go by its bare name.
LEVEL_LIST = """<Par path="s01m02a" par="2"/>
<Adventure>
  <!-- two missions -->
  <Mission id="s01m02" background="background1.xml">
    <Level path="s01m02a"/><Level path="s01m02b"/><Level path="s01m02c"/>
  </Mission>
  <Mission id="boss01" background="background1.xml">
    <Level path="boss01_a"/><Level path="more/boss01_b.bin"/>
  </Mission>
</Adventure>
"""
THUMBNAILS = [("thumbnails/mission/s01m02.jpg", 350, 786), ("thumbnails/mission/boss01.jpg", 350, 524)]
for _mission, _levels in (("s01m02", ["s01m02a", "s01m02b", "s01m02c"]), ("boss01", ["boss01_a", "boss01_b"])):
    for _level in _levels:
        THUMBNAILS.append(("thumbnails/mission/%s_%s.jpg" % (_mission, _level), 350, 262))
        THUMBNAILS.append(("thumbnails/relax/%s.jpg" % _level, 256, 192))
for _n in range(1, 21):
    THUMBNAILS.append(("thumbnails/mission/challenge%02d.jpg" % _n, 350, 786))


def write_picture(path, width, height, colour=None):
    """A plain picture; its colour follows the file name, so that pictures
    of different names differ unless a test makes them alike."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if colour is None:
        h = zlib.crc32(os.path.basename(path).encode())
        # dark, so that the light texts drawn on some of them read
        colour = (h & 0x3F, (h >> 8) & 0x3F, (h >> 16) & 0x3F, 255)
    if path.endswith(".jpg"):
        Image.new("RGB", (width, height), colour[:3]).save(path, "JPEG")
    else:
        Image.new("RGBA", (width, height), colour).save(path)


class CheckDatasetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shared = tempfile.mkdtemp(prefix="CheckDatasetTest_")
        art = make_manifest.load_art_table()
        for entry in art.values():
            for prefix, scale in (("", 1.0), (dataset_names.LOW_RES_PREFIX, 800.0 / 1024.0)):
                cw = 1 if entry.width <= 1 else max(1, round(entry.width * scale))
                ch = 1 if entry.height <= 1 else max(1, round(entry.height * scale))
                # The dialog's corner ornaments are clear where they reach
                # over a dialog's text.
                clear = (0, 0, 0, 0) if entry.name.startswith("ui_dialog_corner_") else None
                write_picture(os.path.join(cls.shared, prefix + "images", entry.name + ".png"),
                              cw * entry.cols, ch * entry.rows, clear)
        for prefix in ("", dataset_names.LOW_RES_PREFIX):
            cls.write_hint_arrows(os.path.join(cls.shared, prefix + "images"), art["arrow_up"].width,
                                  1.0 if not prefix else 800.0 / 1024.0)
            # The world map: a pale ground where its label stands.
            write_picture(os.path.join(cls.shared, prefix + "images", "map_world_background.png"),
                          round(1024 * (1.0 if not prefix else 800.0 / 1024.0)),
                          round(768 * (1.0 if not prefix else 800.0 / 1024.0)), (190, 232, 236, 255))
        for rid in dataset_names.load_ids():
            if rid.kind != "image":
                cls.touch(os.path.join(cls.shared, rid.file))
        for rel in dataset_names.MUSIC:
            cls.touch(os.path.join(cls.shared, rel))
        for rel in (PARTICLES, LOW_PARTICLES):
            os.makedirs(os.path.dirname(os.path.join(cls.shared, rel)), exist_ok=True)
            shutil.copy(os.path.join(DATA, rel), os.path.join(cls.shared, rel))
        cls.manifest_text = make_manifest.build_manifest()
        cls.write_text(os.path.join(cls.shared, LEVELS), LEVEL_LIST, make_folder=True)
        for rel, width, height in THUMBNAILS:
            for prefix in ("", dataset_names.LOW_RES_PREFIX):
                write_picture(os.path.join(cls.shared, prefix + "images", rel), width, height)

    @staticmethod
    def hint_arrow(size, colour=(255, 206, 60, 255)):
        """An upward arrow in a dark rim, not symmetric under any turn."""
        from PIL import ImageDraw
        up = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        draw = ImageDraw.Draw(up)
        draw.polygon([(size // 2, 1), (size - 2, size // 2), (1, size // 2)], fill=colour, outline=(44, 30, 10, 255))
        draw.rectangle([size // 3, size // 2, size // 2, size - 2], fill=colour)
        return up

    @classmethod
    def write_hint_arrows(cls, folder, size, scale, up=None):
        """The four hint arrows, turns of one upward picture."""
        up = up or cls.hint_arrow(round(size * scale))
        turns = {"arrow_up": None, "arrow_right": Image.Transpose.ROTATE_270,
                 "arrow_down": Image.Transpose.ROTATE_180, "arrow_left": Image.Transpose.ROTATE_90}
        for name, op in turns.items():
            (up if op is None else up.transpose(op)).save(os.path.join(folder, name + ".png"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.shared)

    @staticmethod
    def touch(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "wb").close()

    def setUp(self):
        # A data folder of its own: its manifest, the shared files linked in.
        self.root = tempfile.mkdtemp(prefix="CheckDatasetTest_%s_" % self._testMethodName)
        for name in ("images", "res_800", "fonts", "sounds", "music", "levels"):
            os.symlink(os.path.join(self.shared, name), os.path.join(self.root, name))
        self.write_manifest(self.manifest_text)
        for rel in PROPERTIES:
            shutil.copy(os.path.join(DATA, rel), os.path.join(self.root, rel))

    def tearDown(self):
        shutil.rmtree(self.root)

    def write_manifest(self, text):
        os.makedirs(os.path.join(self.root, "properties"), exist_ok=True)
        with open(os.path.join(self.root, MANIFEST), "w", encoding="utf-8") as f:
            f.write(text)

    def replace_in_manifest(self, old, new):
        self.assertIn(old, self.manifest_text)
        self.write_manifest(self.manifest_text.replace(old, new, 1))

    def replace_in_file(self, rel, old, new, shared=False):
        """Edits a copied data file; shared ones are put back after."""
        path = os.path.join(self.shared if shared else self.root, rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text)
        if shared:
            self.addCleanup(self.write_text, path, text)
        self.write_text(path, text.replace(old, new, 1))

    @staticmethod
    def write_text(path, text, make_folder=False):
        if make_folder:
            os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def replace_picture(self, rel, width, height, colour=None):
        """Swaps a shared picture for the test and puts it back after."""
        path = os.path.join(self.shared, rel)
        saved = path + ".saved"
        os.rename(path, saved)
        self.addCleanup(os.replace, saved, path)
        if width:
            write_picture(path, width, height, colour)

    def assertFault(self, errors, where, entry, words):
        for line in errors:
            if line.startswith("%s: %s: " % (where, entry)) and words in line:
                return
        self.fail("no fault '%s: %s: ...%s...' in %r" % (where, entry, words, errors))

    def test_the_intact_data_set_passes(self):
        self.assertEqual(check_dataset.check(self.root), [])

    def test_manifest_faults_name_the_entry(self):
        cases = [
            ('    <Image id="FAME_INFOBORDER" path="fame_infoborder"/>\n', "", "IMAGE_FAME_INFOBORDER", "missing"),
            ('<Image id="PC_BLOCK_LAVA" path="pc_block_lava" rows="17"/>',
             '<Image id="PC_BLOCK_LAVA" path="pc_block_lava" rows="17"/><Image id="NOT_AN_ID" path="x"/>',
             "IMAGE_NOT_AN_ID", "not a resource id"),
            ('<Image id="BALL" path="ball"/>', '<Image id="BALL" path="Ball"/>', "IMAGE_BALL", "lower case"),
            ('<Sound id="POP" path="pop"/>', '<Font id="POP" path="pop"/>', "SOUND_POP", "listed as a font"),
            ('<Font id="TINY_SYS" path="!sys:tahoma" size="8"/>', '<Font id="TINY_SYS" path="!sys:tahoma"/>',
             "FONT_TINY_SYS", "point size"),
            ('<SetDefaults path="$(images)" idprefix="IMAGE_"/>', '<SetDefaults path="images" idprefix="IMAGE_"/>',
             "IMAGE_LOADING_MORVI_MORVI", "path folder"),
        ]
        for old, new, entry, words in cases:
            with self.subTest(entry=entry):
                self.replace_in_manifest(old, new)
                self.assertFault(check_dataset.check(self.root), MANIFEST, entry, words)

    def test_an_entry_in_the_wrong_group_is_named(self):
        line = '    <Image id="STORY_BACKGROUND" path="story_background"/>\n'
        text = self.manifest_text.replace(line, "", 1)
        text = text.replace('    <Image id="FAME_BACKGROUND"', line + '    <Image id="FAME_BACKGROUND"', 1)
        self.write_manifest(text)
        self.assertFault(check_dataset.check(self.root), MANIFEST, "IMAGE_STORY_BACKGROUND", "in group Fame")

    def test_short_grids_are_named(self):
        cases = [
            ('path="pc_block_lava" rows="17"', 'path="pc_block_lava" rows="16"', "IMAGE_PC_BLOCK_LAVA", "row per frame"),
            ('path="block_steel" rows="6"', 'path="block_steel" rows="3"', "IMAGE_BLOCK_STEEL", "row per frame"),
            ('path="pc_forcefield_beam" rows="5"', 'path="pc_forcefield_beam" rows="4"', "IMAGE_PC_FORCEFIELD_BEAM",
             "at least 5"),
            ('path="pc_boss_turn" cols="9"', 'path="pc_boss_turn" cols="8"', "IMAGE_PC_BOSS_TURN", "reads 9"),
            ('path="mouse" cols="3"', 'path="mouse"', "IMAGE_MOUSE", "at least 3"),
            ('path="pc_zombie_idle" rows="8"', 'path="pc_zombie_idle" rows="7"', "IMAGE_PC_ZOMBIE_IDLE",
             "two facings"),
            # The check box splits its picture by height: states side by side
            # would show two half boxes.
            ('path="ui_checkbox" rows="2"', 'path="ui_checkbox" cols="2"', "IMAGE_UI_CHECKBOX", "cuts 1 x 2"),
            ('path="pw_button_laserball" cols="8"', 'path="pw_button_laserball"', "IMAGE_PW_BUTTON_LASERBALL",
             "reads 8"),
        ]
        for old, new, entry, words in cases:
            with self.subTest(entry=entry):
                self.replace_in_manifest(old, new)
                self.assertFault(check_dataset.check(self.root, kinds=["image"]), MANIFEST, entry, words)

    def test_picture_faults_name_the_file(self):
        low = dataset_names.LOW_RES_PREFIX
        cases = [
            (low + "images/pc_forcefield_emitter.png", 0, 0, "IMAGE_PC_FORCEFIELD_EMITTER", "missing"),
            ("images/pc_block_lava.png", 90, 20 * 17 - 1, "IMAGE_PC_BLOCK_LAVA", "does not split"),
            ("images/paddle.png", 120, 24, "IMAGE_PADDLE", "at least 150"),
            ("images/relax_bg.png", 400, 192, "IMAGE_RELAX_BG", "at most 341"),
            ("images/ball.png", 1, 1, "IMAGE_BALL", "placeholder"),
            ("images/ui_scrollbar_thumb.png", 20, 30, "IMAGE_UI_SCROLLBAR_THUMB", "at least 35"),
            # The thumbnails of the level list, named by mission or level.
            (low + "images/thumbnails/mission/s01m02.jpg", 0, 0, "mission s01m02", "missing"),
            # A row short: the replays' rows and the map's shares disagree.
            ("images/thumbnails/mission/s01m02.jpg", 350, 524, "mission s01m02", "reads 350 x 786"),
            ("images/thumbnails/mission/boss01_boss01_b.jpg", 256, 192, "mission boss01", "reads 350 x 262"),
            ("images/thumbnails/relax/boss01_b.jpg", 0, 0, "level boss01_b", "missing"),
            ("images/thumbnails/mission/challenge20.jpg", 0, 0, "challenge 20", "missing"),
        ]
        for rel, width, height, entry, words in cases:
            with self.subTest(file=rel):
                self.replace_picture(rel, width, height)
                errors = check_dataset.check(self.root, kinds=["image"])
                self.doCleanups()
                self.assertFault(errors, rel, entry, words)

    def test_a_loading_bar_too_low_for_its_fill_is_named(self):
        # The fill is drawn 17 pixels below the frame's top: a 24-pixel frame
        # with a 16-pixel fill leaves the fill hanging below it.
        self.replace_picture("images/loading_loadingbar.png", 308, 24)
        self.replace_picture("images/loading_loadingbar_fill.png", 32, 16)
        self.assertFault(check_dataset.check(self.root, kinds=["image"]), "images/loading_loadingbar.png",
                         "IMAGE_LOADING_LOADINGBAR", "ends below the frame")

    def test_light_text_on_a_light_picture_is_named(self):
        # White bubble text on a white bubble, pale blue on pale blue.
        cases = [("story_speechbubble", (250, 250, 240, 255), "the story's bubble text"),
                 ("fame_trophyborder", (150, 200, 235, 255), "unearned trophy")]
        for name, colour, words in cases:
            with self.subTest(picture=name):
                self.replace_picture("images/%s.png" % name, 96, 96, colour)
                errors = check_dataset.check(self.root, kinds=["image"])
                self.doCleanups()
                self.assertFault(errors, "images/%s.png" % name, "IMAGE_" + name.upper(), words)

    def test_a_solid_corner_ornament_is_named(self):
        # A filled 32 x 32 square at the dialog's corner covers the title.
        self.replace_picture("images/ui_dialog_corner_nw.png", 32, 32, (200, 160, 60, 255))
        self.assertFault(check_dataset.check(self.root, kinds=["image"]), "images/ui_dialog_corner_nw.png",
                         "IMAGE_UI_DIALOG_CORNER_NW", "covers the dialog's title")

    def test_a_hint_arrow_not_drawn_from_the_upward_art_is_named(self):
        # The down arrow in another colour (the lavender and green pair), the
        # left arrow mirrored instead of turned, the right one of another
        # shape in the same colours; in both art folders.
        up = self.hint_arrow(32)
        other_colour = self.hint_arrow(32, (190, 160, 230, 255)).transpose(Image.Transpose.ROTATE_180)
        mirrored = up.transpose(Image.Transpose.ROTATE_90).transpose(Image.Transpose.FLIP_TOP_BOTTOM)
        cases = [("arrow_down", other_colour, "one art in one colour"),
                 ("arrow_left", mirrored, "not arrow_up turned to point left"),
                 ("arrow_right", up.transpose(Image.Transpose.ROTATE_90), "not arrow_up turned to point right"),
                 ("arrow_right", up.resize((24, 24)).transpose(Image.Transpose.ROTATE_270), "one art")]
        for prefix in ("", dataset_names.LOW_RES_PREFIX):
            for name, picture, words in cases:
                with self.subTest(picture=prefix + name, words=words):
                    rel = "%simages/%s.png" % (prefix, name)
                    self.replace_picture(rel, 0, 0)
                    picture.save(os.path.join(self.shared, rel))
                    self.addCleanup(os.remove, os.path.join(self.shared, rel))
                    errors = check_dataset.check(self.root, kinds=["image"])
                    self.doCleanups()
                    self.assertFault(errors, rel, "IMAGE_" + name.upper(), words)

    def test_a_label_without_its_own_ground_is_named(self):
        # The world map's label (text 708, 240 wide centred on x 157 from
        # y 638, one line of 23): the map's detail running under it, a ground
        # too dark for the dark text, a plate that ends short of the label's
        # width; in both art folders.
        def picture(size, plate=None, line=None):
            im = Image.new("RGBA", size, (190, 232, 236, 255))
            k = size[0] / 1024.0
            if plate:
                im.paste(plate[1], tuple(round(v * k) for v in plate[0]))
            if line:
                im.paste((70, 56, 36, 255), tuple(round(v * k) for v in line))
            return im

        cases = [
            ({"line": (20, 650, 300, 652)}, "changes by up to"),
            ({"plate": ((0, 600, 400, 700), (40, 84, 40, 255))}, "contrast of"),
            ({"plate": ((0, 600, 260, 700), (190, 232, 236, 255)), "line": (260, 600, 400, 700)}, "changes by"),
        ]
        for prefix, size in (("", (1024, 768)), (dataset_names.LOW_RES_PREFIX, (800, 600))):
            rel = prefix + "images/map_world_background.png"
            for change, words in cases:
                with self.subTest(picture=rel, words=words):
                    self.replace_picture(rel, 0, 0)
                    picture(size, **change).save(os.path.join(self.shared, rel))
                    self.addCleanup(os.remove, os.path.join(self.shared, rel))
                    errors = check_dataset.check(self.root, kinds=["image"])
                    self.doCleanups()
                    self.assertFault(errors, rel, "IMAGE_MAP_WORLD_BACKGROUND", "text 708")
                    self.assertFault(errors, rel, "IMAGE_MAP_WORLD_BACKGROUND", words)

    def test_a_label_ground_follows_the_label_width(self):
        # A ground 240 wide holds the label; a label widened to 300 runs off it.
        rel = "images/map_world_background.png"
        self.replace_picture(rel, 0, 0)
        im = Image.new("RGBA", (1024, 768), (40, 84, 40, 255))
        im.paste((190, 232, 236, 255), (37, 638, 277, 661))
        im.save(os.path.join(self.shared, rel))
        self.addCleanup(os.remove, os.path.join(self.shared, rel))
        self.assertEqual([e for e in check_dataset.check(self.root, kinds=["image"]) if e.startswith(rel)], [])
        self.replace_in_file("properties/strings.xml", '<String id="708" width="240">',
                             '<String id="708" width="300">')
        self.assertFault(check_dataset.check(self.root, kinds=["image"]), rel, "IMAGE_MAP_WORLD_BACKGROUND",
                         "300 x 23 at (7, 638)")

    def test_alike_pictures_of_one_panel_are_named(self):
        for name in ("replay_icon_play", "replay_icon_pause"):
            self.replace_picture("images/%s.png" % name, 32, 32, (200, 200, 200, 255))
        self.assertFault(check_dataset.check(self.root, kinds=["image"]), "images/replay_icon_pause.png",
                         "IMAGE_REPLAY_ICON_PAUSE", "the same picture as replay_icon_play")

    def test_placeholders_are_allowed_for_touch_art_and_thumbnail_sizes(self):
        self.replace_picture("images/touch_wheel_top.png", 1, 1)
        self.replace_picture(dataset_names.LOW_RES_PREFIX + "images/thumbnail_big_paddle.png", 1, 1)
        self.assertEqual(check_dataset.check(self.root, kinds=["image"]), [])

    def test_missing_fonts_sounds_and_music_are_named(self):
        for rel, entry in (("fonts/score.txt", "FONT_SCORE"), ("sounds/pop.ogg", "SOUND_POP"),
                           ("music/boss.ogg", "music")):
            with self.subTest(file=rel):
                self.replace_picture(rel, 0, 0)
                errors = check_dataset.check(self.root)
                self.doCleanups()
                self.assertFault(errors, rel, entry, "missing")

    def test_a_low_resolution_picture_without_its_twin_is_named(self):
        path = os.path.join(self.shared, dataset_names.LOW_RES_PREFIX, "images", "stray.png")
        write_picture(path, 4, 4)
        self.addCleanup(os.remove, path)
        self.assertFault(check_dataset.check(self.root, kinds=["image"]), "res_800/images/stray.png", "stray.png",
                         "no picture")

    def test_a_thumbnail_that_is_not_a_jpeg_is_named(self):
        rel = "images/thumbnails/relax/s01m02a.jpg"
        self.replace_picture(rel, 0, 0)
        Image.new("RGB", (256, 192)).save(os.path.join(self.shared, rel), "PNG")
        self.addCleanup(os.remove, os.path.join(self.shared, rel))
        self.assertFault(check_dataset.check(self.root, kinds=["image"]), rel, "level s01m02a", "PNG picture")

    def test_start_up_file_faults_name_the_file_and_entry(self):
        strings, story, params = PROPERTIES
        cases = [
            (strings, '  <String id="AudioSetup">Audio Set-up</String>\n', "", strings, "1296", "1296 entries"),
            (strings, 'trophy="BeerGlass">Orb Popper', 'trophy="Cup">Orb Popper', strings, "587", "'Cup'"),
            (strings, 'flair="Handle1" trophy="BeerGlass">Orb Popper', 'flair="Handle9" trophy="BeerGlass">Orb Popper',
             strings, "587", "unknown flair 'Handle9'"),
            (strings, 'color="1" count="500"', 'color="4" count="500"', strings, "587", "1, 2 or 3"),
            (strings, '<String id="DigitGroup">,</String>', '<String id="DigitGroup">.</String>', strings, "6", "','"),
            (strings, '<String id="16" local="1">', '<String id="16">', strings, "16", 'local="1"'),
            (strings, 'type="replay"', "", strings, "1091", 'type="replay"'),
            # The tutorial's bubbles: a place that is not a number, a bubble
            # off the screen, an unknown anchor and arrow.
            (strings, 'x="512" xanchor="0" y="640" yanchor="0">Pop!', 'x="512" xanchor="0" y="64O" yanchor="0">Pop!',
             strings, "1063", '"y" \'64O\' is not a number'),
            (strings, 'x="512" xanchor="0" y="640" yanchor="0">Pop!', 'x="512" xanchor="0" y="840" yanchor="0">Pop!',
             strings, "1063", "outside 0 to 768"),
            (strings, 'x="300" xanchor="0" y="120" yanchor="0">Bounce',
             'x="300" xanchor="2" y="120" yanchor="0">Bounce', strings, "1077", '"xanchor" 2'),
            (strings, 'x="300" xanchor="0" y="120" yanchor="0">Bounce',
             'arrowdir="north" x="300" xanchor="0" y="120" yanchor="0">Bounce', strings, "1077", "'north'"),
            (story, 'music="game"', 'music="disco"', story, "story 0 panel 3", "unknown music"),
            (story, "<Story>", "<Story><Chapter/>", story, "story 0 panel 0", "expected a Panel"),
            (params, '<Boolean id="Cheat">false</Boolean>', '<Boolean id="Cheat">true</Boolean>', params, "Cheat",
             "flags are off"),
            (params, "</Properties>", '<String id="PartnerImage1">logo.png</String></Properties>', params,
             "PartnerImage1", "no partner"),
        ]
        for rel, old, new, where, entry, words in cases:
            with self.subTest(file=rel, entry=entry):
                self.replace_in_file(rel, old, new)
                errors = check_dataset.check(self.root, kinds=[])
                shutil.copy(os.path.join(DATA, rel), os.path.join(self.root, rel))
                self.assertFault(errors, where, entry, words)

    def test_particle_faults_are_named_in_both_trees(self):
        cases = [
            ('<EmitterDesc id="FlashGordonLite"', '<EmitterDesc id="FlashGordonSmall"', PARTICLES, "FlashGordonLite",
             "emitter missing"),
            ('p1="BlastSpark" p2="BlastGlow"', 'p1="BlastSpark" p2="Smoke"', PARTICLES, "Explosion", "'Smoke'"),
        ]
        for old, new, where, entry, words in cases:
            with self.subTest(entry=entry):
                self.replace_in_file(PARTICLES, old, new, shared=True)
                errors = check_dataset.check(self.root, kinds=[])
                self.doCleanups()
                self.assertFault(errors, where, entry, words)
                self.assertFault(errors, LOW_PARTICLES, entry, words)

    def test_a_missing_story_picture_is_named(self):
        rel = dataset_names.LOW_RES_PREFIX + "images/story/chapter05_boss.png"
        self.replace_picture(rel, 0, 0)
        self.assertFault(check_dataset.check(self.root, kinds=["image"]), rel, "story 5 panel 1",
                         "story picture missing")


if __name__ == "__main__":
    unittest.main()
