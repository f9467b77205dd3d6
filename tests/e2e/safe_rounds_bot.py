#!/usr/bin/env python3
"""Two whole rounds (learning, a quiz, a memory game, their results) played as a child plays
them without a finger, one on a keyboard and one on a game controller, and never leaving a game
by accident. The rounds are the keys bot's (tests/e2e/keys_bot.py), with a probe that looks on
the way:

- keys: arrows, Tab, Enter, Space and Escape (the back key);
- controller: only what a controller has, the D-pad (arrows), A (Enter) and B (the back key); no
  Tab to fall back on, so every target must be reachable with the arrows from the first focus.

Where a child would press before looking, the bot does too: "Right, then A" as a game opens (it
must never press Back, the side panel or a link out), and A again right after every right answer
of the quiz (nothing may take it: Back was the nearest button left once the answered flags went).
The first key of every scene must show the focus on the scene's own target, and every new
question must open with the focus on its middle flag. A game left before its result fails."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kbdriver  # noqa: E402
import keys_bot  # noqa: E402
import quiz_bot  # noqa: E402

from keys_bot import focused, has_picture, ident  # noqa: E402


class Pad(keys_bot.Keys):
    """A game controller: the D-pad's arrows, A (Enter; the bot's Space is A too) and B (back).
    `reach` never uses Tab."""

    BUTTONS = {"right", "left", "up", "down", "enter", "back"}

    def key(self, name):
        name = "enter" if name == "space" else name
        if name not in self.BUTTONS:
            raise RuntimeError("a controller has no '%s'" % name)
        return super().key(name)

    def reach(self, want, what, tries=60):
        for _ in range(tries):
            f, goal = keys_bot.focus_and_goal(self.d, want)
            if f is not None and want(f):
                return f
            if f is None or goal is None:
                self.key("down")  # shows the focus; or the goal is not there yet
                self.d.wait(0.1)
                continue
            (fx, fy), (gx, gy) = kbdriver.centre(f), kbdriver.centre(goal)
            dx, dy = gx - fx, gy - fy
            across = abs(dx) >= abs(dy)
            first = ("right" if dx > 0 else "left") if across else ("up" if dy > 0 else "down")
            second = ("up" if dy > 0 else "down") if across else ("right" if dx > 0 else "left")
            before = ident(f)
            for arrow in (first, second):
                self.key(arrow)
                after = focused(self.d.dump())
                if after is not None and ident(after) != before:
                    break
            else:
                raise RuntimeError("the D-pad cannot get from %s towards %s" % (before, what))
        raise RuntimeError("the focus never reached %s" % what)


def picture_of(n):
    return n.get("picture") or next((c.get("picture") for c in n.get("children", []) if c.get("picture")), "")


FIRST = {
    "SceneMenu": (has_picture("gfx/ButtonBelajar1.png"), "Belajar"),
    "ScenePilihBenua": (lambda n: "Benua" in picture_of(n), "a continent"),
    "SceneBelajar": (has_picture("gfx/ButtonNext1.png"), "Next"),
    "ScenePilihPermainan": (has_picture("gfx/ButtonTebakCepat1.png"), "the quiz"),
    "SceneResult": (has_picture("gfx/ButtonRestart1.png"), "play again"),
}
HASTY = ("SceneTebakCepat", "SceneGameTebakGambar")  # opened 0.2 s ago: only Back is there yet


class Probe(keys_bot.NoProbe):
    def __init__(self, k, failures):
        self.k, self.failures = k, failures

    def opened(self, scene):
        k = self.k
        if scene in HASTY:
            k.key("right")
            k.key("enter")
            k.d.wait(0.3)
            now = k.d.dump().scene
            if now != scene:
                self.failures.append("'right, enter' on %s left it for %s" % (scene, now))
            return
        if scene == "SceneResult":
            k.d.wait(1.0)  # the buttons grow in last
        want, what = FIRST[scene]
        k.key("down")
        f = focused(k.d.dump())
        if f is None or not want(f):
            self.failures.append("%s: the first key shows the focus on %s, not on %s"
                                 % (scene, f and (f["class"], picture_of(f), f["tag"]), what))

    def question(self, screen, text, answered):
        f = focused(screen)
        if answered > 0 and (f is None or f["tag"] != 2):
            self.failures.append("question '%s' opens with the focus on %s, not the middle flag"
                                 % (text, f and (f["class"], f["tag"], picture_of(f))))

    def answered_right(self):
        self.k.key("enter")
        self.k.d.wait(0.3)
        self.k.key("enter")


def round_with(binary, assets, kind, failures):
    d = kbdriver.Driver(binary, assets, "safe_" + kind, args=["--seed", "11"])
    log = []
    k = Pad(d, log) if kind == "controller" else keys_bot.Keys(d, log)
    mine = []
    probe = Probe(k, mine)
    try:
        kbdriver.open_menu(d)
        keys_bot.learning(k, mine, probe)
        right, _score = keys_bot.quiz(k, mine, quiz_bot.known_flags(), probe)
        sizes = keys_bot.memory(k, mine, probe)
        taps = [e for e in d.events if e.get("ev") == "ok" and e.get("cmd", "").split()[:1] in (["tap"], ["down"])]
        if taps:
            mine.append("%d taps sent" % len(taps))
        print("%s round: %d presses (%s), quiz %d right, memory boards %s; scenes %s"
              % (kind, len(log), " ".join(sorted(set(log))), right, sizes, " > ".join(d.scenes())))
    except Exception as e:  # what was found before the bot got stuck still counts
        mine.append("%s: %s (scenes %s)" % (type(e).__name__, e, " > ".join(d.scenes())))
    finally:
        d.close()
    failures.extend("%s: %s" % (kind, f) for f in mine)


def play(binary, assets):
    failures = []
    for kind in ("keys", "controller"):
        round_with(binary, assets, kind, failures)
    return failures


if __name__ == "__main__":
    sys.exit(kbdriver.main(play))
