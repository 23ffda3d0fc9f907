#!/usr/bin/env python3
"""The game on damaged data files, one row for each.

Every row links or copies the data set, writes a fresh user data folder
(players Bob and Ann with keyed files, at the start of the adventure, Ann
current in the settings, as the player files end-to-end test writes them, a
network player list and the challenge score list) and damages one file.

A data-set row starts the program once under X (xvfb-run when there is no
display). The start must either end with a clear message (a headless
message box, printed) and status 1, or recover: the loading finishes and the
menu comes up, and a quit then ends it with status 0. Either way without
hanging (see LIMIT_S), never by a signal, and with every player file as it
was but for what the row's keys change.

A row of the player's own files (the players list, Ann's file, the network
player list, the challenge scores, the settings) damages that file in each
way that applies: a file that cannot be read (no read permission; run as
root, the game then runs as an unprivileged user where setpriv and such a
user exist, else the row is skipped; when that user cannot reach the
program or the data set where they are, it runs them linked into a folder
it can), a folder in its place, cut short, emptied, random bytes, a count
far beyond its contents, a newer version, and for the list a last id beyond
what a file name holds and format 0, for Ann's file a negative count of
levels reached; and, in a block of their own, a sparse file of 4 GB, a
file one byte over the bound player files are read with, and a named pipe
in the file's place. It starts the game twice:
the first start must tell exactly what became of the file (the notice's
text from the data set's string table), offer Bob and Ann with Ann current,
keep the progress Ann then makes (the developer's Ctrl+U unlocks every
level) unless it told that nothing of her is kept, and leave every file
exactly as the row expects; the second start tells only of a file still
left as it is and changes nothing. The network player list is read when the
network duel starts: those rows press the developer's network key and hold
the duel ports' lock file.

  damaged_data.py <Glimmerfall executable> <data set folder> [--quick | --ci [--sizes]] [row ...]

--quick runs only the data-set rows that end at start-up, before the
loading thread (a few seconds each even under the sanitizers). --ci runs the
rows of the player's own files but the network list's, each start ending
once the players are read (before the menu, so without notices and
progress, and a file left as it is without a second start; the rows named
after --ci are files: "player list"); with --sizes it runs instead the
rows of a file far too large or a named pipe in a player file's place.
./test.sh
runs both. Naming rows runs just those; --names-and-disk names the rows of
a full disk, many kept copies and the names the settings keep. Run it with neither on a release
build for the whole table.
"""
import ctypes
import fcntl
import hmac
import html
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

# A start is stopped only when it hangs. Its steps wait for the program's
# events (a line it traces, its window, its exit), never for time, and each
# wait may take as long as the machine needs: a wait ends as a hang only
# when the program has spent HANG_CPU_S of processor time since it began
# without the event (it spins), or when LIMIT_S have passed (it stands
# still, say on a pipe). Both lie far above what any step needs: the
# longest, the start to the menu, takes about 15 s of processor time under
# the sanitizers, which a machine loaded far past its cores stretches to a
# few minutes of the clock while the program waits for its turn.
LIMIT_S = 1200
HANG_CPU_S = 150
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


