#!/usr/bin/env python3
"""End to end: the real program on player files this script writes.

Writes, into a fresh user data folder, a player list with Bob (id 2) and Ann
(id 5), their profile files with keyed trailers, and settings that make Ann
the current player; Ann's file is of data version 11, which the program
reads and, having set her hint flags on the way, saves again at quit as
version 13. Runs the program under X (xvfb-run when there is no display),
asks it to quit once its window is up, then checks with Python's hmac and
an independent reader that Ann is the current player in the settings and
that her data came back intact under a valid trailer.

  player_files_e2e.py <Glimmerfall executable>
"""
import hmac
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "data"))
import make_profile_fixtures as fx  # noqa: E402

KEY = bytes(range(1, 33))  # GLIMMER_FILE_KEY for this run: 32 bytes
COMPANY, PRODUCT = "Morvi Games", "Glimmerfall"
ANN, BOB = 5, 2
STRING, BINARY, NUMBER = 1, 3, 4


def trailer(data):
    return data + hmac.new(KEY, data, "md5").digest()


def lark_string(text):
    data = text.encode("latin-1")
    return struct.pack("<H", len(data)) + data


def player_list():
    out = struct.pack("<iii", 2, ANN, 2)
    for pid, name in ((BOB, "Bob"), (ANN, "Ann")):
        out += struct.pack("<i", pid) + lark_string(name)
    return out + struct.pack("<i", 1)


# ---- the settings file ----------------------------------------------------

def name_bytes(name):
    data = name.encode("utf-8")
    return struct.pack("<H", len(data)) + data


def key_record(subkeys, values):
    out = bytes([(1 if subkeys else 0) | (2 if values else 0)])
    if subkeys:
        out += struct.pack("<i", len(subkeys))
        for name in sorted(subkeys, key=str.lower):
            out += name_bytes(name) + struct.pack("<i", -1) + key_record(*subkeys[name])
    if values:
        out += struct.pack("<i", len(values))
        for name in sorted(values, key=str.lower):
            kind, payload = values[name]
            out += name_bytes(name) + struct.pack("<i", -1) + bytes([kind])
            out += struct.pack("<I", payload) if kind == NUMBER else struct.pack("<H", len(payload)) + payload
    return out


def registry(values):
    tree = ({"SOFTWARE": ({"Morvi": ({"Glimmerfall": ({}, values)}, {})}, {})}, {})
    return struct.pack("<i", 2) + b"MVRF" + key_record(*tree)


