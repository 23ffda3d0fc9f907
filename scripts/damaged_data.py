#!/usr/bin/env python3
"""The game on damaged data files, one start for each.

Every case copies the data set, writes a fresh user data folder (players
Bob and Ann with keyed files, Ann current in the settings, as the player
files end-to-end test writes them), damages one file and starts the program
under X (xvfb-run when there is no display). A start must either end with a
clear message (a headless message box, printed) and status 1, or recover:
the loading finishes and the menu comes up, and a quit then ends it with
status 0. Either way within 30 s, never by a signal, and with every player
file as it was: unchanged, or (the one the case damaged) kept aside as
"<name>.bad" holding the damaged bytes.

  damaged_data.py <Glimmerfall executable> <data set folder> [--quick] [case ...]

--quick runs only the cases that end at start-up, before the loading
thread (a few seconds each even under the sanitizers); ./test.sh runs
those. Naming cases runs just those. Run it on the release build for the
whole table.
"""
import ctypes
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game", "tests"))
import player_files_e2e as players  # noqa: E402

LIMIT_S = 30
COMPANY, PRODUCT = players.COMPANY, players.PRODUCT
# Written to the trace file when the loading is done and the menu is shown.
MENU_MARK = b"Loading done: main menu shown"


# ---- damage --------------------------------------------------------------

def cut(path, keep=0.5):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:int(len(data) * keep)])


def flip_bits(path, seed, count=8):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    rng = random.Random(seed)
    for _ in range(count):
        at = rng.randrange(len(data))
        data[at] ^= 1 << rng.randrange(8)
    with open(path, "wb") as f:
        f.write(bytes(data))


def random_bytes(path, seed, size):
    with open(path, "wb") as f:
        f.write(random.Random(seed).randbytes(size))


def empty(path):
    open(path, "wb").close()


def first_level(data):
    """The file of the adventure's first level, as levels.xml names it."""
    with open(os.path.join(data, "levels", "levels.xml"), encoding="utf-8") as f:
        text = f.read()
    at = text.index("<Level ", text.index("<Adventure>"))
    path = text[text.index('path="', at) + 6:]
    path = path[:path.index('"')]
    return os.path.join(data, "levels", path if "." in path else path + ".bin")


def cut_loading_picture(data):
    """Cuts the loading screen's first picture (in every art size), read
    before the loading thread."""
    with open(os.path.join(data, "properties", "resources.xml"), encoding="utf-8") as f:
        text = f.read()
    at = text.index("<Image ", text.index('id="LoadingScreen"'))
    name = text[text.index('path="', at) + 6:]
    name = name[:name.index('"')]
    found = [os.path.join(d, n) for d, _, names in os.walk(data) for n in names
             if os.path.splitext(n)[0] == name]
    if not found:
        raise AssertionError("no file for the loading picture " + name)
    for path in found:
        cut(path, 0.3)


