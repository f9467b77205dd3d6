#!/usr/bin/env python3
"""Launches the game binary several times and reads the first question of the quick flag quiz:
launches with the same --seed deal the same question, launches with different seeds or without
one deal anew (the games' random numbers were never seeded, so every launch asked the same)."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kbdriver  # noqa: E402

FLAG = re.compile(r"gfx/Bendera/(\d+)/(\d+)/(\d+)\.png$")


def first_question(binary, assets, args):
    """The question text and the three flags by place (tag 1 to 3) of a fresh launch."""
    d = kbdriver.Driver(binary, assets, "fresh_deal", args=args)
    try:
        menu = kbdriver.open_menu(d)
        d.tap(menu.button("gfx/ButtonBermain1.png"))
        d.wait(2)
        d.tap(d.dump().button("gfx/ButtonTebakCepat1.png"))
        d.wait(1.5)
        quiz = d.dump()
        start = quiz.sprite("gfx/Ekspresi1.png")
        if quiz.scene != "SceneTebakCepat" or not start:
            raise RuntimeError("no start face in %s" % quiz.scene)
        d.tap(kbdriver.centre(start))
        d.wait(1.5)
        screen = d.dump()
        flags = {}
        for n in screen.children():
            m = FLAG.match(n.get("picture", ""))
            if m and 1 <= n["tag"] <= 3:
                flags[n["tag"]] = m.groups()
        text = screen.text("Manakah bendera negara ")
        if not text or len(flags) != 3:
            raise RuntimeError("no question on the screen (%s, %d flags)" % (text, len(flags)))
        return (text, flags[1], flags[2], flags[3])
    finally:
        d.close()


def play(binary, assets):
    failures = []
    seeded = [first_question(binary, assets, ["--seed", s]) for s in ("5", "5", "6")]
    if seeded[0] != seeded[1]:
        failures.append("--seed 5 twice dealt %s and %s" % (seeded[0], seeded[1]))
    if seeded[0] == seeded[2]:
        failures.append("--seed 5 and --seed 6 both dealt %s" % (seeded[0],))
    # Unseeded launches: three flags and their places agree by chance about once in a million.
    fresh = [first_question(binary, assets, []) for _ in range(2)]
    if fresh[0] == fresh[1]:
        failures.append("two launches without --seed both dealt %s" % (fresh[0],))
    return failures


if __name__ == "__main__":
    sys.exit(kbdriver.main(play))
