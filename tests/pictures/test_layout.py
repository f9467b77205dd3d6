#!/usr/bin/env python3
"""Checks the built pictures against the screens that use them.

    test_layout.py --assets BUILT_TREE --source assets/pictures

Reads only PNG headers (no drawing library needed): every path of names.txt must be a PNG in
the tree, and layout.problems() must find nothing with the real sizes. The checker itself is
tested on small made-up size tables that carry the faults it has to catch.
"""

import argparse
import os
import struct
import sys
import unittest

ARGS = None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def built_sizes():
    sizes = {}
    for d, _dirs, files in os.walk(ARGS.assets):
        for f in files:
            if f.endswith(".png"):
                p = os.path.join(d, f)
                s = png_size(p)
                if s:
                    sizes[os.path.relpath(p, ARGS.assets).replace(os.sep, "/")] = s
    return sizes


def names():
    with open(os.path.join(ARGS.source, "names.txt")) as f:
        return [line.strip() for line in f if line.strip()]


def language_forms(listed_in):
    """The language forms the tree's lists (internal/data/pictures_<code>.txt) name, of pictures
    listed_in holds: {"gfx/ja/ButtonBelajar1.png", ...}."""
    out = set()
    data = os.path.join(ARGS.assets, "internal", "data")
    for f in os.listdir(data) if os.path.isdir(data) else []:
        if not (f.startswith("pictures_") and f.endswith(".txt")):
            continue
        code = f[len("pictures_"):-len(".txt")]
        with open(os.path.join(data, f), encoding="utf-8") as lines:
            for line in lines:
                key = line.strip()
                if key and not key.startswith("#") and key in listed_in:
                    top, rest = key.split("/", 1)
                    out.add(top + "/" + code + "/" + rest)
    return out


class BuiltTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sizes = built_sizes()

    def test_every_listed_picture_is_a_png_in_the_tree(self):
        missing = [n for n in names() if n not in self.sizes]
        self.assertEqual(missing, [], "listed but not built (or not a PNG)")

    def test_every_drawn_picture_in_the_tree_is_listed(self):
        # names.txt is what the asset check expands; a picture drawn but not listed would go
        # unchecked. Flags are the flag step's own. A language's form of a listed picture
        # (gfx/ja/ButtonBelajar1.png) counts as listed when the language's own list in the tree
        # names it, so a new language needs no lines here.
        listed = set(names()) | language_forms(listed_in=set(names()))
        unlisted = [p for p in self.sizes if not p.startswith("gfx/Bendera/") and p not in listed]
        self.assertEqual(sorted(unlisted), [])

    def test_names_are_unique_and_relative(self):
        ns = names()
        self.assertEqual(len(ns), len(set(ns)))
        for n in ns:
            self.assertFalse(n.startswith("/") or ".." in n.split("/"), n)
            self.assertTrue(n.split("/")[0] in ("gfx", "internal", "splash"), n)

    def test_every_screen_layout_holds(self):
        sizes = dict(self.sizes)
        # The flags come from another step of the asset build (their own check covers them);
        # without them the screens are checked with the canvas every flag shares.
        sizes.setdefault(layout.FLAG, (400, 300))
        self.assertEqual(layout.problems(sizes), [])

    def test_flag_canvas_fits_the_layout(self):
        size = self.sizes.get(layout.FLAG)
        if size is None:
            self.skipTest("no flags in this tree")
        self.assertEqual(size[0] * 3, size[1] * 4, "flag canvas is not 4:3")
        self.assertLessEqual(size[0], 400, "a larger canvas overruns the cards and grid cells")

    def test_farewell_sheet_holds_four_frames(self):
        self.assertEqual(self.sizes.get("gfx/KipraBye.png"), (660, 700))

    def test_splash_folders_match(self):
        # The splash picks one of the two folders by device; both must place alike.
        for n in names():
            if n.startswith("splash/hd_gfx/"):
                other = n.replace("hd_gfx", "sd_gfx")
                self.assertEqual(self.sizes.get(other), self.sizes.get(n), other)

    def test_buttons_are_big_enough_for_small_fingers(self):
        # Where the screens leave room, a button's short side is at least 110 units. The
        # exceptions are squeezed by fixed positions (see docs/pictures.md).
        squeezed = {"gfx/ButtonSettings1.png", "gfx/ButtonMusic1.png", "gfx/ButtonMusic2.png",
                    "gfx/ButtonRate1.png", "gfx/ButtonMore1.png",
                    "gfx/ButtonMail1.png", "gfx/ButtonFacebook1.png", "gfx/ButtonTwitter1.png",
                    "internal/ButtonClose.png", "internal/ExitDialog/ButtonExit.png",
                    "internal/ExitDialog/EN_ButtonExit.png", "internal/ExitDialog/ButtonInstall.png",
                    "internal/ExitDialog/EN_ButtonInstall.png"}
        def own(n):
            # a language's form (internal/de/ExitDialog/ButtonExit.png) is squeezed as its picture is
            parts = n.split("/")
            return "/".join(parts[:1] + parts[2:]) if len(parts) > 2 and len(parts[1]) == 2 else n
        small = [n for n in names() if "/Button" in n and own(n) not in squeezed and
                 min(self.sizes.get(n, (0, 0))) < 110]
        self.assertEqual(small, [])


