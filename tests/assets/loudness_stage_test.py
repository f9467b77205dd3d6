#!/usr/bin/env python3
"""The asset build's loudness stage on a small tree of its own: a quiet voice, a loud tune and a
short click come out at their kinds' targets under their ceilings, a second run takes every
file from the cache, and a file that cannot reach its target stops the build naming it."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "tools")
sys.path.insert(0, TOOLS)
import loudness  # noqa: E402


def tone(path, seconds, freq, gain_db):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["sox", "-R", "-q", "-n", "-r", "22050", "-c", "1", "-C", "3", path, "synth", str(seconds),
                    "sine", str(freq), "fade", "q", "0.01", str(seconds), "0.01", "gain", str(gain_db)], check=True)


class LoudnessStage(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kb_loudness_")
        self.out = os.path.join(self.tmp, "tree")
        self.cache = os.path.join(self.tmp, "cache")
        self.make_tree()
        self.lines = []

    def make_tree(self):
        """What the build's earlier steps leave: a quiet voice of a new language, a loud tune, a click."""
        tone(os.path.join(self.out, "sfx/voices_xx/bendera/1/1/1.ogg"), 1.2, 300, -30)
        tone(os.path.join(self.out, "sfx/theme.ogg"), 5.0, 220, -3)
        tone(os.path.join(self.out, "sfx/touch.ogg"), 0.08, 900, -20)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_every_kind_reaches_its_target_and_the_cache_is_used(self):
        rows = {r[0]: r for r in loudness.run(self.out, self.cache, 2, log=self.lines.append)}
        self.assertEqual(sorted(rows), ["sfx/theme.ogg", "sfx/touch.ogg", "sfx/voices_xx/bendera/1/1/1.ogg"])
        for rel, want in (("sfx/voices_xx/bendera/1/1/1.ogg", "voice"), ("sfx/theme.ogg", "music"),
                          ("sfx/touch.ogg", "effect")):
            kind, target, ceiling = loudness.kind_of(rel)
            self.assertEqual(kind, want, rel)
            i, tp = loudness.measure(os.path.join(self.out, rel))  # the file as it now lies in the tree
            self.assertLessEqual(abs(i - target), loudness.TOLERANCE_LU, rel)
            self.assertLessEqual(tp, ceiling, rel)
            self.assertGreater(abs(rows[rel][4] - target), 3.0, rel + " was already on target")
        # one line per kind in the table
        self.assertEqual(len([l for l in self.lines if re.match(r"^  (voice|music|effect) ", l)]), 3)
        # the next build makes the same files again: every one comes from the cache
        cached = sorted(os.listdir(self.cache))
        self.make_tree()
        called = []
        saved = loudness.normalise
        loudness.normalise = lambda *a: called.append(a) or saved(*a)
        try:
            loudness.run(self.out, self.cache, 2, log=self.lines.append)
        finally:
            loudness.normalise = saved
        self.assertEqual(called, [])
        self.assertEqual(sorted(os.listdir(self.cache)), cached)

    def test_a_file_that_cannot_reach_its_target_stops_the_build(self):
        # A ceiling no gain can keep a -16 LUFS sine under: the limiter gives up loudness.
        saved = loudness.KINDS
        loudness.KINDS = [("voice", re.compile(r"^sfx/voices_"), -16.0, -24.0)] + saved[1:]
        try:
            with self.assertRaises(SystemExit) as e:
                loudness.run(self.out, self.cache, 2, log=self.lines.append)
        finally:
            loudness.KINDS = saved
        self.assertIn("sfx/voices_xx/bendera/1/1/1.ogg", str(e.exception))
        self.assertIn("off their loudness target", str(e.exception))


if __name__ == "__main__":
    unittest.main(verbosity=2)
