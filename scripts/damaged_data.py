#!/usr/bin/env python3
"""The game on damaged data files, one start for each.

Every case copies the data set, writes a fresh user data folder (players
Bob and Ann with keyed files, Ann current in the settings, as the player
files end-to-end test writes them, a network player list and the challenge
score list), damages one file and starts the program under X (xvfb-run when
there is no display). A start must either end with a clear message (a
headless message box, printed) and status 1, or recover: the loading
finishes and the menu comes up, and a quit then ends it with status 0.
Either way within 30 s, never by a signal, and with every player file (and
the file the case damaged) as it was: unchanged, or kept as "<name>.bad"
holding the damaged bytes. A damaged file of the user data folder must end
with the player told, on screen, which file it was.

Every file of the user data folder is damaged in each way that applies: a
file that cannot be read (no read permission; run as root, the game then
runs as an unprivileged user where setpriv and such a user exist, else the
case is skipped), a folder in its place, cut short, a count far beyond its
contents, and for the player's profile a negative count of levels reached.
The network player list is read when the network duel starts: those cases
press the developer's network key and hold the duel ports' lock file.

  damaged_data.py <Glimmerfall executable> <data set folder> [--quick] [case ...]

--quick runs only the cases that end at start-up, before the loading
thread (a few seconds each even under the sanitizers); ./test.sh runs
those. Naming cases runs just those. Run it on the release build for the
whole table.
"""
import ctypes
import fcntl
import os
import pwd
import random
import re
import shutil
import signal
import subprocess
import sys
import stat
import struct
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game", "tests", "data"))
import player_files_e2e as players  # noqa: E402
import make_netprofile_fixtures as netfx  # noqa: E402

LIMIT_S = 30
COMPANY, PRODUCT = players.COMPANY, players.PRODUCT
# Written to the trace file when the loading is done and the menu is shown.
MENU_MARK = b"Loading done: main menu shown"
# Written to the trace file when the player is told of a damaged file.
NOTICE_MARK = "Player file notice shown:"
# Held by every test that binds the duel's ports.
DUEL_LOCK = "/tmp/glimmer-duel.lock"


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


def unreadable(path):
    """No read permission (and no write). Root reads it anyway: the game is
    then run as an unprivileged user (Case.unprivileged)."""
    os.chmod(path, 0)


def folder(path):
    os.remove(path)
    os.makedirs(os.path.join(path, "inside"))


def resign(data):
    """A profile file's body signed again, so that only the change is wrong."""
    return players.trailer(data[:-16])


def huge_count(path, offset, tagged=False, keyed=False):
    """The int32 count at offset becomes 0x7FFFFFFF (with the vector tag
    after it where the format wants one above 50); the rest follows."""
    with open(path, "rb") as f:
        data = f.read()
    data = data[:offset] + struct.pack("<I", 0x7FFFFFFF) + (b"TCEV" if tagged else b"") + data[offset + 4:]
    with open(path, "wb") as f:
        f.write(resign(data) if keyed else data)


class Told:
    """The player is told on screen of this file: a notice naming it."""

    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return "a notice naming " + self.name


def found(message, text):
    if isinstance(message, Told):
        return any(NOTICE_MARK in line and message.name in line for line in text.splitlines())
    return message in text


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
# the message (a text it prints or traces, or Told: a notice on screen), quick
# (ends at start-up), the keys pressed in the menu (the quit then waits for
# the message), whether the keys start the network duel (the run then holds
# the duel ports' lock), and whether root must run the game unprivileged.

def user(home, *parts):
    return os.path.join(home, COMPANY, PRODUCT, *parts)


class Case:
    def __init__(self, name, damage, expect, message, quick, keys, net=False, unprivileged=False):
        self.name, self.damage, self.expect, self.message = name, damage, expect, message
        self.quick, self.keys, self.net, self.unprivileged = quick, keys, net, unprivileged


# The files of the user data folder: what it is, its path below the user
# folder, the offset of a count in it and whether a tag follows a large one,
# whether it carries a keyed trailer, and how the game comes to read it
# (the network player list when the network duel starts: developer key 1).
USER_FILES = [
    ("player list", ("users", "users.dat"), 8, False, False),
    ("player profile", ("users", "user%d.dat" % players.ANN), 4, False, True),
    ("network player list", ("users", "netusers.dat"), 12, False, False),
    ("challenge scores", ("users", "ChallengeScores.dat"), 0, True, False),
    ("settings file", ("registry.bin",), 9, False, False),
]


