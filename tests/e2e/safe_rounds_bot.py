#!/usr/bin/env python3
"""Two whole rounds (learning, a quiz, a memory game, their results) played as a child plays
them without a finger, one on a keyboard and one on a game controller, and never leaving a game
by accident:

- keys: arrows, Tab, Enter, Space and Escape (the back key);
- controller: only what a controller has, the D-pad (arrows), A (Enter) and B (the back key); no
  Tab to fall back on, so every target must be reachable with the arrows from the first focus.

Where a child would press before looking, the bot does too: "Right, then A" as a scene opens
(it must never press Back, the side panel or a link out), Enter again right after every right
answer of the quiz (the focus must be on the next question's middle flag, never on Back), and
the first key of every scene must show the focus on the scene's own target. Any scene change
the round did not ask for (the quiz or the memory game left before its result) is a failure."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kbdriver  # noqa: E402
import keys_bot  # noqa: E402
import memory_bot  # noqa: E402
import quiz_bot  # noqa: E402

from keys_bot import focused, has_picture, ident, scene_is  # noqa: E402

ARROWS = ("right", "left", "up", "down")


class Pad(keys_bot.Keys):
    """A game controller: the D-pad's arrows, A (Enter) and B (back). `reach` never uses Tab."""

    ALLOWED = set(ARROWS) | {"enter", "back"}

    def key(self, name):
        if name not in self.ALLOWED:
            raise RuntimeError("a controller has no '%s'" % name)
        return super().key(name)

    def reach(self, want, what, tries=60):
        for _ in range(tries):
            screen = self.d.dump()
            f = focused(screen)
            goal = next((n for n in screen.nodes() if screen.shown(n) and want(n)), None)
            if f is not None and want(f):
                return f
            if f is None or goal is None:
                self.key("down")  # shows the focus; or the goal is not there yet
                self.d.wait(0.1)
                continue
            (fx, fy), (gx, gy) = kbdriver.centre(f), kbdriver.centre(goal)
            dx, dy = gx - fx, gy - fy
            first = ("right" if dx > 0 else "left") if abs(dx) >= abs(dy) else ("up" if dy > 0 else "down")
            second = ("up" if dy > 0 else "down") if abs(dx) >= abs(dy) else ("right" if dx > 0 else "left")
            for arrow in (first, second):
                before = ident(f)
                self.key(arrow)
                after = focused(self.d.dump())
                if after is not None and ident(after) != before:
                    break
            else:
                raise RuntimeError("the D-pad cannot get from %s towards %s" % (before, what))
        raise RuntimeError("the focus never reached %s" % what)

    def press(self, want, what, key="enter"):
        self.reach(want, what)
        return self.key("enter")


def first_focus(k, failures, scene, want, what):
    """The first key on a scene shows the focus on its own target, nothing else."""
    k.key("down" if isinstance(k, Pad) else "tab")
    f = focused(k.d.dump())
    if f is None or not want(f):
        failures.append("%s: the first key shows the focus on %s, not on %s"
                        % (scene, f and (f["class"], f.get("picture"), f["tag"]), what))


def picture_of(n):
    return n.get("picture") or next((c.get("picture") for c in n.get("children", []) if c.get("picture")), "")


def hasty_press(k, failures, scene):
    """'Right, then A' before looking: it may start something, but must not leave the scene."""
    k.key("right")
    k.key("enter")
    k.d.wait(0.3)
    now = k.d.dump().scene
    if now != scene:
        failures.append("'right, enter' on %s left it for %s" % (scene, now))


def learning(k, failures):
    d = k.d
    first_focus(k, failures, "SceneMenu", has_picture("gfx/ButtonBelajar1.png"), "Belajar")
    k.open("gfx/ButtonBelajar1.png", "the learn button", "ScenePilihBenua", 2)
    first_focus(k, failures, "ScenePilihBenua", lambda n: "Benua" in picture_of(n), "a continent")
    k.press(has_picture("gfx/ButtonBenuaAustralia1.png"), "Australia")
    d.wait(1.5)
    region = has_picture("gfx/ButtonAustralia2.png")
    k.reach(lambda n: region(n) and abs(n["sx"] - 1) < 1e-3, "the second region, grown")
    k.key("enter")
    d.wait(3)
    scene_is(d, "SceneBelajar")
    first_focus(k, failures, "SceneBelajar", has_picture("gfx/ButtonNext1.png"), "Next")
    k.press(lambda n: bool(quiz_bot.FLAG.match(n.get("picture", ""))) and n["opacity"] == 255, "the flag")
    d.wait(2)
    k.press(has_picture("gfx/ButtonNext1.png"), "the next button")
    d.wait(2)
    k.key("back")
    d.wait(1.8)
    scene_is(d, "ScenePilihBenua")
    k.key("back")
    d.wait(1.5)
    k.key("back")
    d.wait(2)
    scene_is(d, "SceneMenu")


