#!/usr/bin/env python3
"""Records a session of the demo check program with "-record", reads the
demo file with the independent reader and holds its command list against
the program's own trace, then plays the file back ("-play", paced and
fast-forwarded) and checks that each playback ends in the same state hash
and the same last frame.

Usage: check_demo.py <DemoCheckApp program> <work folder> [offscreen|x11]

With the offscreen driver (the default) SDL gives no window the mouse
focus, so the program sees no mouse motion; under an X server (x11) the
pointer warps are real motion over the window and the recording must
hold both forms of mouse movement.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_reader  # noqa: E402

# Long command ids the scripted session must show: mouse position, key
# down and up, character, quit, loading done, settings read and write,
# user file read and write, wheel, display, gap filler.
EXPECTED_LONG = {0, 3, 4, 5, 6, 9, 11, 12, 15, 16, 21, 23, 31}


def run(program, work, name, args, driver, fast=False):
    out = os.path.join(work, name)
    os.makedirs(out)
    env = dict(os.environ)
    env.update({
        "XDG_DATA_HOME": os.path.join(work, "home"),
        "SDL_VIDEODRIVER": driver,
        "SDL_AUDIODRIVER": "dummy",
        "GLIMMER_HEADLESS": "1",
        "GLIMMER_DEMO_CHECK_OUT": out,
        "GLIMMER_DEMO_CHECK_FAST": "1" if fast else "0",
    })
    result = subprocess.run([program] + args, env=env, timeout=120)
    if result.returncode != 0:
        sys.exit("%s run exited with status %d" % (name, result.returncode))
    return out


def read_text(path):
    with open(path) as f:
        return f.read()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def check_reader_bit_order():
    """The reader's own footing, from the layout's example: 5 in 3 bits then
    the byte 0xFF are the bytes FD 07; a gap of 40 updates is two empty
    commands (delta 15) and the command with delta 10."""
    reader = demo_reader.BitReader(bytes([0xFD, 0x07]))
    assert (reader.bits(3), reader.bits(8)) == (5, 0xFF), "bit order"
    bits = []
    for delta, ident in ((15, 31), (15, 31), (10, 6)):
        bits += [(delta >> i) & 1 for i in range(4)] + [0] + [(ident >> i) & 1 for i in range(5)]
    stream = bytes(sum(b << i for i, b in enumerate(bits[k:k + 8])) for k in range(0, len(bits), 8))
    commands = [(u, s, i) for u, s, i, _ in demo_reader.read_commands(stream)]
    assert commands == [(15, False, 31), (30, False, 31), (40, False, 6)], commands


def main():
    check_reader_bit_order()
    program, work = sys.argv[1], sys.argv[2]
    driver = sys.argv[3] if len(sys.argv) > 3 else "offscreen"
    if driver == "x11" and not os.environ.get("DISPLAY"):
        print("needs an X display (run under xvfb-run)")
        return 0
    shutil.rmtree(work, ignore_errors=True)
    notes = os.path.join(work, "home", "Glimmer Test Team", "DemoCheck", "democheck", "notes.txt")
    os.makedirs(os.path.dirname(notes))
    with open(notes, "w") as f:
        f.write("before the recording")
    demo = os.path.join(work, "session.dmo")

    recorded = run(program, work, "record", ["-record", "-demofile=" + demo], driver)
    parsed = demo_reader.read_demo(read_bytes(demo))
    listed = ["%d %s %d" % (u, "short" if s else "long", i) for u, s, i, _ in parsed["commands"]]
    traced = read_text(os.path.join(recorded, "trace.txt")).splitlines()
    failures = []
    if listed != traced:
        failures.append("the reader's command list differs from the program's trace:\n reader: %s\n trace:  %s"
                        % (listed, traced))
    kinds = {i for _, s, i, _ in parsed["commands"] if not s}
    if not EXPECTED_LONG <= kinds:
        failures.append("commands missing from the recording: %s" % sorted(EXPECTED_LONG - kinds))
    short_kinds = {i for _, s, i, _ in parsed["commands"] if s}
    wanted_short = {0, 1} if driver == "x11" else {1}
    if not wanted_short <= short_kinds:
        failures.append("short commands missing from the recording: %s" % sorted(wanted_short - short_kinds))
    updates = int(read_text(os.path.join(recorded, "state.txt")).split()[3])
    if parsed["end_update"] != updates or parsed["commands"][-1][0] > updates:
        failures.append("end update %d, program ended at %d" % (parsed["end_update"], updates))
    if parsed["version"] != 2 or parsed["marks"]:
        failures.append("version %d, marks %s" % (parsed["version"], parsed["marks"]))

    # The recording's own shutdown rewrote the user file: playback must take
    # the recorded contents, not the disk's.
    for name, fast in (("play", False), ("fast", True)):
        played = run(program, work, name, ["-play", "-demofile=" + demo], driver, fast)
        for result in ("state.txt", "frame.ppm"):
            if read_bytes(os.path.join(played, result)) != read_bytes(os.path.join(recorded, result)):
                failures.append("%s: %s differs from the recording's" % (name, result))
        replayed = read_text(os.path.join(played, "trace.txt")).splitlines()
        if replayed != traced:
            failures.append("%s: the commands read differ from those written:\n read:    %s\n written: %s"
                            % (name, replayed, traced))

    if failures:
        sys.exit("\n".join(failures))
    print("%d commands recorded over %d updates; playback and fast playback agree" % (len(listed), updates))


if __name__ == "__main__":
    sys.exit(main())