def random_bytes(path, seed, size, first_word=None):
    """Random bytes; first_word (as random bytes are half the time) far
    above any version."""
    data = random.Random(seed).randbytes(size)
    if first_word is not None:
        data = struct.pack("<I", first_word) + data[4:]
    with open(path, "wb") as f:
        f.write(data)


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
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise AssertionError("no X display")

    def point_at_window(self, env):
        """The pointer over the window's middle: without a window manager
        the keys go to the window under it. Answers the window's place and
        size (x, y, width, height)."""
        listing = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
        for line in listing.splitlines():
            found = re.search(r'"Glimmer Fall.*?(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)', line)
            if found:
                w, h, x, y = (int(v) for v in found.groups())
                self.xtst.XTestFakeMotionEvent(self.display, -1, x + w // 2, y + h // 2, 0)
                self.x11.XFlush(self.display)
                return x, y, w, h
        raise AssertionError("no game window")

    def click(self, x, y):
        """The pointer moved to the screen point, then the left button
        pressed and let go there, as a mouse does."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)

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


# ---- rows of the data set --------------------------------------------------
# name, damage(data folder, user folder), what the start must do ("fails":
# status 1 with the message; "recovers": the menu, then status 0; "either"),
# the message (a text it prints or traces), quick (ends at start-up), the
# keys pressed in the menu (the quit then waits for the message), and the
# player files those keys change.

def user(home, *parts):
    return os.path.join(home, COMPANY, PRODUCT, *parts)


class Case:
    """A row of the data set (see above); changes: name of a player file to
    a check of its bytes before and after. Every other player file stays as
    it was."""

    def __init__(self, name, damage, expect, message, quick, keys, changes=None):
        self.name, self.damage, self.expect, self.message = name, damage, expect, message
        self.quick, self.keys, self.changes = quick, keys, changes or {}
        self.net = self.unprivileged = False


# ---- the player's own files ---------------------------------------------
# Each row damages one file of the user data folder, then starts the game
# twice. The first start must tell the player, on screen, exactly what
# became of the file (the notice's text from the string table, naming the
# file); then the player makes progress (the developer's Ctrl+U unlocks every
# level for the current player, Ann) and quits. Afterwards every file is
# exactly as the row expects: unchanged, left as it is, kept aside as
# "<name>.bad" with the damaged bytes, or written again with what the game
# holds (the list naming Bob and Ann, Ann's progress, the settings naming
# Ann). The second start tells only of a file still left as it is, offers
# the same players and changes nothing. The network player list is read when
# the network duel starts: its rows press the developer's network key.

# The problems as the program numbers them (UserFileReport::Problem), with
# the string-table texts of their notices, and the texts of what follows for
# play (UserFileReport::Then).
UNREADABLE, DAMAGED, DAMAGED_LEFT, NEWER, NOT_WRITTEN, LIST_REBUILT, REPAIRED, LIST_MISSING, PLAYERS_ADDED = range(9)
PROBLEM_TEXTS = {UNREADABLE: 1279, DAMAGED: 1280, DAMAGED_LEFT: 1281, NEWER: 1282, NOT_WRITTEN: 1283,
                 LIST_REBUILT: 1284, REPAIRED: 1285, LIST_MISSING: 1292, PLAYERS_ADDED: 1293}
PLAYER_NOT_KEPT, PLAYERS_FROM_FILES = 1290, 1291
NOTICE_CLOSED = "Player file notice closed"
UNLOCKED_MARK = "Developer: every level unlocked for player %d" % players.ANN
PLAYERS_MARK = "Players of users/users.dat: %d Bob; %d Ann; current: %d" % (players.BOB, players.ANN, players.ANN)
NET_PLAYERS_MARK = "Players of users/netusers.dat:"


class PlayerFile:
    """A file of the user data folder: its path below the user folder, the
    offset of a count in it and whether a tag follows a large one, whether it
    carries a keyed trailer, how a newer program would have written it (None:
    it has no version), and what the notice adds when it is left as it is."""

    def __init__(self, what, parts, count_at, tagged, keyed, newer, then_left):
        self.what, self.parts, self.count_at, self.tagged, self.keyed = what, parts, count_at, tagged, keyed
        self.newer, self.then_left = newer, then_left
        self.name = os.path.join(*parts)
        self.net = parts[-1] == "netusers.dat"


def word(data, at, value):
    return data[:at] + struct.pack("<i", value) + data[at + 4:]


ANN_FILE = os.path.join("users", "user%d.dat" % players.ANN)
LIST = PlayerFile("player list", ("users", "users.dat"), 8, False, False,
                  lambda d: word(d, 0, 3), PLAYERS_FROM_FILES)
PROFILE = PlayerFile("player profile", ("users", "user%d.dat" % players.ANN), 4, False, True,
                     lambda d: players.trailer(word(d[:-16], 0, 14)), PLAYER_NOT_KEPT)
NET_LIST = PlayerFile("network player list", ("users", "netusers.dat"), 12, False, False,
                      lambda d: word(d, 4, 3), None)
SCORES = PlayerFile("challenge scores", ("users", "ChallengeScores.dat"), 0, True, False, None, None)
SETTINGS = PlayerFile("settings file", ("registry.bin",), 9, False, False, lambda d: word(d, 0, 3), None)
PLAYER_FILES = [LIST, PROFILE, NET_LIST, SCORES, SETTINGS]


class PlayerCase:
    """A row: the file, the damage (a function of its path), and what the
    game must make of it: "left" as it is (told again at every start),
    kept "aside" (a new file, if any, holds what the game holds), or
    "repaired" (kept aside, the file written again put right)."""

    def __init__(self, file, how, damage, outcome, problem=None, unprivileged=False, again=None):
        self.file, self.damage, self.outcome, self.unprivileged = file, damage, outcome, unprivileged
        self.menu_only = False
        # A damage of the same file before the second start (aside rows):
        # its copy is kept beside the first one's.
        self.again = again
        self.name = "%s %s" % (file.what, how)
        if problem is None:
            problem = {"left": UNREADABLE, "aside": LIST_REBUILT if file is LIST else DAMAGED,
                       "repaired": REPAIRED}[outcome]
        self.problem = problem
        self.then = file.then_left if outcome == "left" else None
        self.net = file.net
        self.size_or_kind = False


def player_cases():
    cases = []
    for f in PLAYER_FILES:
        ways = [
            ("unreadable", unreadable, "left"),
            ("a folder", folder, "left"),
            ("cut short", cut, "aside"),
            ("emptied", empty, "aside"),
            ("of random bytes", lambda p: random_bytes(p, 89, 64, first_word=0x51C4E90B), "aside"),
            ("with a huge count", lambda p, f=f: huge_count(p, f.count_at, f.tagged, f.keyed), "aside"),
        ]
        for how, change, outcome in ways:
            cases.append(PlayerCase(f, how, change, outcome, unprivileged=change is unreadable))
        if f.newer is not None:
            cases.append(PlayerCase(f, "of a newer version", lambda p, f=f: write(p, f.newer(read_bytes(p))),
                                    "left", NEWER))
    # A count below the adventure's first level, and a last id beyond what a
    # file name holds: put right, a copy kept. A list of format 0: damage.
    cases.append(PlayerCase(PROFILE, "with levels reached -40",
                            lambda p: write(p, players.trailer(players.fx.profile(13, levels_reached=-40))),
                            "repaired"))
    cases.append(PlayerCase(LIST, "with last id 0x7FFFFFFF", lambda p: write(p, word(read_bytes(p), 4, 0x7FFFFFFF)),
                            "repaired"))
    cases.append(PlayerCase(LIST, "of format 0", lambda p: write(p, bytes(12)), "aside"))
    cases += kept_names_and_copies_cases()
    return cases


# ---- names kept, one name one player, every copy kept ----------------------
# A list naming Bob's file "ann" beside Ann: two players of one name are
# damage (the list is made again, Bob's name from the score list). A file
# damaged at both starts keeps both copies ("<name>.bad", "<name>.bad2").

def list_of(entries):
    out = struct.pack("<iii", 2, max(pid for pid, _ in entries), len(entries))
    for pid, name in entries:
        out += struct.pack("<i", pid) + players.lark_string(name)
    return out + struct.pack("<i", 1)


def kept_names_and_copies_cases():
    cases = [PlayerCase(LIST, "with two names alike but for case",
                        lambda p: write(p, list_of([(players.BOB, "ann"), (players.ANN, "Ann")])), "aside")]
    for f in (LIST, PROFILE, SCORES, SETTINGS):
        cases.append(PlayerCase(f, "damaged at both starts", cut, "aside", again=empty))
    return cases + [NewPlayerCase("a folder", folder, UNREADABLE),
                    NewPlayerCase("of a newer version", lambda p: write(p, LIST.newer(read_bytes(p))), NEWER)]


# Players made in the game while the list is left as it is: the menu's
# "Change Player", the player list's "New Player...", the name typed. Two
# are made, so that the first is no longer the current player at the next
# start, which must offer both under their names. They need the menu: not
# --ci rows.
NEW_NAMES = ("Cid", "Dee")
# Where they lie in the 1024 x 768 window.
CHANGE_PLAYER_AT = (810, 88)
NEW_PLAYER_AT = (512, 400)
LIST_NOT_WRITTEN = "Player list users/users.dat is not written: the file there is kept."
LIST_SHOWN = "ProfileMgr: player list shown"
LIST_IN_PLACE = "Dialog 0 in place"


class NewPlayerCase(PlayerCase):
    def __init__(self, how, damage, problem):
        PlayerCase.__init__(self, LIST, how + ", players made in it", damage, "left", problem)
        self.menu_only = True


def make_player(name, mark=LIST_NOT_WRITTEN):
    """The action that makes a player of that name through the dialogs: the
    menu's link is clicked until the game takes it (the first pointer event
    after a notice closes may come before the menu takes the pointer again),
    and the player list pointed at once it has slid into place."""
    def act(keyboard, start, env):
        window = keyboard.point_at_window(env)
        made = len(lines(start.said(), mark))
        shown = len(lines(start.said(), LIST_SHOWN))
        placed = len(lines(start.said(), LIST_IN_PLACE))
        while start.running() and len(lines(start.said(), LIST_SHOWN)) == shown:
            keyboard.click(window[0] + CHANGE_PLAYER_AT[0], window[1] + CHANGE_PLAYER_AT[1])
            taken = time.monotonic() + 1.0
            while time.monotonic() < taken and len(lines(start.said(), LIST_SHOWN)) == shown:
                time.sleep(0.05)
        start.wait_for(lambda text: len(lines(text, LIST_IN_PLACE)) > placed)
        keyboard.click(window[0] + NEW_PLAYER_AT[0], window[1] + NEW_PLAYER_AT[1])
        keyboard.type(["Shift_L", name[0].lower()])
        for letter in name[1:]:
            keyboard.type([letter])
        keyboard.type(["Return"])
        start.wait_for(lambda text: len(lines(text, mark)) > made)
    return act


def run_new_player_case(case, program, data, home, env):
    """Both starts of a row that makes players; the failures."""
    strings = string_table(data)
    write_user_folder(home)
    case.damage(user(home, case.file.name))
    before = player_files(home)
    failures = []
    offered = None
    for which, keys in (("first", [(make_player(n), None) for n in NEW_NAMES]), ("second", [])):
        status, printed, seen = play([program], data, home, env, 1, keys)
        if status != 0 or not seen:
            failures.append("%s start: status %r, menu %s" % (which, status, "seen" if seen else "not seen"))
        told = [notice(strings, home, case)]
        if lines(printed, NOTICE_MARK) != told:
            failures.append("%s start told %r, not %r" % (which, lines(printed, NOTICE_MARK), told))
        offered = lines(printed, "Players of users/users.dat:")
    after = player_files(home)
    if after.get(case.file.name) != before[case.file.name]:
        failures.append("the list was not left as it is")
    names = re.findall(r" (\d+) ([^;]+);", offered[-1] if offered else "")
    current = re.search(r"current: (\d+)", offered[-1] if offered else "")
    want = [(str(players.BOB), "Bob"), (str(players.ANN), "Ann")]
    if [n for _, n in names] != ["Bob", "Ann"] + list(NEW_NAMES) or names[:2] != want or \
            current is None or current.group(1) != names[-1][0]:
        failures.append("the second start offers %r, not Bob, Ann, %s with %s current" %
                        (offered, ", ".join(NEW_NAMES), NEW_NAMES[-1]))
    for pid, name in names[2:]:
        if os.path.join("users", "user%s.dat" % pid) not in after:
            failures.append("no file for %s" % name)
    if failures:
        return ["%s: %s\n%s" % (case.name, "; ".join(failures), printed[-2000:])]
    return []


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
    # Loaded by the developer's demo list ("d" in the menu), into a board
    # whose power-up row keeps of Ann's choice only what she has unlocked
    # (none of it at the start of the adventure).
    Case("saved game of random bytes", saved_game_damaged,
         "recovers", "Saved game", False, ["d"],
         changes={ANN_FILE: lambda before, after: only_choice_cleared(before, after)}),
    Case("loading picture cut", lambda d, h: cut_loading_picture(d),
         "fails", "", True, None),
]


# ---- whatever stands at a player file's path ---------------------------------
# In each player file's place: a file far larger than any the game writes
# (sparse, so it costs no disk), one byte over the bound the game reads
# player files with, or a named pipe. None may hold the start: a pipe is
# left as it is, like a folder; a file over the bound is damage, kept aside
# by a rename (the same file, never read or copied: a copy of 4 GB would
# take the time and the disk), and the player's data is found or started
# afresh as for other damage. --ci --sizes runs these rows alone.

# kMaxPlayerFileBytes: the most bytes the game reads a player file with.
PLAYER_FILE_BOUND = 16 << 20


def sparse(size):
    def damage(path):
        with open(path, "r+b") as f:
            f.truncate(size)
    return damage


def named_pipe(path):
    os.remove(path)
    os.mkfifo(path, 0o600)


def size_and_kind_cases():
    cases = []
    for f in PLAYER_FILES:
        for how, change, outcome in [("as a sparse file of 4 GB", sparse(4 << 30), "aside"),
                                     ("one byte over the bound", sparse(PLAYER_FILE_BOUND + 1), "aside"),
                                     ("as a named pipe", named_pipe, "left")]:
            case = PlayerCase(f, how, change, outcome)
            case.size_or_kind = True
            cases.append(case)
    return cases


PLAYER_CASES = player_cases() + size_and_kind_cases()


# ---- a full disk, many kept copies, the names the settings keep -------------
# Rows of their own (ctest DamagedPlayerFiles.disk_and_kept_names; they need
# the menu or their own checks: not --ci rows).
#
# A player made while the profile folder takes no new file, as on a full
# disk (the folder made read-only: run as an unprivileged user where this
# script is root): the player is told that neither the new player's file
# nor the list was saved, the quit tells nothing twice, and a start with
# room again offers the players that were kept, with every file as it was.
#
# A list missing beside 999 kept copies of damaged lists, each of 16 MiB
# (sparse): the players are read without a hang, the list made again, and
# every copy stays.
#
# The names the settings keep for a list that could not be written
# ("UserProfileNames": the list's MD5 as "List", a name per player id), as
# the game writes them and damaged in each way, and the list they were kept
# for lost since: a start offers Bob and Ann under their own names unless the
# key renames Bob for this very list, and once the list is written the key
# is gone.

import hashlib  # noqa: E402

NAMES_KEY = "UserProfileNames"
QUIT_NOTICE = "Player file notice at quit:"
PLAYERS_LINE = "Players of users/users.dat:"
LIST_WRITE_FAILED = "Player list users/users.dat could not be written"
NOT_WRITTEN_NO_COPY = 1296
KEPT_COPIES = 999


class DiskAndNamesCase(PlayerCase):
    """A row that runs its own starts: run(case, program, data, home, root,
    env, account) answers the failures."""

    def __init__(self, how, run, unprivileged=False, names=None, named=None, list_lost=False):
        PlayerCase.__init__(self, LIST, how, None, "left", None, unprivileged)
        self.menu_only = True
        self.run, self.names, self.named, self.list_lost = run, names, named, list_lost


def as_command(program, home, root, env, account):
    return [program] if account is None else hand_over(root, home, env, account) + [program]


def users_entries(home):
    return {name: entry for name, entry in player_files(home).items() if name.startswith("users" + os.sep)}


def names_key(home):
    """The values of the names key in the settings file; None without it."""
    tree = players.read_registry(read_bytes(user(home, "registry.bin")))
    for part in ("SOFTWARE", "Morvi", "Glimmerfall"):
        tree = tree[0][part.lower()]
    key = tree[0].get(NAMES_KEY.lower())
    return None if key is None or not key[1] else key[1]


def players_line(name):
    return "%s %d %s; %d Ann; current: %d" % (PLAYERS_LINE, players.BOB, name, players.ANN, players.ANN)


def run_full_disk(case, program, data, home, root, env, account):
    strings = string_table(data)
    write_user_folder(home)
    command = as_command(program, home, root, env, account)
    before = users_entries(home)
    folder = user(home, "users")
    failures = []
    os.chmod(folder, 0o555)
    try:
        status, printed, seen = play(command, data, home, env, 0,
                                     [(make_player(NEW_NAMES[0], LIST_WRITE_FAILED), None)], 2)
    finally:
        os.chmod(folder, 0o755)
    made = user(home, "users", "user%d.dat" % (players.ANN + 1))
    told = [NOTICE_MARK + " " + strings[NOT_WRITTEN_NO_COPY].replace("%s1", made),
            NOTICE_MARK + " " + strings[PROBLEM_TEXTS[NOT_WRITTEN]].replace("%s1", user(home, LIST.name))]
    if status != 0 or not seen:
        failures.append("full disk: status %r, menu %s" % (status, "seen" if seen else "not seen"))
    if lines(printed, NOTICE_MARK) != told:
        failures.append("full disk: told %r, not %r" % (lines(printed, NOTICE_MARK), told))
    if lines(printed, QUIT_NOTICE):
        failures.append("full disk: the quit told again %r" % lines(printed, QUIT_NOTICE))
    status, printed, seen = play(command, data, home, env, 0, None)
    if status != 0 or lines(printed, PLAYERS_LINE) != [PLAYERS_MARK]:
        failures.append("room again: status %r, offers %r" % (status, lines(printed, PLAYERS_LINE)))
    if users_entries(home) != before:
        failures.append("room again: the player files changed")
    if names_key(home) is not None:
        failures.append("room again: the names key stays: %r" % names_key(home))
    return failures


def run_many_copies(case, program, data, home, root, env, account):
    write_user_folder(home)
    os.remove(user(home, LIST.name))
    for number in range(1, KEPT_COPIES + 1):
        with open(user(home, LIST.name + ".bad" + ("" if number == 1 else str(number))), "wb") as f:
            f.truncate(PLAYER_FILE_BOUND)
    copies_before = {n: e for n, e in player_files(home).items() if ".bad" in n}
    start = Start(as_command(program, home, root, env, account), data, home, env)
    read = start.wait_for(lambda text: lines(text, PLAYERS_LINE))
    status = start.quit()
    failures = []
    said = lines(start.said(), PLAYERS_LINE)
    if not read or status != 0 or said != [PLAYERS_MARK]:
        failures.append("players %s (status %r): %r" % ("read" if read else "not read", status, said))
    after = player_files(home)
    if [entry for _, entry in sorted(list_entries_of(after).items())] != [(players.BOB, "Bob"), (players.ANN, "Ann")]:
        failures.append("the list was not made again: %r" % after.get(LIST.name))
    if {n: e for n, e in after.items() if ".bad" in n} != copies_before:
        failures.append("the kept copies changed")
    return failures


def list_entries_of(files):
    entry = files.get(LIST.name)
    if entry is None or entry[0] != "file":
        return {}
    return dict(enumerate(list_entries(entry[1]) or []))


def run_names_key(case, program, data, home, root, env, account):
    write_user_folder(home)
    app = {"UserProfile": (players.STRING, b"Ann"), "UserProfileInt": (players.NUMBER, players.ANN)}
    tree = ({"SOFTWARE": ({"Morvi": ({"Glimmerfall": ({NAMES_KEY: ({}, case.names)}, app)}, {})}, {})}, {})
    write(user(home, "registry.bin"), struct.pack("<i", 2) + b"MVRF" + players.key_record(*tree))
    if case.list_lost:
        os.remove(user(home, LIST.name))
    status, printed, seen = play(as_command(program, home, root, env, account), data, home, env, 0, None)
    failures = []
    if status != 0 or lines(printed, PLAYERS_LINE) != [players_line(case.named)]:
        failures.append("status %r, offers %r, not %r" % (status, lines(printed, PLAYERS_LINE),
                                                          players_line(case.named)))
    kept = case.names.get("List") == (players.STRING, LIST_MD5.encode())
    if kept:
        # For this list: amended, written with it, and the key gone.
        written = [e for _, e in sorted(list_entries_of(player_files(home)).items())]
        if written != [(players.BOB, case.named), (players.ANN, "Ann")]:
            failures.append("the list holds %r" % written)
        if names_key(home) is not None:
            failures.append("the names key stays: %r" % names_key(home))
    return failures


LIST_MD5 = hashlib.md5(players.player_list()).hexdigest()


def kept_names(names):
    """The key's values: the list's MD5 and the names by value name (a
    value given as a tuple is stored as it stands)."""
    values = {"List": (players.STRING, LIST_MD5.encode())}
    for pid, name in names.items():
        values[pid] = name if isinstance(name, tuple) else (players.STRING, name.encode("latin-1"))
    return values


def disk_and_names_cases():
    bob = str(players.BOB)
    rows = [
        ("a rename kept for this list", kept_names({bob: "Rob"}), "Rob"),
        ("a number for a name", kept_names({bob: (players.NUMBER, 7)}), "Bob"),
        ("bytes of an odd length for a name", kept_names({bob: (players.BINARY, b"R\0o")}), "Bob"),
        ("an empty name", kept_names({bob: ""}), "Bob"),
        ("a control character in a name", kept_names({bob: "R\x01ob"}), "Bob"),
        ("another player's name", kept_names({bob: "ann"}), "Bob"),
        ("one name under two ids", kept_names({bob: "Eve", "9": "Eve"}), "Bob"),
        ("its own made-up name", kept_names({bob: "user%03d" % players.BOB}), "Bob"),
        ("a name typed in the form of another's made-up name", kept_names({bob: "User042"}), "User042"),
        ("an id of no player", kept_names({"9": "Eve"}), "Bob"),
        ("ids not in decimal", kept_names({"0" + bob: "Eve", "user00" + bob: "Eve", "+" + bob: "Eve"}), "Bob"),
        ("a list written since", dict(kept_names({bob: "Eve"}), List=(players.STRING, b"0" * 32)), "Bob"),
        ("no list named", {bob: (players.STRING, b"Eve")}, "Bob"),
    ]
    cases = [DiskAndNamesCase("on a full disk, a player made", run_full_disk, unprivileged=True),
             DiskAndNamesCase("missing beside %d kept copies of 16 MiB" % KEPT_COPIES, run_many_copies)]
    for how, names, named in rows:
        cases.append(DiskAndNamesCase("with the names key: " + how, run_names_key, names=names, named=named))
    # The list it was kept for lost since: the score list names Bob, and the
    # key only a player nothing else names.
    cases.append(DiskAndNamesCase("lost, the names key naming Bob Eve", run_names_key,
                                  names=kept_names({bob: "Eve"}), named="Bob", list_lost=True))
    return cases


PLAYER_CASES += disk_and_names_cases()


# ---- a stray kept copy, names keys beside no list, oversized copies ---------
# A copy numbered 999 put beside a player file by hand, the file then
# damaged (a row of each file's own group, ctest DamagedPlayerFiles.<file>):
# the damage is still kept aside, as "<name>.bad" below the stray copy,
# which stays, and the player plays on; no start leaves the file where it is.
#
# Rows of ctest DamagedPlayerFiles.disk_and_kept_names:
# - The list missing beside kept copies, with no score list to name Bob:
#   the newest copy of a list's size names him, whether beside a stray copy
#   at 999 that is older, or older than eight copies each larger than any
#   list (as the game keeps an oversized list aside).
# - A names key written beside no list ("none") or a list not read ("not
#   read"), Bob renamed Eve in it: a start with the list back offers Bob and
#   drops the key; a start with the list gone again (missing, or a folder in
#   its place) still offers Bob.

STRAY_COPY = KEPT_COPIES


def kept_copy(home, number):
    return user(home, LIST.name + ".bad" + ("" if number == 1 else str(number)))


def beside_a_stray_copy(path):
    write(path + ".bad%d" % STRAY_COPY, b"a copy put here by hand")
    cut(path)


def dated(path, seconds_ago):
    when = time.time() - seconds_ago
    os.utime(path, (when, when))


def run_kept_copies_read(case, program, data, home, root, env, account):
    write_user_folder(home)
    os.remove(user(home, LIST.name))
    os.remove(user(home, SCORES.name))
    for number, holds, ago in case.copies:
        with open(kept_copy(home, number), "wb") as f:
            if isinstance(holds, int):
                f.truncate(holds)
            else:
                f.write(holds)
        dated(kept_copy(home, number), ago)
    copies_before = {n: e for n, e in player_files(home).items() if ".bad" in n}
    status, printed, seen = play(as_command(program, home, root, env, account), data, home, env, 0, None)
    failures = []
    if status != 0 or not seen or lines(printed, PLAYERS_LINE) != [PLAYERS_MARK]:
        failures.append("status %r, offers %r" % (status, lines(printed, PLAYERS_LINE)))
    after = player_files(home)
    written = [entry for _, entry in sorted(list_entries_of(after).items())]
    if written != [(players.BOB, "Bob"), (players.ANN, "Ann")]:
        failures.append("the list made again holds %r" % written)
    if {n: e for n, e in after.items() if ".bad" in n} != copies_before:
        failures.append("the kept copies changed")
    return failures


def run_key_beside_no_list(case, program, data, home, root, env, account):
    write_user_folder(home)
    app = {"UserProfile": (players.STRING, b"Ann"), "UserProfileInt": (players.NUMBER, players.ANN)}
    names = {"List": (players.STRING, case.kept_for), str(players.BOB): (players.STRING, b"Eve")}
    tree = ({"SOFTWARE": ({"Morvi": ({"Glimmerfall": ({NAMES_KEY: ({}, names)}, app)}, {})}, {})}, {})
    write(user(home, "registry.bin"), struct.pack("<i", 2) + b"MVRF" + players.key_record(*tree))
    command = as_command(program, home, root, env, account)
    failures = []
    status, printed, _ = play(command, data, home, env, 0, None)
    if status != 0 or lines(printed, PLAYERS_LINE) != [PLAYERS_MARK]:
        failures.append("the list back: status %r, offers %r" % (status, lines(printed, PLAYERS_LINE)))
    if names_key(home) is not None:
        failures.append("the list back: the names key stays: %r" % names_key(home))
    case.take_away(user(home, LIST.name))
    status, printed, _ = play(command, data, home, env, 0, None)
    if status != 0 or lines(printed, PLAYERS_LINE) != [PLAYERS_MARK]:
        failures.append("the list gone again: status %r, offers %r, not %r" %
                        (status, lines(printed, PLAYERS_LINE), PLAYERS_MARK))
    return failures


def stray_copy_and_old_key_cases():
    cases = [PlayerCase(f, "damaged beside a stray copy numbered %d" % STRAY_COPY, beside_a_stray_copy, "aside")
             for f in (LIST, PROFILE, SCORES, SETTINGS)]
    renamed = list_of([(players.BOB, "Rob"), (players.ANN, "Ann")])
    reads = [
        ("missing beside a stray copy numbered %d, older" % STRAY_COPY,
         [(1, players.player_list(), 10), (STRAY_COPY, renamed, 1000)]),
        ("missing beside 8 newer kept copies larger than any list",
         [(1, players.player_list(), 1000)] + [(n, PLAYER_FILE_BOUND + 1, 1000 - n) for n in range(2, 10)]),
    ]
    for how, copies in reads:
        case = DiskAndNamesCase(how, run_kept_copies_read)
        case.copies = copies
        cases.append(case)
    for kept_for, gone, take_away in ((b"none", "missing", os.remove), (b"not read", "a folder", folder)):
        case = DiskAndNamesCase("with a names key kept beside %s, then back, then %s" % (kept_for.decode(), gone),
                                run_key_beside_no_list)
        case.kept_for, case.take_away = kept_for, take_away
        cases.append(case)
    return cases


PLAYER_CASES += stray_copy_and_old_key_cases()


# ---- the data pack ---------------------------------------------------------
# The data set ships loose; these rows add the pack the game opens first,
# written here field by field, and damage it.

PACK = os.path.join("pak", "Glimmerfall.pak")


def write_pack(data, names):
    """A pack holding the data set's files of those names, stored whole:
    "MVPK", the table's size, version 2, has-data, the count, then each entry
    (name, in-pack flag, file time, offset, length) in name order, then the
    files."""
    names = sorted(names, key=str.lower)
    blobs = [read_bytes(os.path.join(data, n)) for n in names]
    entries, offset = b"", 0
    for name, blob in zip(names, blobs):
        encoded = name.encode()
        entries += struct.pack("<H", len(encoded)) + encoded + b"\x08" + struct.pack("<iii", 0, offset, len(blob))
        offset += len(blob)
    size = 17 + len(entries)
    table = b"MVPK" + struct.pack("<ii", size, 2) + b"\x01" + struct.pack("<i", len(names)) + entries
    os.makedirs(os.path.join(data, "pak"), exist_ok=True)
    write(os.path.join(data, PACK), table + b"".join(blobs))


def pack_cut_short(data, home):
    write_pack(data, ["properties/params.xml", "properties/strings.xml"])
    cut(os.path.join(data, PACK), 0.6)


CASES += [
    Case("pack cut short", pack_cut_short,
         "fails", "Glimmerfall has to stop: Damaged data pack pak/Glimmerfall.pak: Entry", True, None),
]


# ---- the pack's own table ---------------------------------------------------
# A pack cut inside its table, with a negative count, with a table size of
# 2 GB inside a sparse pack of 3 GB, or a named pipe in its place: no pack
# is taken as absent or empty, and none is read whole. Each start ends at
# once with the message that names the pack, status 1.

def pack_damaged(change):
    def damage(data, home):
        write_pack(data, ["properties/params.xml", "properties/strings.xml"])
        change(os.path.join(data, PACK))
    return damage


def pack_word(at, value, size=None):
    def change(path):
        write(path, word(read_bytes(path), at, value))
        if size is not None:
            os.truncate(path, size)
    return change


PACK_STOPS = "Glimmerfall has to stop: Damaged data pack pak/Glimmerfall.pak: "

CASES += [
    Case("pack cut in its table", pack_damaged(lambda p: write(p, read_bytes(p)[:30])),
         "fails", PACK_STOPS + "The table of", True, None),
    Case("pack with a negative count", pack_damaged(pack_word(13, -1)),
         "fails", PACK_STOPS + "Invalid entry count -1.", True, None),
    Case("pack with a table size of 2 GB", pack_damaged(pack_word(4, 0x7FFFFF00, 3 << 30)),
         "fails", PACK_STOPS + "Invalid table size", True, None),
    Case("pack as a named pipe", pack_damaged(named_pipe),
         "fails", PACK_STOPS + "Not a regular file", True, None),
]


# ---- a pack's table that disagrees with its size or count --------------------
# The data region starts at the table's size: a size past the table's last
# entry (the data then read that many bytes off), bytes between the last
# entry and the data, or a count below the entries leaves the table ending
# before its size. Each start ends at once with the message that names the
# pack, status 1 (not a data file of the pack taken for damaged, nor an
# entry left out and read from the disk).

def pack_table_tail(tail, between=True):
    """The table's size grown by the tail's length, the tail put between the
    last entry and the data, or else at the pack's end (every entry's data
    then still inside the file, read that many bytes off)."""
    def change(path):
        data = read_bytes(path)
        size = struct.unpack_from("<i", data, 4)[0]
        data = data[:size] + tail + data[size:] if between else data + tail
        write(path, word(data, 4, size + len(tail)))
    return change


PACK_TABLE_ENDS_EARLY = PACK_STOPS + "The table's entries end after"

CASES += [
    Case("pack with a table size past its last entry", pack_damaged(pack_table_tail(b"\0" * 16, between=False)),
         "fails", PACK_TABLE_ENDS_EARLY, True, None),
    Case("pack with bytes between its table and its data", pack_damaged(pack_table_tail(b"\0" * 4)),
         "fails", PACK_TABLE_ENDS_EARLY, True, None),
    Case("pack with a count below its entries", pack_damaged(pack_word(13, 1)),
         "fails", PACK_TABLE_ENDS_EARLY, True, None),
]


# ---- the caches in the player's folder ----------------------------------------
# The decoded sounds' cache ("cached/sounds/<name>.wav") and the fonts'
# cache ("cached/.../<font>.bin") lie in the player's folder. Whatever
# stands at every entry, stamped with its source's time so that it is
# taken as current, the start reaches the menu: the entry is skipped with a
# trace and decoded or made again, never waited on nor read whole. A named
# pipe at the temporary name an entry was once written through holds
# nothing either.

SOUND_CACHE_SKIPPED = "Sound cache entry "


def sound_cache_entries(data, home):
    """Each Ogg sound of the data set: (its cache entry's path, the
    source's time)."""
    folder = os.path.join(data, "sounds")
    return [(user(home, "cached", "sounds", os.path.splitext(n)[0] + ".wav"),
             int(os.stat(os.path.join(folder, n)).st_mtime))
            for n in sorted(os.listdir(folder)) if n.endswith(".ogg")]


def at_every_sound_cache_entry(make, suffix=""):
    def damage(data, home):
        for path, source_time in sound_cache_entries(data, home):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            make(path + suffix)
            os.utime(path + suffix, (source_time, source_time), follow_symlinks=False)
    return damage


def new_folder(path):
    os.makedirs(os.path.join(path, "inside"))


def new_sparse(size):
    def make(path):
        with open(path, "wb") as f:
            f.truncate(size)
    return make


def new_pipe(path):
    os.mkfifo(path, 0o600)


CASES += [
    Case("sound cache entries as named pipes", at_every_sound_cache_entry(new_pipe),
         "recovers", SOUND_CACHE_SKIPPED, False, None),
    Case("sound cache entries as folders", at_every_sound_cache_entry(new_folder),
         "recovers", SOUND_CACHE_SKIPPED, False, None),
    Case("sound cache entries as sparse files of 4 GB", at_every_sound_cache_entry(new_sparse(4 << 30)),
         "recovers", SOUND_CACHE_SKIPPED, False, None),
    Case("named pipes at the sound cache's temporary names", at_every_sound_cache_entry(new_pipe, ".tmp"),
         "recovers", "", False, None),
]


# ---- a cut sound-cache entry ------------------------------------------------
# Every decoded sound's cache entry as the game writes it, but cut in its
# data (the header still saying the whole length), stamped with its
# source's time: the start decodes each sound again, with a trace, and
# writes its entry whole again (checked against the length the Ogg file's
# own pages give). A cut entry is never played as far as it goes.

class CheckedCase(Case):
    """A row of the data set that also checks the folders after its start:
    after_start(data, home) answers the problems."""

    def __init__(self, name, damage, expect, message, after_start):
        Case.__init__(self, name, damage, expect, message, False, None)
        self.after_start = after_start


def after_start_failures(case, data, home):
    problems = case.after_start(data, home) if isinstance(case, CheckedCase) else []
    return ["%s: %s" % (case.name, "; ".join(problems))] if problems else []


def ogg_pcm_format(path):
    """(channels, rate, bytes of 16-bit PCM) an Ogg Vorbis file decodes to:
    the identification header's channels and rate, and the last page's
    granule position as the frames."""
    data = read_bytes(path)
    at, granule, first = 0, 0, None
    while at + 27 <= len(data) and data[at:at + 4] == b"OggS":
        segments = data[at + 26]
        body = at + 27 + segments
        if first is None:
            first = body
        granule = struct.unpack_from("<q", data, at + 6)[0]
        at = body + sum(data[at + 27:body])
    if first is None or data[first + 1:first + 7] != b"vorbis":
        raise AssertionError("%s is no Ogg Vorbis file" % path)
    channels = data[first + 11]
    rate = struct.unpack_from("<I", data, first + 12)[0]
    return channels, rate, granule * channels * 2


def wave_header(channels, rate, length):
    """The 44-byte PCM header of 16-bit data of that length."""
    return (b"RIFF" + struct.pack("<I", length + 36) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * channels * 2, channels * 2, 16) +
            b"data" + struct.pack("<I", length))