def quiz(k, failures, names):
    d = k.d
    k.open("gfx/ButtonBermain1.png", "the play button", "ScenePilihPermainan", 2)
    k.open("gfx/ButtonTebakCepat1.png", "the quiz", "SceneTebakCepat", 0.2)
    hasty_press(k, failures, "SceneTebakCepat")  # during the opening: only Back is there
    d.wait(1.0)
    k.reach(lambda n: n.get("picture") == "gfx/Ekspresi1.png" and abs(n["sx"] - 1) < 1e-3, "the start face")
    k.key("enter")
    d.wait(1.0)
    right = 0
    while True:
        screen = d.dump()
        if screen.scene != "SceneTebakCepat":
            break
        open_question = quiz_bot.read_question(screen, names, ("00:03", "00:02", "00:01", "00:00"))
        if not open_question:
            d.wait(0.25)
            continue
        text, choices, mine = open_question
        f = focused(screen)
        if right > 0 and (f is None or f["tag"] != 2):
            failures.append("question '%s' opens with the focus on %s, not the middle flag"
                            % (text, f and (f["class"], f["tag"], f.get("picture"))))
        if len(mine) != 1:
            failures.append("question '%s': %d flags of that name" % (text, len(mine)))
            break
        goal = mine[0]
        k.reach(lambda n: n["tag"] == goal and bool(quiz_bot.FLAG.match(n.get("picture", ""))), "flag %d" % goal)
        events = k.key("enter")
        if any(e.get("ev") == "sound" and e.get("path", "").endswith("star.ogg") for e in events):
            right += 1
            # Pressed again at once, as a child does: the answered flags are going, nothing may
            # take the press (Back was the nearest button left).
            k.key("enter")
            d.wait(0.3)
            k.key("enter")
        d.wait(1.6)
        if d.dump().scene not in ("SceneTebakCepat", "SceneResult"):
            failures.append("the quiz was left for %s after %d right answers" % (d.dump().scene, right))
            return right
    scene_is(d, "SceneResult")
    d.wait(4.0)
    first_focus(k, failures, "SceneResult", has_picture("gfx/ButtonRestart1.png"), "play again")
    if right < 8:
        failures.append("only %d right answers in a minute" % right)
    k.open("gfx/ButtonHome1.png", "the home button", "SceneMenu", 2)
    return right


def memory(k, failures):
    d = k.d
    k.open("gfx/ButtonBermain1.png", "the play button", "ScenePilihPermainan", 2)
    first_focus(k, failures, "ScenePilihPermainan", has_picture("gfx/ButtonTebakCepat1.png"), "the quiz")
    k.open("gfx/ButtonTebakGambar1.png", "the memory game", "SceneGameTebakGambar", 0.2)
    hasty_press(k, failures, "SceneGameTebakGambar")
    d.wait(1.0)
    k.press(lambda n: n.get("picture") == "gfx/Ekspresi1.png", "the start face")
    d.wait(0.6)
    seen = set()
    sizes = []
    for number in range(1, 6):
        remembered, board = memory_bot.remember_board(d, seen)
        seen = set(board)
        sizes.append(len(board))
        for flag, (a, b) in sorted(memory_bot.pairs(remembered).items()):
            k.press(lambda n, a=a: n["tag"] == a and n.get("picture") == "gfx/KartuTertutup.png", "card %d" % a)
            k.press(lambda n, b=b: n["tag"] == b and n.get("picture") == "gfx/KartuTertutup.png", "card %d" % b)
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
    k.open("gfx/ButtonHome1.png", "the home button", "SceneMenu", 2)
    return sizes


def round_with(binary, assets, kind, failures):
    d = kbdriver.Driver(binary, assets, "safe_" + kind, args=["--seed", "11"])
    log = []
    k = Pad(d, log) if kind == "controller" else keys_bot.Keys(d, log)
    mine = []
    right, sizes = 0, []
    try:
        kbdriver.open_menu(d)
        learning(k, mine)
        right = quiz(k, mine, quiz_bot.known_flags())
        sizes = memory(k, mine)
        taps = [e for e in d.events if e.get("ev") == "ok" and e.get("cmd", "").split()[:1] in (["tap"], ["down"])]
        if taps:
            mine.append("%d taps sent" % len(taps))
        used = sorted(set(log))
        print("%s round: %d presses (%s), quiz %d right, memory boards %s; scenes %s"
              % (kind, len(log), " ".join(used), right, sizes, " > ".join(d.scenes())))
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
