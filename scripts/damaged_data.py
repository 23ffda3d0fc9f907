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
import os
import random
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


# ---- cases ---------------------------------------------------------------
# name, damage(data folder, user folder), what the start must do ("fails":
# status 1 with the message; "recovers": the menu, then status 0; "either"),
# the message, quick (ends at start-up).

def user(home, *parts):
    return os.path.join(home, COMPANY, PRODUCT, *parts)


CASES = [
    ("levels.xml empty", lambda d, h: empty(os.path.join(d, "levels", "levels.xml")),
     "fails", "Levels.xml error: No adventure missions.", False),
    ("levels.xml cut", lambda d, h: cut(os.path.join(d, "levels", "levels.xml")),
     "fails", "Levels.xml error", False),
    ("levels.xml bit-flipped", lambda d, h: flip_bits(os.path.join(d, "levels", "levels.xml"), 1),
     "either", "Levels.xml error", False),
    ("level file of random bytes", lambda d, h: random_bytes(first_level(d), 2, 4096),
     "recovers", "", False),
    ("manifest cut", lambda d, h: cut(os.path.join(d, "properties", "resources.xml")),
     "fails", "resources.xml", True),
    ("manifest bit-flipped", lambda d, h: flip_bits(os.path.join(d, "properties", "resources.xml"), 3),
     "either", "", True),
    ("player file cut", lambda d, h: cut(user(h, "users", "user%d.dat" % players.ANN)),
     "recovers", "user%d.dat is damaged" % players.ANN, False),
    # A changed byte under a keyed trailer that no longer matches is read as
    # a player whose file is not vouched for: no message, nothing lost.
    ("player file bit-flipped", lambda d, h: flip_bits(user(h, "users", "user%d.dat" % players.ANN), 4, 1),
     "recovers", "", False),
    ("player list cut", lambda d, h: cut(user(h, "users", "users.dat")),
     "recovers", "users.dat is damaged", False),
    ("settings file cut", lambda d, h: cut(user(h, "registry.bin")),
     "recovers", "registry.bin is damaged", False),
    ("saved game of random bytes",
     lambda d, h: (os.makedirs(user(h, "replays"), exist_ok=True),
                   random_bytes(user(h, "replays", "damaged.replay"), 5, 716)),
     "recovers", "", False),
    ("loading picture cut", lambda d, h: cut_loading_picture(d),
     "fails", "", True),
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


def run(program, data, home, env):
    """Starts the program; answers (status or None, what it printed and
    traced, menu seen)."""
    log = os.path.join(home, "stderr.txt")
    with open(log, "wb") as err:
        game = subprocess.Popen([program, "-changedir=" + data], cwd=home, env=env,
                                stdout=subprocess.DEVNULL, stderr=err)
        # The program's own end or the menu's appearance is the event to
        # wait for; the limit only stops a run that hangs.
        deadline = time.monotonic() + LIMIT_S
        seen = False
        while time.monotonic() < deadline and game.poll() is None:
            if menu_shown(home):
                seen = True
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
    with open(log, "rb") as f:
        printed = f.read()
    return status, (printed + trace(home)).decode("utf-8", "replace"), seen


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
    for name, damage, expect, message, _ in cases:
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
            status, printed, seen = run(program, data, home, env)
            failed = check(name, expect, message, status, printed, seen, before, player_files(home))
            said = [line for line in printed.splitlines() if line.startswith("Glimmerfall message")]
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