def loaded_sound_cache_entries(data, home):
    """The entries of the Ogg sounds the manifest names (the game loads
    each before its menu; the data set holds others it never loads)."""
    with open(os.path.join(data, "properties", "resources.xml"), encoding="utf-8") as f:
        named = set(re.findall(r'<Sound\b[^>]*\bpath="([^"]+)"', f.read()))
    return [(path, source_time) for path, source_time in sound_cache_entries(data, home)
            if os.path.basename(path)[:-4] in named]


def cut_sound_cache_entries(data, home):
    for path, source_time in loaded_sound_cache_entries(data, home):
        channels, rate, length = ogg_pcm_format(os.path.join(data, "sounds", os.path.basename(path)[:-4] + ".ogg"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, wave_header(channels, rate, length) + bytes(length // 2))
        os.utime(path, (source_time, source_time))


def sound_cache_entries_whole(data, home):
    problems = []
    for path, source_time in loaded_sound_cache_entries(data, home):
        channels, rate, length = ogg_pcm_format(os.path.join(data, "sounds", os.path.basename(path)[:-4] + ".ogg"))
        entry = read_bytes(path)
        if len(entry) != 44 + length or entry[:44] != wave_header(channels, rate, length):
            problems.append("%s holds %d bytes, not the %d of the whole sound" %
                            (os.path.basename(path), len(entry), 44 + length))
        elif int(os.stat(path).st_mtime) != source_time:
            problems.append("%s is not stamped with its source's time" % os.path.basename(path))
    return problems


CASES += [
    CheckedCase("sound cache entries cut in their data", cut_sound_cache_entries,
                "recovers", "bytes of sound where its header says", sound_cache_entries_whole),
]


# ---- a saved game in the player's folder --------------------------------------
# The developer's demo list names a saved game ("d" in the menu loads it);
# a named pipe, a folder or a sparse file of 4 GB stands in its place. The
# load is refused with the load error (the pipe never waited on, the large
# file never read), and the game goes on.

def saved_game_as(make):
    def damage(data, home):
        os.makedirs(user(home, "replays"))
        make(user(home, "replays", "damaged.replay"))
        with open(user(home, "replays", "DemoReplays.xml"), "w") as f:
            f.write('<Replay path="damaged" time="0"/>\n')
        developer_keys(data)
    return damage


# The board the "d" key opens writes Ann's file again with no power-up
# chosen, as for the saved game of random bytes above.
SAVED_GAME_CHANGES = {ANN_FILE: lambda before, after: only_choice_cleared(before, after)}

CASES += [
    Case("saved game as a named pipe", saved_game_as(new_pipe), "recovers", "Load error shown:", False, ["d"],
         changes=SAVED_GAME_CHANGES),
    Case("saved game as a folder", saved_game_as(new_folder), "recovers", "Load error shown:", False, ["d"],
         changes=SAVED_GAME_CHANGES),
    Case("saved game as a sparse file of 4 GB", saved_game_as(new_sparse(4 << 30)),
         "recovers", "is larger than any saved game", False, ["d"], changes=SAVED_GAME_CHANGES),
]


# ---- links at the files the game writes ----------------------------------------
# A link at the name of a file the game writes in the player's folder, to a
# file of the player's outside it: the trace files, the settings file, Ann's
# file (the developer's Ctrl+U makes her progress at every start) and every
# entry of the decoded sounds' cache. Before each of two starts the row makes
# its links again, each to a file holding what the name held (a text of the
# player's where it held nothing), dated 2001 so that no cache entry is taken
# as current. Each start must write every such file as its own, a regular
# file that replaces the link, and leave the file the link led to exactly as
# it was, bytes and time. trace2.txt is written once the first trace file is
# past its limit of 100000 bytes: that row's player list names so many players
# that its one trace line is. The developer's exports (on the trophy screen
# Ctrl+T the pictures into "_trophies/", Ctrl+W the texts; Ctrl+Shift+F11 the
# image memory report "_pal.txt") are a row of their own: the first start
# links the texts and learns the pictures' names, the second links them all.

LINK_TIME = 1000000000
# Players named in one trace line past the trace file's limit: 3200 of 30
# characters.
MANY_PLAYERS = 3200


class LinkedFilesCase(PlayerCase):
    """A row: the names below the user folder that get links (names(data,
    home)), and how many players the list names besides Bob and Ann."""

    def __init__(self, how, names, more_players=0):
        PlayerCase.__init__(self, LIST, how, None, "left")
        self.name = "a link at " + how
        self.menu_only = True
        self.names, self.more_players = names, more_players
        # What the start does at the menu (keyboard, start, the window's
        # place and size, the linked names): by default Ann's progress.
        self.act = make_progress


# The resource groups a start loads, before and by the loading thread.
START_GROUPS = ("LoadingScreen", "Init", "LoadingThread")


def sound_cache_names(data, home):
    """The sound cache's entries a start writes: those of the Ogg sounds the
    start's resource groups name."""
    with open(os.path.join(data, "properties", "resources.xml"), encoding="utf-8") as f:
        text = f.read()
    loaded = set()
    for group in START_GROUPS:
        for block in re.findall(r'<Resources id="%s">(.*?)</Resources>' % group, text, re.S):
            loaded.update(re.findall(r'<Sound\b[^>]*\bpath="([^"]+)"', block))
    return [os.path.relpath(path, user(home)) for path, _ in sound_cache_entries(data, home)
            if os.path.splitext(os.path.basename(path))[0] in loaded]


def linked_files_cases():
    exports = LinkedFilesCase("the developer's exports", lambda d, h: EXPORT_TEXTS + trophy_pictures(h))
    exports.act = export_all
    return [
        LinkedFilesCase("trace1.txt, the settings, Ann's file and every sound cache entry",
                        lambda d, h: ["trace1.txt", "registry.bin", ANN_FILE] + sound_cache_names(d, h)),
        LinkedFilesCase("trace2.txt", lambda d, h: ["trace2.txt"], MANY_PLAYERS),
        exports,
    ]


EXPORT_TEXTS = ["_pal.txt", "trophies.txt", "trophies_names.txt"]


def trophy_pictures(home):
    """The pictures an earlier export wrote, by name below the user folder."""
    folder = user(home, "_trophies")
    if not os.path.isdir(folder):
        return []
    return [os.path.join("_trophies", n) for n in sorted(os.listdir(folder)) if n.endswith(".png")]


# The menu's "Trophies" button, third of the bottom row (MainMenuRules.h),
# in the 1024 x 768 window; the trace lines of the trophy screen and of the
# exports.
TROPHIES_AT = (637, 705)
TROPHY_SCREEN_SHOWN = "Trophy screen shown"
PICTURES_EXPORTED = re.compile(r"Trophy export: ([1-9]\d*) pictures written to ")
TEXTS_EXPORTED = "Trophy export: texts written to "
MEMORY_REPORT_WRITTEN = "Image memory report written to "


def until_taken(start, act, done):
    """act() until done(start.said()) (a screen sliding in may not take it
    yet), again after a second each time, while the start runs; whether it
    was done."""
    while start.running():
        act()
        taken = time.monotonic() + 1.0
        while time.monotonic() < taken:
            if done(start.said()):
                return True
            time.sleep(0.05)
    return False


def export_all(keyboard, start, window, names):
    """The image memory report (Ctrl+Shift+F11), then the trophy screen (its
    button clicked until it shows; a click there where the button was hits
    nothing), its pictures (Ctrl+T) and its texts (Ctrl+W) exported; whether
    all were. The screen has the keys from its first update on: each key is
    pressed once, since an export of some 240 pictures takes seconds under
    the sanitizers and every press exports them all again."""
    if not until_taken(start, lambda: keyboard.type(["Control_L", "Shift_L", "F11"]),
                       lambda text: MEMORY_REPORT_WRITTEN in text) or \
            not until_taken(start, lambda: keyboard.click(window[0] + TROPHIES_AT[0], window[1] + TROPHIES_AT[1]),
                            lambda text: TROPHY_SCREEN_SHOWN in text):
        return False
    keyboard.type(["Control_L", "t"])
    if not start.wait_for(lambda text: PICTURES_EXPORTED.search(text) is not None):
        return False
    keyboard.type(["Control_L", "w"])
    return start.wait_for(lambda text: TEXTS_EXPORTED in text)


def make_progress(keyboard, start, window, names):
    """Ann's progress (the developer's Ctrl+U); whether it was made."""
    keyboard.type(["Control_L", "u"])
    return start.wait_for(lambda text: UNLOCKED_MARK in text)


PLAYER_CASES += linked_files_cases()


def link_outside(home, names, outside, pristine):
    """A link at each name to a file of its own in outside, holding what
    pristine holds for the name (else a text of the player's), dated
    LINK_TIME; the files the links lead to, by name."""
    targets = {}
    for number, name in enumerate(names):
        target = os.path.join(outside, "%d-%s" % (number, os.path.basename(name)))
        write(target, pristine.get(name, ("the player's own %s\n" % name).encode()))
        os.utime(target, (LINK_TIME, LINK_TIME))
        path = user(home, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.lexists(path):
            os.remove(path)
        os.symlink(target, path)
        targets[name] = target
    return targets


def start_beside_links(command, data, home, env):
    """A Start that leaves the links the row made at the trace files' names:
    Start removes the trace of a start before it in the folder it is given,
    here a folder of its own beside the user folder, and reads the trace of
    the user folder. A trace file there that is no link is an earlier start's
    and goes first."""
    for name in ("trace1.txt", "trace2.txt"):
        if os.path.lexists(user(home, name)) and not os.path.islink(user(home, name)):
            os.remove(user(home, name))
    aside = os.path.join(os.path.dirname(home), "start")
    os.makedirs(aside, exist_ok=True)
    start = Start(command, data, aside, env)
    start.home = home
    return start


def run_linked_files(case, program, data, home, root, env, account):
    write_user_folder(home)
    if case.more_players:
        write(user(home, LIST.name), list_of([(players.BOB, "Bob"), (players.ANN, "Ann")] +
                                             [(100 + i, "Player %04d of a long list ..." % i)
                                              for i in range(case.more_players)]))
    # What the row's files held before the first start: each start finds
    # them so again (a file a start made, such as the trace, is never taken
    # into the next).
    pristine = {n: read_bytes(user(home, n)) for n in case.names(data, home) if os.path.isfile(user(home, n))}
    outside = os.path.join(root, "outside")
    os.makedirs(outside)
    failures = []
    for which in ("first", "second"):
        # Asked again: the second start links what the first start made.
        names = case.names(data, home)
        targets = link_outside(home, names, outside, pristine)
        start = start_beside_links(as_command(program, home, root, env, account), data, home, env)
        acted = False
        if start.wait_for(lambda text: MENU_MARK.decode() in text):
            keyboard = Keyboard()
            acted = case.act(keyboard, start, keyboard.point_at_window(env), names)
            keyboard.close()
        status = start.quit()
        if status != 0 or not acted:
            failures.append("%s start: status %r, the keys' files %s" % (which, status,
                                                                       "written" if acted else "not written"))
        for name, target in targets.items():
            was = pristine.get(name, ("the player's own %s\n" % name).encode())
            if read_bytes(target) != was or os.stat(target).st_mtime != LINK_TIME:
                failures.append("%s start: the file a link at %s led to changed" % (which, name))
            if not stat.S_ISREG(os.lstat(user(home, name)).st_mode):
                failures.append("%s start: %s not written as a file of its own" % (which, name))
    return failures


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
    # Players at the start of the adventure: the menu has nothing to
    # announce, so a start without play changes no player's file.
    folder = user(home)
    os.makedirs(os.path.join(folder, "users"))
    profile = players.trailer(players.fx.profile(13, levels_reached=0))
    files = {
        os.path.join("users", "users.dat"): players.player_list(),
        os.path.join("users", "user%d.dat" % players.ANN): profile,
        os.path.join("users", "user%d.dat" % players.BOB): profile,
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


# Larger than any player file the game writes: not read whole.
LARGE_FILE = 1 << 20


def player_files(home):
    """What lies in the player folder and in the settings file's place (and
    beside it, kept aside), by name below the user folder: a folder, or a
    file's bytes."""
    names = [os.path.join("users", n) for n in sorted(os.listdir(user(home, "users")))]
    names += ["registry.bin", "registry.bin.bad", "registry.bin.bad2", "registry.bin.bad%d" % KEPT_COPIES]
    out = {}
    for name in names:
        path = user(home, name)
        try:
            info = os.lstat(path)
        except FileNotFoundError:
            continue
        if stat.S_ISREG(info.st_mode) and info.st_size > LARGE_FILE:
            # Known by the file itself: kept aside by a rename, it is the
            # same file under the new name.
            out[name] = ("large file", info.st_dev, info.st_ino, info.st_size)
        elif stat.S_ISREG(info.st_mode):
            out[name] = ("file", read_bytes(path))
        else:
            out[name] = ("folder" if stat.S_ISDIR(info.st_mode) else
                         "named pipe" if stat.S_ISFIFO(info.st_mode) else "other",)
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


def processor_time(pid):
    """The processor time in seconds a process has spent, all its threads
    and the children it has waited for; None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    # utime, stime, cutime, cstime: the 14th to the 17th fields.
    return sum(int(v) for v in fields[11:15]) / os.sysconf("SC_CLK_TCK")


class Start:
    """A start of the program, with what it printed and traced so far. The
    trace of a start before it is removed first. Each wait (wait_for, the
    quit, a row's own loop on running()) lasts until its event or a hang
    (LIMIT_S, HANG_CPU_S; a limit above LIMIT_S lengthens it for this
    start, one below counts as LIMIT_S). A start found hung is killed at its
    quit, and what it said then names the hang."""

    def __init__(self, command, data, home, env, limit=LIMIT_S):
        self.home = home
        self.log = os.path.join(home, "stderr.txt")
        for name in ("trace1.txt", "trace2.txt"):
            if os.path.exists(user(home, name)):
                os.remove(user(home, name))
        self.limit = max(limit, LIMIT_S)
        self.hang = None
        with open(self.log, "wb") as err:
            self.game = subprocess.Popen(command + ["-changedir=" + data], cwd=home, env=env,
                                         stdout=subprocess.DEVNULL, stderr=err)
        self.begin()

    def begin(self):
        """A new wait: the allowance against a hang starts again."""
        self.began = time.monotonic()
        self.began_spent = processor_time(self.game.pid) or 0.0

    def hung(self):
        """Whether the wait under way has lasted past any need (the reason
        is kept for what the start said)."""
        if self.hang is None:
            spent = processor_time(self.game.pid)
            if spent is not None and spent - self.began_spent > HANG_CPU_S:
                self.hang = "spent %.0f s of processor time in one wait" % (spent - self.began_spent)
            elif time.monotonic() - self.began > self.limit:
                self.hang = "waited %d s for one event" % self.limit
        return self.hang is not None

    def said(self):
        with open(self.log, "rb") as f:
            text = (f.read() + trace(self.home)).decode("utf-8", "replace")
        if self.hang is not None:
            text += "\n[damaged_data.py: the start was stopped as hung: it %s]\n" % self.hang
        return text

    def running(self):
        return self.game.poll() is None and not self.hung()

    def wait_for(self, ready):
        """Waits until ready(what the start said) holds; whether it did (also
        when it holds once the program has ended)."""
        self.begin()
        while self.running():
            if ready(self.said()):
                return True
            time.sleep(0.05)
        return ready(self.said())

    def quit(self):
        """The program's status (None when it had to be killed)."""
        if self.game.poll() is None and self.hang is None:
            # SDL turns the signal into its quit event: the program quits as
            # the player would (and its leak check runs at the exit).
            self.game.send_signal(signal.SIGTERM)
            self.begin()
            while self.running():
                time.sleep(0.05)
        if self.game.poll() is None:
            self.game.kill()
            self.game.wait()
            return None
        return self.game.returncode


def run(command, data, home, env, keys, message):
    """Starts the program; answers (status or None, what it printed and
    traced, menu seen). With keys, they are pressed once the menu is up; the
    quit waits for the message then."""
    start = Start(command, data, home, env)
    seen = start.wait_for(lambda text: MENU_MARK.decode() in text)
    if seen and keys and start.running():
        keyboard = Keyboard()
        keyboard.point_at_window(env)
        keyboard.type(keys)
        keyboard.close()
        start.wait_for(lambda text: message in text)
    status = start.quit()
    return status, start.said(), seen


def only_choice_cleared(before, after):
    """Ann's file, written again with no power-up chosen and else as it was."""
    was, now = players.read_profile(before[:-16]), players.read_profile(after[:-16])
    return now["selected"] == 0 and {k: v for k, v in was.items() if k != "selected"} == \
        {k: v for k, v in now.items() if k != "selected"}


def check(name, expect, message, status, printed, seen, before, after, changes):
    failures = []
    if status is None:
        failures.append("hung: stopped by a kill")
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
    for file, entry in before.items():
        if after.get(file) == entry:
            continue
        if file in changes and entry[0] == "file" and after.get(file, ("",))[0] == "file":
            if changes[file](entry[1], after[file][1]):
                continue
            failures.append("file %s not changed as the keys change it" % file)
            continue
        # Kept aside (moved, or copied before a save) with its bytes.
        if entry[0] == "file" and after.get(file + ".bad") == entry:
            continue
        failures.append("file %s changed" % file)
    if failures:
        return ["%s: %s\n%s" % (name, "; ".join(failures), printed[-2000:])]
    return []


# ---- a row of the player's own files ---------------------------------------

def string_table(data):
    """The data set's string table, entries in their order (the game's
    numbering)."""
    with open(os.path.join(data, "properties", "strings.xml"), encoding="utf-8") as f:
        text = f.read()
    entries = re.findall(r"<String\b[^>]*?(?:/>|>(.*?)</String>)", text, re.S)
    return [html.unescape(e.replace("&cr;", "\n")) for e in entries]


def copies(case, before, second):
    """The kept copies of the damaged file the case expects after a start
    (the second one's damage empties the file), by name: their bytes."""
    if case.outcome == "left":
        return {}
    kept = {case.file.name + ".bad": before[case.file.name]}
    if second and case.again is not None:
        kept[case.file.name + ".bad2"] = ("file", b"")
    return kept


def notice(strings, home, case, second=False):
    """The exact line the game traces when it shows the case's notice."""
    path = user(home, case.file.name)
    aside = path + (".bad2" if second and case.again is not None else ".bad")
    text = strings[PROBLEM_TEXTS[case.problem]].replace("%s1", path).replace("%s2", aside)
    if case.then is not None:
        text += " " + strings[case.then]
    return NOTICE_MARK + " " + text


def lines(text, start):
    return [line for line in text.splitlines() if line.startswith(start)]


def play(command, data, home, env, told, keys, told_after=0):
    """One start: the notices told over the menu (each answered with Escape
    once shown), then each (keys, the trace line they bring), the notices
    those bring, and the quit. Answers (status or None, what it printed and
    traced, menu seen). keys None: the start ends once the players are read,
    before the menu (seen then tells that they were read before the program
    ended or hung)."""
    start = Start(command, data, home, env)
    seen = False
    if keys is None:
        # A start that waits for good (on a pipe) reads the players only
        # once the quit's signal breaks the wait: it must read them before.
        seen = start.wait_for(lambda text: lines(text, "Players of users/users.dat:"))
    elif start.wait_for(lambda text: MENU_MARK.decode() in text):
        seen = True
        keyboard = Keyboard()
        keyboard.point_at_window(env)

        def answer(first, count):
            for i in range(first, first + count):
                if not start.wait_for(lambda text: len(lines(text, NOTICE_MARK)) > i):
                    return
                keyboard.type(["Escape"])
                start.wait_for(lambda text: len(lines(text, NOTICE_CLOSED)) > i)

        answer(0, told)
        for pressed, mark in keys:
            if callable(pressed):
                pressed(keyboard, start, env)
            else:
                keyboard.type(pressed)
            if mark is not None:
                start.wait_for(lambda text: mark in text)
        answer(told, told_after)
        keyboard.close()
    status = start.quit()
    return status, start.said(), seen


def profile_summary(data):
    """Ann's file as the game writes it: its trailer checked, then the
    version, the level and mission record names and the levels reached."""
    body, tail = data[:-16], data[-16:]
    if not hmac.compare_digest(hmac.new(players.KEY, body, "md5").digest(), tail):
        return "no valid trailer"
    r = players.Reader(body)
    version = r.i32()
    names = []
    for _ in range(2):
        group = []
        for _ in range(r.u32()):
            group.append(r.string())
            ref = r.i32()
            if ref == -1:
                r.s8()
                r.i32()
                has_perfect, has_attempts = r.boolean(), r.boolean()
                r.align()
                if has_perfect:
                    r.i32()
                if has_attempts:
                    r.u8()
        names.append(sorted(group))
    return version, names[0], names[1], r.i32()


def list_entries(data):
    """The players a list names: [(id, name)]; None for bytes that are no
    list (a damaged one left where it was)."""
    r = players.Reader(data)
    try:
        r.i32()
        r.i32()
        return [(r.i32(), r.string()) for _ in range(r.i32())]
    except ValueError:
        return None


def current_player(data):
    """The player the settings name (name, id); None for bytes that are no
    settings file (a damaged one left where it was)."""
    try:
        tree = players.read_registry(data)
    except ValueError:
        return None
    path = ("SOFTWARE", "Morvi", "Glimmerfall")
    return players.setting(tree, path, "UserProfile"), players.setting(tree, path, "UserProfileInt")


def expected_files(case, before, after, progress, second=False):
    """What is wrong with the files after a start, as the case expects them
    (before: as the damage left them; progress: Ann unlocked every level;
    second: after the second start)."""
    damaged = case.file.name
    left = case.outcome == "left"
    kept = copies(case, before, second)
    problems = []

    def expect(name, what, ok):
        if not ok:
            problems.append("%s: %s, found %s" % (name, what, describe(after.get(name))))

    for name in sorted(set(before) | set(after)):
        entry = after.get(name)
        data = entry[1] if entry and entry[0] == "file" else None
        if name in kept:
            continue
        if name == damaged and left:
            expect(name, "left as it was", entry == before[name])
        elif name == LIST.name and case.file is LIST:
            expect(name, "the list made again naming Bob and Ann",
                   data is not None and list_entries(data) == [(players.BOB, "Bob"), (players.ANN, "Ann")])
        elif name == ANN_FILE and (progress or case.file is PROFILE):
            afresh = case.file is PROFILE and case.outcome == "aside"
            if not progress and afresh:
                expect(name, "no file for Ann afresh before she plays", entry is None)
                continue
            records = ([], []) if afresh else (sorted(k for k, _ in players.fx.LEVELS),
                                               sorted([k for k, _ in players.fx.MISSIONS] +
                                                      [players.fx.SHARED_MISSION]))
            want = (13,) + records + (137 if progress else 0,)
            expect(name, "Ann%s with %s" % (" afresh" if afresh else "", "every level" if progress else "none"),
                   data is not None and profile_summary(data) == want)
        elif name == NET_LIST.name and case.file is NET_LIST:
            expect(name, "a list this program wrote", data is not None and data[:8] == struct.pack("<ii", 2, 2))
        elif name == SCORES.name and case.file is SCORES:
            expect(name, "no list before a real score", entry is None)
        elif name == SETTINGS.name:
            expect(name, "settings naming Ann", data is not None and current_player(data) == (b"Ann", players.ANN))
        else:
            expect(name, "unchanged", entry == before.get(name))
    for name, entry in kept.items():
        expect(name, "the damaged file kept aside", after.get(name) == entry)
    return problems


def describe(entry):
    if entry is None:
        return "nothing"
    if entry[0] != "file":
        return "a " + entry[0]
    return "%d bytes" % len(entry[1])


def check_start(case, which, status, printed, seen, quick, strings, home):
    """What is wrong with a start's run and what it said."""
    problems = []
    if status != 0:
        problems.append("%s start: status %r" % (which, status))
    if not seen:
        problems.append("%s start: %s" % (which, "the players were not read" if quick else
                                          "the menu did not come up"))
    players_lines = lines(printed, "Players of users/users.dat:")
    if players_lines != [PLAYERS_MARK]:
        problems.append("%s start offers %r, not %r" % (which, players_lines, PLAYERS_MARK))
    if quick:
        return problems
    second = which == "second"
    told = [notice(strings, home, case, second)] \
        if not second or case.outcome == "left" or case.again is not None else []
    if sorted(lines(printed, NOTICE_MARK)) != told:
        problems.append("%s start told %r, not %r" % (which, lines(printed, NOTICE_MARK), told))
    return problems


def run_player_case(case, program, data, home, root, env, account, quick):
    """Both starts of a row (as the account when given); the failures."""
    if isinstance(case, NewPlayerCase):
        return run_new_player_case(case, program, data, home, env)
    if isinstance(case, LinkedFilesCase):
        failures = run_linked_files(case, program, data, home, root, env, account)
        return ["%s: %s" % (case.name, "; ".join(failures))] if failures else []
    if isinstance(case, DiskAndNamesCase):
        failures = case.run(case, program, data, home, root, env, account)
        return ["%s: %s" % (case.name, "; ".join(failures))] if failures else []
    strings = string_table(data)
    write_user_folder(home)
    case.damage(user(home, case.file.name))
    before = player_files(home)
    command = [program]
    if account is not None:
        # The game runs as another user: the folders become its own.
        command = hand_over(root, home, env, account) + command
    failures = []
    # The network list is read when the duel starts: its notice comes then
    # (a start that tells none waits for the list's players instead).
    def duel(told):
        return [(["1"], None if told else NET_PLAYERS_MARK)] if case.net else []

    told = (0, 1) if case.net else (1, 0)
    keys = None if quick else [(["Control_L", "u"], UNLOCKED_MARK)] + duel(True)
    status, printed, seen = play(command, data, home, env, told[0], keys, told[1])
    failures += check_start(case, "first", status, printed, seen, quick, strings, home)
    failures += ["after the first start, " + p for p in expected_files(case, before, player_files(home), not quick)]
    # A quick start before the menu tells nothing on screen: a second one
    # on a file left as it is would find it as the first did.
    if not (quick and case.outcome == "left"):
        if case.again is not None:
            case.again(user(home, case.file.name))
        again = told if case.outcome == "left" or case.again is not None else (0, 0)
        status, printed, seen = play(command, data, home, env, again[0], None if quick else duel(again[1]),
                                     again[1])
        failures += check_start(case, "second", status, printed, seen, quick, strings, home)
        # Ann's file emptied at the second start: she starts afresh again.
        progress = not quick and not (case.again is not None and case.file is PROFILE)
        failures += ["after the second start, " + p
                     for p in expected_files(case, before, player_files(home), progress, True)]
    if failures:
        return ["%s: %s\n%s" % (case.name, "; ".join(failures), printed[-2000:])]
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


def as_account(account):
    """The command prefix that runs a command as the account."""
    uid, gid = account
    return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid, "--clear-groups", "--"]


def reaches(account, program, data_set):
    """Whether the account can run the program and read the data set where
    they are (a checkout in a folder only root may enter hides them)."""
    test = as_account(account) + ["test", "-x", program, "-a", "-r",
                                  os.path.join(data_set, "properties", "params.xml")]
    return subprocess.run(test, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def reachable_build(program, data_set, folder):
    """The program and the data set again inside folder, which every user
    may enter: hard links where the file system allows, else copies (files
    only root may read stay so); the new program and data set paths."""
    os.chmod(folder, 0o755)
    target = os.path.join(folder, "Glimmerfall")
    link_or_copy(program, target)
    shutil.copytree(data_set, os.path.join(folder, "data"), copy_function=link_or_copy, symlinks=True)
    for parent, folders, _ in os.walk(folder):
        for name in folders:
            os.chmod(os.path.join(parent, name), 0o755)
    return target, os.path.join(folder, "data")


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
    return as_account(account)


def linked_data_set(data_set, data):
    """The data set as links to its folders and files, but for the
    parameters, a copy with the developer keys on: player rows damage only
    the user folder."""
    os.makedirs(data)
    for name in os.listdir(data_set):
        if name != "properties":
            os.symlink(os.path.join(data_set, name), os.path.join(data, name))
    properties = os.path.join(data, "properties")
    os.makedirs(properties)
    for name in os.listdir(os.path.join(data_set, "properties")):
        source = os.path.join(data_set, "properties", name)
        if name == "params.xml":
            shutil.copyfile(source, os.path.join(properties, name))
        else:
            os.symlink(source, os.path.join(properties, name))
    developer_keys(data)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    quick = "--quick" in sys.argv
    ci = "--ci" in sys.argv
    if len(args) < 2:
        sys.exit(__doc__)
    program, data_set = os.path.abspath(args[0]), os.path.abspath(args[1])
    wanted = args[2:]
    if "--names-and-disk" in sys.argv:
        wanted = [c.name for c in PLAYER_CASES if isinstance(c, DiskAndNamesCase)]
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 +extension GLX",
                               sys.executable, os.path.abspath(__file__)] + sys.argv[1:])
    if ci:
        cases = []
        sizes = "--sizes" in sys.argv
        player_cases = [c for c in PLAYER_CASES
                        if not c.net and not c.menu_only and c.size_or_kind == sizes and
                        (not wanted or c.file.what in wanted)]
    else:
        cases = [c for c in CASES if (not quick or c.quick) and (not wanted or c.name in wanted)]
        player_cases = [c for c in PLAYER_CASES if not quick and (not wanted or c.name in wanted)]
    if not cases and not player_cases:
        sys.exit("no such case: %s" % ", ".join(wanted))
    account = unprivileged_account() if os.geteuid() == 0 else None
    # Rows run as the account need the program and the data set where it
    # can reach them.
    mirror = None
    account_program, account_data_set = program, data_set
    if account is not None and any(c.unprivileged for c in cases + player_cases) and \
            not reaches(account, program, data_set):
        mirror = tempfile.mkdtemp(prefix="glimmer-damaged-build-")
        account_program, account_data_set = reachable_build(program, data_set, mirror)
    try:
        failures, skipped = run_cases(cases, player_cases, program, data_set, account, account_program,
                                      account_data_set, ci)
    finally:
        if mirror is not None:
            shutil.rmtree(mirror, ignore_errors=True)
    total = len(cases) + len(player_cases)
    print("%d passed, %d failed, %d skipped" % (total - len(failures) - skipped, len(failures), skipped))
    if failures:
        sys.exit("\n".join(failures))


def run_cases(cases, player_cases, program, data_set, account, account_program, account_data_set, ci):
    """Every row; the failures and the number skipped."""
    failures = []
    skipped = 0
    for case in cases + player_cases:
        if case.unprivileged and os.geteuid() == 0 and account is None:
            print("%-40s skipped: run as root without setpriv or an unprivileged account" % case.name)
            skipped += 1
            continue
        case_account = account if case.unprivileged and os.geteuid() == 0 else None
        case_program = account_program if case_account else program
        case_data_set = account_data_set if case_account else data_set
        root = tempfile.mkdtemp(prefix="glimmer-damaged-")
        lock = open(DUEL_LOCK, "a") if case.net else None
        try:
            if lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
            data = os.path.join(root, "data")
            home = os.path.join(root, "home")
            env = dict(os.environ, XDG_DATA_HOME=home, HOME=home, GLIMMER_FILE_KEY=players.KEY.hex(),
                       SDL_AUDIODRIVER="dummy", GLIMMER_HEADLESS="1", LIBGL_ALWAYS_SOFTWARE="1")
            started = time.monotonic()
            if isinstance(case, PlayerCase):
                # Starts that end before the menu need no developer keys.
                if ci:
                    data = case_data_set
                else:
                    linked_data_set(case_data_set, data)
                failed = run_player_case(case, case_program, data, home, root, env, case_account, ci)
                print("%-44s %s in %.1f s" % (case.name, "FAILED" if failed else "as expected",
                                              time.monotonic() - started))
                failures += failed
                continue
            shutil.copytree(case_data_set, data)
            write_user_folder(home)
            pristine = player_files(home)
            case.damage(data, home)
            before = watched(pristine, player_files(home))
            command = [case_program]
            if case_account:
                command = hand_over(root, home, env, case_account) + command
            status, printed, seen = run(command, data, home, env, case.keys, case.message)
            failed = check(case.name, case.expect, case.message, status, printed, seen, before,
                           player_files(home), case.changes)
            failed += after_start_failures(case, data, home)
            failed = ["\n".join(failed)] if failed else []
            said = [line for line in printed.splitlines()
                    if line.startswith("Glimmerfall message") or (case.message and case.message in line)]
            print("%-40s %s in %.1f s%s" % (case.name, "FAILED" if failed else
                                            ("recovered" if seen else "ended with its message"),
                                            time.monotonic() - started,
                                            "".join("\n    " + line[:200] for line in said)))
            failures += failed
        finally:
            if lock:
                lock.close()
            shutil.rmtree(root, ignore_errors=True)
    return failures, skipped


if __name__ == "__main__":
    main()
