#!/usr/bin/env python3
"""The damaged-data table's starts wait for the program's events and stop
only one that hangs (damaged_data.py: Start, play, LIMIT_S, HANG_CPU_S).

A small shell program stands in for the game: it says what the game says
when it has read its players, and quits on SIGTERM as the game does. A
machine loaded far past its cores is a clock that runs fast against what the
program gets done: here the table's clock runs FAST times the real one, so a
step that takes the program a second or two takes a minute or more of that
clock.

  damaged_data_hang_test.py
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_data as table  # noqa: E402

PLAYERS = "Players of users/users.dat: 1 Bob; 2 Ann; current: 2"
# How much faster the table's clock runs than the real one.
FAST = 40


class FastClock:
    """The time module as the table sees it, its clock running fast."""

    def __init__(self, factor):
        self.factor = factor
        self.start = time.monotonic()

    def monotonic(self):
        return self.start + (time.monotonic() - self.start) * self.factor

    def sleep(self, seconds):
        time.sleep(seconds)


def program(script):
    """A stand-in for the game (the table adds -changedir=...)."""
    return ["sh", "-c", script, "game"]


# Reads its players only after a while and quits a while after the signal,
# as the sanitized game does on a loaded machine, spending next to no
# processor time.
SLOW = ("trap 'sleep 1.5; exit 0' TERM; sleep 1.5; echo '%s' >&2; "
        "while :; do sleep 0.1; done" % PLAYERS)


class HangGuard(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="glimmer-hang-guard-")
        self.real = table.time, getattr(table, "HANG_CPU_S", None)

    def tearDown(self):
        table.time, table.HANG_CPU_S = self.real
        shutil.rmtree(self.home, ignore_errors=True)

    def start(self, script, keys=None):
        return table.play(program(script), self.home, self.home, dict(os.environ), 0, keys)

    def test_a_start_that_takes_minutes_of_the_clock_but_goes_on_is_waited_for(self):
        table.time = FastClock(FAST)
        status, said, seen = self.start(SLOW)
        self.assertTrue(seen, said)
        self.assertEqual(table.lines(said, "Players of"), [PLAYERS])
        self.assertEqual(status, 0, said)
        self.assertNotIn("hung", said)

    def test_a_program_that_spins_without_its_event_is_stopped_as_hung(self):
        table.HANG_CPU_S = 1
        status, said, seen = self.start("while :; do :; done")
        self.assertFalse(seen)
        self.assertIsNone(status)
        self.assertIn("stopped as hung: it spent", said)

    def test_a_program_that_stands_still_without_its_event_is_stopped_as_hung(self):
        # LIMIT_S of this clock pass in well under a second.
        table.time = FastClock(table.LIMIT_S * 4)
        status, said, seen = self.start("while :; do sleep 0.1; done")
        self.assertFalse(seen)
        self.assertIsNone(status)
        self.assertIn("stopped as hung: it waited", said)

    def test_a_program_that_ends_before_its_event_is_no_hang(self):
        status, said, seen = self.start("echo 'Glimmerfall message: no data' >&2; exit 1")
        self.assertFalse(seen)
        self.assertEqual(status, 1)
        self.assertNotIn("hung", said)


if __name__ == "__main__":
    unittest.main()