def base_sizes():
    """A size table on which every screen is clean: every picture 1 x 1, small enough to stand
    anywhere without touching anything. The tests below break one thing each."""
    return {pic: (1, 1) for scene in layout.SCENES.values() for pic, _x, _y, _opt in scene}


class Checker(unittest.TestCase):
    def test_clean_table_passes(self):
        self.assertEqual(layout.problems(base_sizes()), [])

    def test_table_of_faults(self):
        cases = [
            # (what is changed, size, a text the report must hold)
            ("gfx/ButtonMusic1.png", (110, 94), "ButtonSettings1.png and gfx/ButtonMusic1.png overlap"),
            ("gfx/TitleBenua3.png", (520, 160), "TitleBenua3.png is cut off"),
            ("gfx/ButtonNext1.png", (130, 136), "ButtonNext1.png is cut off"),
            ("gfx/KartuTertutup.png", (460, 380), "card0 and card5 overlap"),
            ("gfx/CharaKipraBendera.png", (300, 400),
             "CharaKipraBendera.png and gfx/ButtonBelajar1.png overlap"),
            ("gfx/PanelTimer.png", (210, 66), "PanelTimer.png and gfx/PanelScore.png overlap"),
        ]
        for pic, size, needle in cases:
            with self.subTest(pic=pic):
                sizes = base_sizes()
                sizes.update({p: s for p, s in BIG_ENOUGH.items()})
                sizes[pic] = size
                report = layout.problems(sizes)
                self.assertTrue(any(needle in r for r in report), (needle, report))

    def test_missing_picture_is_reported(self):
        sizes = base_sizes()
        del sizes["gfx/Star2.png"]
        self.assertTrue(any("Star2.png has no size" in r for r in layout.problems(sizes)))

    def test_listed_overlaps_are_not_reported(self):
        sizes = base_sizes()
        sizes["gfx/PanelExit.png"] = (700, 520)
        sizes["gfx/TextKirimReview.png"] = (600, 150)
        self.assertEqual(layout.problems(sizes), [])

    def test_anchor_and_scale_shape_the_box(self):
        e = ("x.png", 515, 615, {"anchor": (0.5, 0.0), "sx": 0.5, "sy": 2.0})
        self.assertEqual(layout.box(e, (100, 50)), (490.0, 615.0, 540.0, 715.0))


# The neighbours of each broken picture at their real sizes, so a grown picture meets them.
BIG_ENOUGH = {
    "gfx/ButtonSettings1.png": (94, 94),
    "gfx/ButtonBelajar1.png": (236, 280),
    "gfx/PanelScore.png": (196, 66),
}


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--source", required=True)
    ARGS, rest = ap.parse_known_args()
    sys.path.insert(0, ARGS.source)
    import layout  # noqa: E402
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
