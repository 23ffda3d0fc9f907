"""Cases of tools/check_manifest.py, each on a small data set made in a
fresh temporary folder."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_manifest  # noqa: E402

FILES = ["images/orb.png", "images/sheet.jpg", "sounds/click.ogg", "fonts/body.txt", "fonts/old.png"]


class CheckManifestTest(unittest.TestCase):
    def run_checker(self, manifest, params=()):
        with tempfile.TemporaryDirectory(prefix="check_manifest_") as root:
            for name in FILES:
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                open(os.path.join(root, name), "wb").close()
            path = os.path.join(root, "properties", "resources.xml")
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as f:
                f.write(manifest)
            out = io.StringIO()
            args = [path] + [a for p in params for a in ("--param", p)]
            with contextlib.redirect_stdout(out):
                status = check_manifest.main(args)
            return status, out.getvalue().replace(root, "<root>")

    def test_complete_manifest_passes(self):
        status, out = self.run_checker(
            '<ResourceManifest><SetParamSub Art="images"/>'
            '<Resources id="g"><SetDefaults path="$(Art)" idprefix="IMAGE_/"/>'
            '<Image id="ORB" path="orb"/><Image id="SHEET" path="sheet.jpg" rows="2" cols="0x3"/>'
            '<Image id="P" path="!program"/><Image id="E" path="!empty"/>'
            '<SetDefaults path="sounds" idprefix=""/>'
            '<Sound id="CLICK" path="click"/><Sound id="CLICK2" path="!ref:CLICK"/>'
            '<SetDefaults target="mac" path="nowhere"/>'
            '<SetDefaults path="fonts"/><Font id="BODY" path="body.txt"/>'
            '<Font id="OLD" path="body.txt" image="fonts/old.png"/><Font id="COPY" path="!ref:BODY"/>'
            '<Font id="SYS" path="!sys:DejaVu Sans" size="10"/><Image id="CLICK" path="../images/orb.png"/>'
            '</Resources></ResourceManifest>')
        self.assertEqual(status, 0, out)

    def test_problems_are_each_reported(self):
        status, out = self.run_checker(
            '<ResourceManifest><Resources id="g"><SetDefaults path="images"/>'
            '<Image id="A" path="orb.png"/><Image id="A" path="orb.png"/>'
            '<Image id="B" path="missing.png"/><Image id="C" path="orb.png" rows="0"/>'
            '<Image id="D" path="orb.png" cols="two" alphaimage="none.png"/>'
            '<Image id="H" path="orb.png" rows="8192" cols="8193"/>'
            '<Sound id="S" path="!ref:NONE"/><Font id="F" path="!sys:Sans"/>'
            '<Font id="G" path="!ref:A"/><Bogus/></Resources></ResourceManifest>')
        self.assertEqual(status, 1)
        for text in ["Image id 'A' defined twice", "Image 'B': no file 'images/missing.png'",
                     "Image 'C': rows must be at least 1, not 0", "Image 'D': cols is no number: 'two'",
                     "Image 'H': 8192 x 8193 cells are more than an image can hold",
                     "Image 'D' alphaimage: no file 'images/none.png'", "Sound 'S': !ref:NONE names no sound",
                     "Font 'F': a system font needs a size of at least 1", "Font 'G': !ref:A names no font",
                     "Invalid Section 'Bogus'", "check_manifest: 10 problem(s)"]:
            self.assertIn(text, out)

    def test_no_manifest(self):
        status, out = self.run_checker("<Manifest/>")
        self.assertEqual(status, 1)
        self.assertIn("Expecting ResourceManifest tag", out)
        status, out = self.run_checker("<ResourceManifest><Resources")
        self.assertEqual(status, 1)
        self.assertIn("cannot be read", out)


if __name__ == "__main__":
    unittest.main()