def user_file_cases():
    cases = []
    for what, parts, offset, tagged, keyed in USER_FILES:
        net = parts[-1] == "netusers.dat"

        def damaged(change, parts=parts, net=net):
            def damage(d, h):
                change(user(h, *parts))
                if net:
                    developer_keys(d)
            return damage

        ways = [
            ("unreadable", unreadable),
            ("a folder", folder),
            ("cut short", cut),
            ("with a huge count", lambda p, o=offset, t=tagged, k=keyed: huge_count(p, o, t, k)),
        ]
        if parts[-1] == "users.dat":
            ways.append(("emptied", empty))
        for how, change in ways:
            cases.append(Case("%s %s" % (what, how), damaged(change), "recovers", Told(parts[-1]), False,
                              ["1"] if net else None, net, change is unreadable))
    # A count below the adventure's first level: put right, a copy kept.
    cases.append(Case("player profile with levels reached -40",
                      lambda d, h: write(user(h, "users", "user%d.dat" % players.ANN),
                                         players.trailer(players.fx.profile(13, levels_reached=-40))),
                      "recovers", Told("user%d.dat" % players.ANN), False, None))
    return cases


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def levels_xml_empty(data, home):
    # An empty list parses: the game starts, and the adventure says on its
    # board that it has no levels when the developer's Ctrl+Q starts it.
    empty(os.path.join(data, "levels", "levels.xml"))
    developer_keys(data)


CASES = [
    Case("levels.xml empty", levels_xml_empty,
         "recovers", "Load error shown: no levels available", False, ["Control_L", "q"]),
    Case("levels.xml cut", lambda d, h: cut(os.path.join(d, "levels", "levels.xml")),
         "fails", "Levels.xml error", False, None),
    Case("levels.xml bit-flipped", lambda d, h: flip_bits(os.path.join(d, "levels", "levels.xml"), 1),
         "either", "Levels.xml error", False, None),
    # Read by the developer's pass over every level file ("!" in the menu).
    Case("level file of random bytes", level_file_damaged,
         "recovers", "Load error shown:", False, ["Shift_L", "1"]),
    Case("manifest cut", lambda d, h: cut(os.path.join(d, "properties", "resources.xml")),
         "fails", "resources.xml", True, None),
    Case("manifest bit-flipped", lambda d, h: flip_bits(os.path.join(d, "properties", "resources.xml"), 3),
         "either", "", True, None),
    # A changed byte under a keyed trailer that no longer matches is read as
    # a player whose file is not vouched for: no message, nothing lost.
    Case("player file bit-flipped", lambda d, h: flip_bits(user(h, "users", "user%d.dat" % players.ANN), 4, 1),
         "recovers", "", False, None),
    # Loaded by the developer's demo list ("d" in the menu).
    Case("saved game of random bytes", saved_game_damaged,
         "recovers", "Saved game", False, ["d"]),
    Case("loading picture cut", lambda d, h: cut_loading_picture(d),
         "fails", "", True, None),
] + user_file_cases()


# ---- a run ---------------------------------------------------------------

def score_list(entries):
    """The challenge score list: uint32 count, per entry a flag byte (bit 1
    level, bit 3 player id, bit 4 name), int32 score, u8 level, int32 id,
    the name."""
    out = struct.pack("<I", len(entries))
    for score, level, pid, name in entries:
        out += bytes([2 | 8 | 16]) + struct.pack("<iBi", score, level, pid) + players.lark_string(name)
    return out


def write_user_folder(home):
    folder = user(home)
    os.makedirs(os.path.join(folder, "users"))
    files = {
        os.path.join("users", "users.dat"): players.player_list(),
        os.path.join("users", "user%d.dat" % players.ANN): players.trailer(players.fx.profile(13)),
        os.path.join("users", "user%d.dat" % players.BOB): players.trailer(players.fx.profile(13)),
        os.path.join("users", "netusers.dat"): netfx.net_list(2),
        os.path.join("users", "ChallengeScores.dat"): score_list([(900000, 9, players.ANN, "Ann"),
                                                                  (800000, 8, players.BOB, "Bob")]),
        "registry.bin": players.registry({"UserProfile": (players.STRING, b"Ann"),
                                          "UserProfileInt": (players.NUMBER, players.ANN)}),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def read_bytes(path):
    """A file's bytes, also when this user may not read it."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except PermissionError:
        mode = stat.S_IMODE(os.lstat(path).st_mode)
        os.chmod(path, mode | stat.S_IRUSR)
        try:
            with open(path, "rb") as f:
                return f.read()
        finally:
            os.chmod(path, mode)


def player_files(home):
    """What lies in the player folder and in the settings file's place (and
    beside it, kept aside), by name below the user folder: a folder, or a
    file's bytes."""
    names = [os.path.join("users", n) for n in sorted(os.listdir(user(home, "users")))]
    names += ["registry.bin", "registry.bin.bad"]
    out = {}
    for name in names:
        path = user(home, name)
        try:
            info = os.lstat(path)
        except FileNotFoundError:
            continue
        if stat.S_ISREG(info.st_mode):
            out[name] = ("file", read_bytes(path))
        else:
            out[name] = ("folder" if stat.S_ISDIR(info.st_mode) else "other",)
    return out


