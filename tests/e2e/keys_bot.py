#!/usr/bin/env python3
"""Plays the game with the keyboard alone, as a child without a mouse or touch screen would: not
one tap. `dump` shows the screen and where the focus is ("focused": true); the bot walks the focus
with the arrow keys (Tab when no arrow leads on) and presses with Enter or Space.

The round: menu -> continent chooser -> Australia -> its second region -> the learning scene (the
flag pressed to hear it, the next flag) -> back to the regions -> back to the menu; then a whole
quiz (every question answered right) and the result; then a whole memory board set of five boards
without a wrong pair and its result. Each press must do what a tap does: the right scenes follow,
the country is heard, the points and stars come out as the bots that tap get them."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kbdriver  # noqa: E402
import memory_bot  # noqa: E402
import quiz_bot  # noqa: E402

ARROWS = {"right": (1, 0), "left": (-1, 0), "up": (0, 1), "down": (0, -1)}


def focused(screen):
    for n in screen.nodes():
        if n.get("focused"):
            return n
    return None


def ident(node):
    return (node["class"], node["tag"], tuple(node["box"]))


def has_picture(picture):
    """A node that shows `picture` itself or through one of its children (a button's images)."""
    def match(n):
        return n.get("picture") == picture or any(c.get("picture") == picture for c in n.get("children", []))
    return match


def focus_and_goal(d, want):
    """The focused node and the first shown node `want` accepts, on the screen now (None for either)."""
    screen = d.dump()
    goal = next((n for n in screen.nodes() if screen.shown(n) and want(n)), None)
    return focused(screen), goal


class Keys:
    def __init__(self, d, log):
        self.d = d
        self.log = log
        self.keys = 0

    def key(self, name):
        self.keys += 1
        self.log.append(name)
        return self.d.send("key " + name)

    def reach(self, want, what, tries=60):
        """Walks the focus onto the first shown node `want` accepts; returns it."""
        for _ in range(tries):
            f, goal = focus_and_goal(self.d, want)
            if f is not None and want(f):
                return f
            if f is None or goal is None:
                self.key("tab")  # shows the focus; or the goal is not there yet: walk on
                continue
            (fx, fy), (gx, gy) = kbdriver.centre(f), kbdriver.centre(goal)
            dx, dy = gx - fx, gy - fy
            if abs(dx) >= abs(dy):
                arrow = "right" if dx > 0 else "left"
            else:
                arrow = "up" if dy > 0 else "down"
            before = ident(f)
            self.key(arrow)
            after = focused(self.d.dump())
            if after is not None and ident(after) == before:
                self.key("tab")  # no target that way: reading order gets there in the end
        raise RuntimeError("the focus never reached %s" % what)

    def press(self, want, what, key="enter"):
        self.reach(want, what)
        return self.key(key)

    def open(self, picture, what, scene, wait):
        """Presses the button showing `picture` and waits for the scene it leads to."""
        self.press(has_picture(picture), what)
        self.d.wait(wait)
        return scene_is(self.d, scene)


def scene_is(d, name, tries=30):
    for _ in range(tries):
        screen = d.dump()
        if screen.scene == name:
            return screen
        d.wait(0.25)
    raise RuntimeError("expected %s, saw %s" % (name, d.dump().scene))


class NoProbe:
    """What a round may look at on the way (tests/e2e/safe_rounds_bot.py): each scene as it opens
    (before anything is pressed on it), each question as it opens, the moment after a right answer."""

    def opened(self, scene):
        pass

    def question(self, screen, text, answered):
        pass

    def answered_right(self):
        pass


def learning(k, failures, probe=NoProbe()):
    d = k.d
    probe.opened("SceneMenu")
    k.open("gfx/ButtonBelajar1.png", "the learn button", "ScenePilihBenua", 2)
    probe.opened("ScenePilihBenua")
    k.press(has_picture("gfx/ButtonBenuaAustralia1.png"), "Australia")
    d.wait(1.5)
    region = has_picture("gfx/ButtonAustralia2.png")
    k.reach(lambda n: region(n) and abs(n["sx"] - 1) < 1e-3, "the second region, grown")
    k.key("space")
    d.wait(3)
    scene_is(d, "SceneBelajar")
    probe.opened("SceneBelajar")
    heard = []
    flag = quiz_bot.FLAG
    pressed = k.press(lambda n: bool(flag.match(n.get("picture", ""))) and n["opacity"] == 255, "the flag")
    heard += [e["path"] for e in pressed if e.get("ev") == "sound" and e.get("op") == "play"]
    d.wait(2)
    k.press(has_picture("gfx/ButtonNext1.png"), "the next button")
    d.wait(2)
    heard += [e["path"] for e in d.events if e.get("ev") == "sound" and e.get("op") == "play"]
    if not any(p.endswith("/1/2/1.ogg") for p in heard) or not any(p.endswith("/1/2/2.ogg") for p in heard):
        failures.append("the first two countries of the region were not both heard: %s" % heard[-8:])
    k.key("back")
    d.wait(1.8)
    scene_is(d, "ScenePilihBenua")
    # The regions close first, then the continents lead back to the menu.
    k.key("back")
    d.wait(1.5)
    k.key("back")
    d.wait(2)
    scene_is(d, "SceneMenu")


def quiz(k, failures, names, probe=NoProbe()):
    d = k.d
    k.open("gfx/ButtonBermain1.png", "the play button", "ScenePilihPermainan", 2)
    k.open("gfx/ButtonTebakCepat1.png", "the quiz", "SceneTebakCepat", 0.2)
    probe.opened("SceneTebakCepat")
    d.wait(1.3)
    k.reach(lambda n: n.get("picture") == "gfx/Ekspresi1.png" and abs(n["sx"] - 1) < 1e-3, "the start face")
    k.key("enter")
    d.wait(1.0)
    score = right = 0
    while True:
        screen = d.dump()
        if screen.scene != "SceneTebakCepat":
            break
        # Walking the focus takes a few frames: the last seconds are left alone.
        open_question = quiz_bot.read_question(screen, names, ("00:03", "00:02", "00:01", "00:00"))
        if not open_question:
            d.wait(0.25)
            continue
        text, choices, mine = open_question
        probe.question(screen, text, right)
        if len(mine) != 1:
            failures.append("question '%s': %d flags of that name" % (text, len(mine)))
            break
        goal = mine[0]
        k.reach(lambda n: n["tag"] == goal and bool(quiz_bot.FLAG.match(n.get("picture", ""))), "flag %d" % goal)
        events = k.key("enter")
        if any(e.get("ev") == "sound" and e.get("path", "").endswith("star.ogg") for e in events):
            score += 10
            right += 1
            probe.answered_right()
            d.wait(1.9 - 0.3)
        else:
            d.wait(1.9)
        if d.dump().scene not in ("SceneTebakCepat", "SceneResult"):
            failures.append("the quiz was left for %s after %d right answers" % (d.dump().scene, right))
            return right, score
    scene_is(d, "SceneResult")
    shown = kbdriver.result_texts(d)
    if not shown or shown[0] != str(score):
        failures.append("quiz result shows %s, the bot counted %d" % (shown, score))
    if right < 8:
        failures.append("only %d right answers by keys in a minute" % right)
    probe.opened("SceneResult")
    k.open("gfx/ButtonHome1.png", "the home button", "SceneMenu", 2)
    return right, score


def memory(k, failures, probe=NoProbe()):
    d = k.d
    k.open("gfx/ButtonBermain1.png", "the play button", "ScenePilihPermainan", 2)
    probe.opened("ScenePilihPermainan")
    k.open("gfx/ButtonTebakGambar1.png", "the memory game", "SceneGameTebakGambar", 0.2)
    probe.opened("SceneGameTebakGambar")
    d.wait(1.3)
    k.press(lambda n: n.get("picture") == "gfx/Ekspresi1.png", "the start face")
    d.wait(0.6)
    sizes = []
    seen = set()
    for number in range(1, 6):
        remembered, board = memory_bot.remember_board(d, seen)
        seen = set(board)
        sizes.append(len(board))
        by_flag = memory_bot.pairs(remembered)
        if any(len(tags) != 2 for tags in by_flag.values()):
            failures.append("board %d is not made of pairs" % number)
            return sizes
        for flag, (a, b) in sorted(by_flag.items()):
            k.press(lambda n, a=a: n["tag"] == a and n.get("picture") == "gfx/KartuTertutup.png", "card %d" % a)
            k.press(lambda n, b=b: n["tag"] == b and n.get("picture") == "gfx/KartuTertutup.png", "card %d" % b,
                    key="space")
            d.wait(1.4)
            if d.dump().scene not in ("SceneGameTebakGambar", "SceneResult"):
                failures.append("the memory game was left for %s on board %d" % (d.dump().scene, number))
                return sizes
    d.wait(1.0)
    scene_is(d, "SceneResult")
    labels = kbdriver.result_texts(d)
    if not labels or labels[0] != "250":
        failures.append("memory result shows %s, expected 250" % labels)
    if sizes != [4, 6, 8, 12, 20]:
        failures.append("boards of %s cards" % sizes)
    probe.opened("SceneResult")
    return sizes


def play(binary, assets):
    failures = []
    log = []
    d = kbdriver.Driver(binary, assets, "keys_bot")
    k = Keys(d, log)
    try:
        kbdriver.open_menu(d)
        parts = []

        def part(name, run):
            start = len(log)
            result = run()
            parts.append((name, log[start:]))
            return result

        part("learning", lambda: learning(k, failures))
        right, score = part("quiz", lambda: quiz(k, failures, quiz_bot.known_flags()))
        sizes = part("memory", lambda: memory(k, failures))
        taps = [e for e in d.events if e.get("ev") == "ok" and e.get("cmd", "").split()[:1] in (["tap"], ["down"])]
        if taps:
            failures.append("%d taps sent" % len(taps))
        print("keys bot: %d keys, no taps; quiz %d right, score %d; memory boards %s; scenes %s"
              % (k.keys, right, score, sizes, " > ".join(d.scenes())))
        for name, keys in parts:
            counts = {key: keys.count(key) for key in dict.fromkeys(keys)}
            print("keys bot: %s: %d keys (%s)" % (name, len(keys), ", ".join("%s %d" % kv for kv in counts.items())))
            print("keys bot: %s: %s" % (name, " ".join(keys)))
    finally:
        d.close()
    return failures


if __name__ == "__main__":
    sys.exit(kbdriver.main(play))