def developer_keys(data):
    """Turns the developer keys on in the copy of the data set."""
    path = os.path.join(data, "properties", "params.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for name in ("Cheat", "DebugOn"):
        text = text.replace('<Boolean id="%s">false' % name, '<Boolean id="%s">true' % name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def level_file_damaged(data, home):
    damaged = first_level(data)
    # The developer's pass reads every level file of the folder: the others
    # go, so that it reads just this one (start-up reads none of them).
    folder = os.path.dirname(damaged)
    for name in os.listdir(folder):
        if name.endswith(".bin"):
            os.remove(os.path.join(folder, name))
    random_bytes(damaged, 2, 4096)
    developer_keys(data)


def saved_game_damaged(data, home):
    # The developer's demo list names the saved game; the menu's "d" key
    # loads it into a board that watches replays.
    os.makedirs(user(home, "replays"))
    random_bytes(user(home, "replays", "damaged.replay"), 5, 716)
    with open(user(home, "replays", "DemoReplays.xml"), "w") as f:
        f.write('<Replay path="damaged" time="0"/>\n')
    developer_keys(data)


class Keyboard:
    """Real key presses through the X server's test extension, into the
    game's window."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise AssertionError("no X display")

    def point_at_window(self, env):
        """The pointer over the window's middle: without a window manager
        the keys go to the window under it."""
        listing = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
        for line in listing.splitlines():
            found = re.search(r'"Glimmer Fall.*?(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)', line)
            if found:
                w, h, x, y = (int(v) for v in found.groups())
                self.xtst.XTestFakeMotionEvent(self.display, -1, x + w // 2, y + h // 2, 0)
                self.x11.XFlush(self.display)
                return
        raise AssertionError("no game window")

    def type(self, keys):
        """keys: key names held together, as X names them ("shift_L", "1")."""
        codes = [self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(k.encode())) for k in keys]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


# ---- cases ---------------------------------------------------------------
# name, damage(data folder, user folder), what the start must do ("fails":
# status 1 with the message; "recovers": the menu, then status 0; "either"),
# the message, quick (ends at start-up), the keys pressed in the menu (the
# quit then waits for the message).

def user(home, *parts):
    return os.path.join(home, COMPANY, PRODUCT, *parts)


def levels_xml_empty(data, home):
    # An empty list parses: the game starts, and the adventure says on its
    # board that it has no levels when the developer's Ctrl+Q starts it.
    empty(os.path.join(data, "levels", "levels.xml"))
    developer_keys(data)


CASES = [
    ("levels.xml empty", levels_xml_empty,
     "recovers", "Load error shown: no levels available", False, ["Control_L", "q"]),
    ("levels.xml cut", lambda d, h: cut(os.path.join(d, "levels", "levels.xml")),
     "fails", "Levels.xml error", False, None),
    ("levels.xml bit-flipped", lambda d, h: flip_bits(os.path.join(d, "levels", "levels.xml"), 1),
     "either", "Levels.xml error", False, None),
    # Read by the developer's pass over every level file ("!" in the menu).
    ("level file of random bytes", level_file_damaged,
     "recovers", "Load error shown:", False, ["Shift_L", "1"]),
    ("manifest cut", lambda d, h: cut(os.path.join(d, "properties", "resources.xml")),
     "fails", "resources.xml", True, None),
    ("manifest bit-flipped", lambda d, h: flip_bits(os.path.join(d, "properties", "resources.xml"), 3),
     "either", "", True, None),
    ("player file cut", lambda d, h: cut(user(h, "users", "user%d.dat" % players.ANN)),
     "recovers", "user%d.dat is damaged" % players.ANN, False, None),
    # A changed byte under a keyed trailer that no longer matches is read as
    # a player whose file is not vouched for: no message, nothing lost.
    ("player file bit-flipped", lambda d, h: flip_bits(user(h, "users", "user%d.dat" % players.ANN), 4, 1),
     "recovers", "", False, None),
    ("player list cut", lambda d, h: cut(user(h, "users", "users.dat")),
     "recovers", "users.dat is damaged", False, None),
    ("settings file cut", lambda d, h: cut(user(h, "registry.bin")),
     "recovers", "registry.bin is damaged", False, None),
    # Loaded by the developer's demo list ("d" in the menu).
    ("saved game of random bytes", saved_game_damaged,
     "recovers", "Saved game", False, ["d"]),
    ("loading picture cut", lambda d, h: cut_loading_picture(d),
     "fails", "", True, None),
]


# ---- a run ---------------------------------------------------------------

def write_user_folder(home):
    folder = user(home)
    os.makedirs(os.path.join(folder, "users"))
    files = {
        os.path.join("users", "users.dat"): players.player_list(),
        os.path.join("users", "user%d.dat" % players.ANN): players.trailer(players.fx.profile(13)),
        os.path.join("users", "user%d.dat" % players.BOB): players.trailer(players.fx.profile(13)),
        "registry.bin": players.registry({"UserProfile": (players.STRING, b"Ann"),
                                          "UserProfileInt": (players.NUMBER, players.ANN)}),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def player_files(home):
    """Every player file of the user folder by name, with its bytes."""
    folder = user(home, "users")
    out = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            out[name] = f.read()
    return out


def trace(home):
    """What the program wrote to its trace files (reports of damaged player
    files, the end of the start-up)."""
    text = b""
    for name in ("trace1.txt", "trace2.txt"):
        try:
            with open(user(home, name), "rb") as f:
                text += f.read()
        except OSError:
            pass
    return text


def menu_shown(home):
    return MENU_MARK in trace(home)


def run(program, data, home, env, keys, message):
    """Starts the program; answers (status or None, what it printed and
    traced, menu seen). With keys, they are pressed once the menu is up and
    the quit waits for the message."""
    log = os.path.join(home, "stderr.txt")

    def said():
        with open(log, "rb") as f:
            return (f.read() + trace(home)).decode("utf-8", "replace")

    with open(log, "wb") as err:
        game = subprocess.Popen([program, "-changedir=" + data], cwd=home, env=env,
                                stdout=subprocess.DEVNULL, stderr=err)
        # The program's own end, the menu's appearance and the message are
        # the events to wait for; the limit only stops a run that hangs.
        deadline = time.monotonic() + LIMIT_S
        seen = pressed = False
        while time.monotonic() < deadline and game.poll() is None:
            if not seen:
                seen = menu_shown(home)
            if seen and keys and not pressed:
                keyboard = Keyboard()
                keyboard.point_at_window(env)
                keyboard.type(keys)
                keyboard.close()
                pressed = True
            if seen and (not keys or message in said()):
                # SDL turns the signal into its quit event: the program
                # quits as the player would.
                game.send_signal(signal.SIGTERM)
                break
            time.sleep(0.05)
        try:
            status = game.wait(timeout=max(1.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
            status = None
    return status, said(), seen


def check(name, expect, message, status, printed, seen, before, after):
    failures = []
    if status is None:
        failures.append("did not end within %d s" % LIMIT_S)
    elif status < 0:
        failures.append("ended by signal %d" % -status)
    elif expect == "fails" or (expect == "either" and not seen):
        if status != 1:
            failures.append("status %d, expected 1" % status)
        if seen:
            failures.append("the menu came up")
        if "Glimmerfall message" not in printed:
            failures.append("no message")
    elif not seen or status != 0:
        failures.append("did not recover (menu %s, status %d)" % ("seen" if seen else "not seen", status))
    if message and message not in printed:
        failures.append("no %r in what it printed" % message)
    for file, data in before.items():
        if after.get(file) == data:
            continue
        if after.get(file + ".bad") == data:
            continue
        failures.append("player file %s changed" % file)
    if failures:
        return ["%s: %s\n%s" % (name, "; ".join(failures), printed[-2000:])]
    return []


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    quick = "--quick" in sys.argv
    if len(args) < 2:
        sys.exit(__doc__)
    program, data_set = os.path.abspath(args[0]), os.path.abspath(args[1])
    wanted = args[2:]
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 +extension GLX",
                               sys.executable, os.path.abspath(__file__)] + sys.argv[1:])
    cases = [c for c in CASES if (not quick or c[4]) and (not wanted or c[0] in wanted)]
    if not cases:
        sys.exit("no such case: %s" % ", ".join(wanted))
    failures = []
    for name, damage, expect, message, _, keys in cases:
        root = tempfile.mkdtemp(prefix="glimmer-damaged-")
        try:
            data = os.path.join(root, "data")
            home = os.path.join(root, "home")
            shutil.copytree(data_set, data)
            write_user_folder(home)
            damage(data, home)
            before = player_files(home)
            env = dict(os.environ, XDG_DATA_HOME=home, HOME=home, GLIMMER_FILE_KEY=players.KEY.hex(),
                       SDL_AUDIODRIVER="dummy", GLIMMER_HEADLESS="1", LIBGL_ALWAYS_SOFTWARE="1")
            started = time.monotonic()
            status, printed, seen = run(program, data, home, env, keys, message)
            failed = check(name, expect, message, status, printed, seen, before, player_files(home))
            said = [line for line in printed.splitlines()
                    if line.startswith("Glimmerfall message") or (message and message in line)]
            print("%-28s %s in %.1f s%s" % (name, "FAILED" if failed else
                                            ("recovered" if seen else "ended with its message"),
                                            time.monotonic() - started,
                                            "".join("\n    " + line[:160] for line in said)))
            failures += failed
        finally:
            shutil.rmtree(root, ignore_errors=True)
    print("%d passed, %d failed" % (len(cases) - len(failures), len(failures)))
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