def watched(pristine, before):
    """The files to find as they were: every player file, and any other the
    case damaged (the settings file)."""
    return {name: entry for name, entry in before.items()
            if name.startswith("users" + os.sep) or pristine.get(name) != entry}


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


def run(command, data, home, env, keys, message):
    """Starts the program; answers (status or None, what it printed and
    traced, menu seen). With keys, they are pressed once the menu is up; the
    quit waits for the message then, and for a notice always."""
    log = os.path.join(home, "stderr.txt")

    def said():
        with open(log, "rb") as f:
            return (f.read() + trace(home)).decode("utf-8", "replace")

    with open(log, "wb") as err:
        game = subprocess.Popen(command + ["-changedir=" + data], cwd=home, env=env,
                                stdout=subprocess.DEVNULL, stderr=err)
        wait = bool(keys) or isinstance(message, Told)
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
            if seen and (pressed or not keys) and (not wait or found(message, said())):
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
    if message and not found(message, printed):
        failures.append("no %r in what it printed" % message)
    for file, entry in before.items():
        if after.get(file) == entry:
            continue
        # Kept aside (moved, or copied before a save) with its bytes.
        if entry[0] == "file" and after.get(file + ".bad") == entry:
            continue
        failures.append("file %s changed" % file)
    if failures:
        return ["%s: %s\n%s" % (name, "; ".join(failures), printed[-2000:])]
    return []


def unprivileged_account():
    """The (uid, gid) to run the game as when this script runs as root, so
    that a file without read permission cannot be read; None where setpriv
    or such an account is missing."""
    if shutil.which("setpriv") is None:
        return None
    try:
        account = pwd.getpwnam("nobody")
    except KeyError:
        return None
    return account.pw_uid, account.pw_gid


def hand_over(root, home, env, account):
    """Gives the case's folders to the account, with a copy of the X
    server's cookie it can read; the command prefix that runs the game as
    the account."""
    uid, gid = account
    cookie = env.get("XAUTHORITY")
    if cookie and os.path.exists(cookie):
        copy = os.path.join(home, ".Xauthority")
        shutil.copyfile(cookie, copy)
        env["XAUTHORITY"] = copy
    for folder, folders, files in os.walk(root):
        for name in [folder] + [os.path.join(folder, n) for n in folders + files]:
            os.lchown(name, uid, gid)
    return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid, "--clear-groups", "--"]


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
    cases = [c for c in CASES if (not quick or c.quick) and (not wanted or c.name in wanted)]
    if not cases:
        sys.exit("no such case: %s" % ", ".join(wanted))
    account = unprivileged_account() if os.geteuid() == 0 else None
    failures = []
    skipped = 0
    for case in cases:
        if case.unprivileged and os.geteuid() == 0 and account is None:
            print("%-40s skipped: run as root without setpriv or an unprivileged account" % case.name)
            skipped += 1
            continue
        root = tempfile.mkdtemp(prefix="glimmer-damaged-")
        lock = open(DUEL_LOCK, "a") if case.net else None
        try:
            if lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
            data = os.path.join(root, "data")
            home = os.path.join(root, "home")
            shutil.copytree(data_set, data)
            write_user_folder(home)
            pristine = player_files(home)
            case.damage(data, home)
            before = watched(pristine, player_files(home))
            env = dict(os.environ, XDG_DATA_HOME=home, HOME=home, GLIMMER_FILE_KEY=players.KEY.hex(),
                       SDL_AUDIODRIVER="dummy", GLIMMER_HEADLESS="1", LIBGL_ALWAYS_SOFTWARE="1")
            command = [program]
            if case.unprivileged and os.geteuid() == 0:
                command = hand_over(root, home, env, account) + command
            started = time.monotonic()
            status, printed, seen = run(command, data, home, env, case.keys, case.message)
            failed = check(case.name, case.expect, case.message, status, printed, seen, before,
                           player_files(home))
            said = [line for line in printed.splitlines()
                    if line.startswith("Glimmerfall message") or (case.message and found(case.message, line))]
            print("%-40s %s in %.1f s%s" % (case.name, "FAILED" if failed else
                                            ("recovered" if seen else "ended with its message"),
                                            time.monotonic() - started,
                                            "".join("\n    " + line[:200] for line in said)))
            failures += failed
        finally:
            if lock:
                lock.close()
            shutil.rmtree(root, ignore_errors=True)
    print("%d passed, %d failed, %d skipped" % (len(cases) - len(failures) - skipped, len(failures), skipped))
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