class Reader:
    def __init__(self, data):
        self.data, self.pos, self.bit = data, 0, 8
        self.byte = 0

    def take(self, n):
        self.bit = 8
        if self.pos + n > len(self.data):
            raise ValueError("short data at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def u8(self):
        return self.take(1)[0]

    def s8(self):
        return struct.unpack("<b", self.take(1))[0]

    def f32(self):
        return struct.unpack("<f", self.take(4))[0]

    def string(self):
        return self.take(struct.unpack("<H", self.take(2))[0]).decode("latin-1")

    def boolean(self):
        if self.bit == 8:
            self.byte = self.take(1)[0]
            self.bit = 0
        value = (self.byte >> self.bit) & 1
        self.bit += 1
        return bool(value)

    def align(self):
        self.bit = 8


def read_registry(data):
    r = Reader(data)
    assert r.i32() == 2 and r.take(4) == b"MVRF", "settings file header"

    def key():
        flags = r.u8()
        subkeys, values = {}, {}
        if flags & 1:
            for _ in range(r.i32()):
                name = r.take(struct.unpack("<H", r.take(2))[0]).decode("utf-8")
                r.i32()
                subkeys[name.lower()] = key()
        if flags & 2:
            for _ in range(r.i32()):
                name = r.take(struct.unpack("<H", r.take(2))[0]).decode("utf-8")
                r.i32()
                kind = r.u8()
                values[name.lower()] = r.u32() if kind == NUMBER else r.take(struct.unpack("<H", r.take(2))[0])
        return subkeys, values

    return key()


def setting(tree, path, name):
    for part in path:
        tree = tree[0][part.lower()]
    return tree[1].get(name.lower())


# ---- the game profile, version 13, read independently -----------------------

def read_profile(data):
    r = Reader(data)
    version = r.i32()
    assert version == 13, "written as version %d" % version
    records = []

    def record():
        ref = r.i32()
        if ref != -1:
            return records[ref]
        rec = {"shots": r.s8(), "score": r.i32()}
        has_perfect, has_attempts = r.boolean(), r.boolean()
        r.align()
        rec["perfect"] = r.i32() if has_perfect else 0
        rec["attempts"] = r.u8() if has_attempts else 0
        records.append(rec)
        return rec

    p = {"levels": {}, "missions": {}}
    for group in ("levels", "missions"):
        for _ in range(r.u32()):
            name = r.string()
            p[group][name] = record()
    p["reached"] = r.i32()
    count = r.u32()
    p["flags"] = {i for i in range(count) if r.boolean()}
    r.align()
    p["float"] = r.f32()
    r.f32()
    r.string()
    r.string()
    p["rank_up"], p["spare1"], has_gold, p["spare2"], has_order = (r.boolean() for _ in range(5))
    r.align()
    p["gold"] = r.i32() if has_gold else 0
    p["order"] = [r.i32() for _ in range(r.u32())] if has_order else []
    p["notice"] = r.i32()
    p["orbs"] = r.u32()
    p["perfect_challenge"] = r.i32()
    p["gold_counts"] = [(r.i32(), r.i32()) for _ in range(r.u32())]
    assert r.i32() == -1, "own score list"
    scores = []
    for _ in range(r.u32()):
        bits = [r.boolean() for _ in range(5)]
        r.align()
        score = r.i32()
        level = r.u8() if bits[1] else 0
        assert not any(bits[2:]), "score list fields"
        scores.append((score, level))
    p["scores"] = scores
    p["bonus"] = r.u32()
    p["best_challenge"] = r.i32()
    p["duel"] = (r.i32(), r.u32(), r.u32(), r.u32())
    p["controls"] = (r.u8(), r.u8())
    p["selected"] = r.i32()
    assert r.pos == len(data), "%d bytes left" % (len(data) - r.pos)
    return p


def expect(what, got, want):
    if got != want:
        raise AssertionError("%s: %r, expected %r" % (what, got, want))


def check_ann(data):
    body, tail = data[:-16], data[-16:]
    expect("Ann's trailer", hmac.compare_digest(hmac.new(KEY, body, "md5").digest(), tail), True)
    p = read_profile(body)
    alpha = p["levels"]["Alpha"]
    expect("Alpha", (alpha["shots"], alpha["score"], alpha["perfect"], alpha["attempts"]), (5, 1000, 2, 7))
    expect("beta shots", p["levels"]["beta"]["shots"], 127)
    expect("MissionOne attempts", p["missions"]["MissionOne"]["attempts"], 255)
    expect("MissionTwo shares Alpha's record", p["missions"]["MissionTwo"] is alpha, True)
    expect("levels reached", p["reached"], 137)
    expect("hint flags (all but 33 from version 11)", p["flags"], set(range(41)) - {33})
    expect("float setting", p["float"], fx.FLOAT_SETTING)
    expect("spare flags", (p["spare1"], p["spare2"]), (True, True))
    expect("gold challenge levels", p["gold"], fx.GOLD_CHALLENGE)
    expect("power-up order", p["order"], fx.POWERUP_ORDER)
    expect("notice bits", p["notice"], fx.NOTICE_BITS)
    expect("orb pops", p["orbs"], fx.ORB_POPS)
    expect("perfect challenge levels", p["perfect_challenge"], fx.PERFECT_CHALLENGE)
    expect("gold counts", p["gold_counts"], fx.GOLD_COUNTS)
    expect("own scores", p["scores"], fx.SCORES)
    expect("bonus balls", p["bonus"], fx.BONUS_BALLS)
    expect("best challenge level", p["best_challenge"], fx.BEST_CHALLENGE)
    expect("duel", p["duel"], fx.DUEL)
    expect("controls", p["controls"], fx.CONTROLS)


# A wait for the program (its window, its exit) that lasts this long is a
# hang: far above what a start takes on a machine loaded past its cores.
HANG_S = 600


def window_shown(env):
    listing = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True)
    return "Glimmer Fall" in listing.stdout


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 +extension GLX",
                               sys.executable, os.path.abspath(__file__), program])
    home = tempfile.mkdtemp(prefix="glimmer-players-")
    try:
        folder = os.path.join(home, COMPANY, PRODUCT)
        users = os.path.join(folder, "users")
        os.makedirs(users)
        with open(os.path.join(users, "users.dat"), "wb") as f:
            f.write(player_list())
        with open(os.path.join(users, "user%d.dat" % ANN), "wb") as f:
            f.write(trailer(fx.profile(11)))
        bob = trailer(fx.profile(13))
        with open(os.path.join(users, "user%d.dat" % BOB), "wb") as f:
            f.write(bob)
        with open(os.path.join(folder, "registry.bin"), "wb") as f:
            f.write(registry({"UserProfile": (STRING, b"Ann"), "UserProfileInt": (NUMBER, ANN)}))

        env = dict(os.environ, XDG_DATA_HOME=home, HOME=home, GLIMMER_FILE_KEY=KEY.hex(),
                   SDL_AUDIODRIVER="dummy", GLIMMER_HEADLESS="1", LIBGL_ALWAYS_SOFTWARE="1")
        game = subprocess.Popen([program], cwd=home, env=env)
        # The window's appearance is the event to wait for, however long a
        # loaded machine takes to show it; only a program that hangs
        # (HANG_S) fails the run without one.
        hang = time.monotonic() + HANG_S
        while time.monotonic() < hang and game.poll() is None and not window_shown(env):
            time.sleep(0.1)
        expect("program still running with its window", game.poll() is None and window_shown(env), True)
        # SDL turns the signal into its quit event: the program quits as
        # the player would, saving on the way.
        game.send_signal(signal.SIGTERM)
        try:
            status = game.wait(timeout=HANG_S)
        except subprocess.TimeoutExpired:
            game.kill()
            status = "hung at its quit"
        expect("exit status", status, 0)

        with open(os.path.join(folder, "registry.bin"), "rb") as f:
            tree = read_registry(f.read())
        path = ("SOFTWARE", "Morvi", "Glimmerfall")
        expect("current player", setting(tree, path, "UserProfile"), b"Ann")
        expect("current player's id", setting(tree, path, "UserProfileInt"), ANN)
        with open(os.path.join(users, "user%d.dat" % ANN), "rb") as f:
            check_ann(f.read())
        with open(os.path.join(users, "user%d.dat" % BOB), "rb") as f:
            expect("Bob's file untouched", f.read(), bob)
        with open(os.path.join(users, "users.dat"), "rb") as f:
            expect("player list untouched", f.read(), player_list())
        print("1 passed, 0 failed")
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
