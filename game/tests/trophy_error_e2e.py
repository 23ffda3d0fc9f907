#!/usr/bin/env python3
"""The real program on a copy of the data set whose string table gives one
trophy an unknown shape ("Cup"): the trophy definitions fail, the "TrophyMgr
error" box shows the definition error, the headless answer cancels, and the
program ends with status 1 writing no player data or settings.

  trophy_error_e2e.py <Glimmerfall executable> <data set folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, data_set = (os.path.abspath(a) for a in sys.argv[1:])
    root = tempfile.mkdtemp(prefix="glimmer-trophies-")
    try:
        data = os.path.join(root, "data")
        home = os.path.join(root, "home")
        shutil.copytree(data_set, data)
        os.makedirs(home)
        strings = os.path.join(data, "properties", "strings.xml")
        with open(strings, encoding="utf-8") as f:
            text = f.read()
        entry = text.index('<String id="Trophy39"')
        shape = text.index('trophy="Goblet"', entry)
        text = text[:shape] + 'trophy="Cup"' + text[shape + len('trophy="Goblet"'):]
        with open(strings, "w", encoding="utf-8") as f:
            f.write(text)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home, GLIMMER_HEADLESS="1", SDL_AUDIODRIVER="dummy")
        env.pop("DISPLAY", None)
        run = subprocess.run([program, "-changedir=" + data], cwd=root, env=env, capture_output=True, text=True,
                             timeout=120)
        printed = run.stdout + run.stderr
        failures = []
        if run.returncode != 1:
            failures.append("status %d, expected 1" % run.returncode)
        want = "TrophyMgr error: TrophyMgr: Trophy39 - Unknown trophy type: Cup"
        if want not in printed:
            failures.append("no %r in the output" % want)
        written = [os.path.join(d, n) for d, _, names in os.walk(home) for n in names]
        if written:
            failures.append("files written: %s" % written)
        if failures:
            print(printed)
            sys.exit("\n".join(failures))
        print("1 passed, 0 failed")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
