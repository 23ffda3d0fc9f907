#!/usr/bin/python3
"""Writes the text fixtures whose characters lie above U+FFFF into supplementary/.

Python's own UTF-8 codec encodes them, so the readers are checked against
the encoding rather than against our encoder. Each file starts with the
UTF-8 byte-order mark, which is how the readers know the encoding.

strings.xml  a string table: a grinning face (U+1F600) written out in a
             text and in an attribute, the same character as the references
             "&#x1F600;" and "&#128512;", and a musical G clef (U+1D11E).
font.txt     a font descriptor whose quoted texts and list hold the same
             characters.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "supplementary")

GRIN = "\U0001F600"
CLEF = "\U0001D11E"

STRINGS = (
    "<Group id=\"Faces\">\n"
    f"<String id=\"SMILE\" face=\"{GRIN}\">Smile {GRIN}!</String>\n"
    "<String id=\"REFERENCES\" face=\"&#x1F600;\">Grin &#x1F600; and &#128512;</String>\n"
    f"<String id=\"CLEF\">{CLEF} clef</String>\n"
    "</Group>\n"
)

DESCRIPTOR = (
    "# Texts above U+FFFF in a font descriptor\n"
    f"Define Face '{GRIN}';\n"
    f"Define Faces ('{GRIN}', \"a{CLEF}b\");\n"
    f"Text \"x{GRIN}y\";\n"
)


def write(name, text):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b"\xEF\xBB\xBF" + text.encode("utf-8"))


def main():
    os.makedirs(OUT, exist_ok=True)
    write("strings.xml", STRINGS)
    write("font.txt", DESCRIPTOR)


if __name__ == "__main__":
    main()
