#!/usr/bin/env python3
"""Plays the quick flag quiz through the game binary as a child would: from the menu to the game
chooser, taps the start face, reads each question, picks the flag of the named country (now and
then a wrong one first, as children do), keeps its own count of the points, and checks that the
result scene shows that count."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kbdriver  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "tools"))
import names as catalogue_names  # noqa: E402  (the names the game shows, from CLDR)
FLAG = re.compile(r"gfx/Bendera/(\d+)/(\d+)/(\d+)\.png$")


def squeeze(name):
    # Compared without case, spaces and dots, as a child reading aloud would.
    return re.sub(r"[\s.]", "", name).lower()


def known_flags():
    """What the child knows: which country each flag belongs to (the Indonesian names)."""
    return {k: squeeze(v) for k, v in catalogue_names.shown_names()["id"].items() if k[1] and k[2]}


def flags(screen):
    """The three choices by place (tag 1 to 3), once they have grown to their size."""
    out = {}
    for n in screen.children():
        m = FLAG.match(n.get("picture", ""))
        if m and 1 <= n["tag"] <= 3 and abs(n["sx"] - 0.5) < 1e-3:
            out[n["tag"]] = (tuple(int(v) for v in m.groups()), kbdriver.centre(n))
    return out


PROMPT = "Manakah bendera negara "


def read_question(screen, names, closing):
    """The open question: (its text, the choices, the tags of the named country's flags), or None
    while there is none to answer (not open yet, or the clock shows one of the `closing` texts)."""
    clock = screen.text("00:") or "00:00"
    text = screen.text(PROMPT)
    choices = flags(screen)
    if clock in closing or not text or len(choices) != 3:
        return None
    asked = squeeze(text[len(PROMPT):-1])
    return text, choices, [t for t, (triple, _) in choices.items() if names.get(triple) == asked]


def play(binary, assets):
    d = kbdriver.Driver(binary, assets, "quiz_bot")
    try:
        failures, _ = play_round(d)
    finally:
        d.close()
    return failures


def play_round(d):
    """One quiz from the start of the app to its result scene; returns (failures, score)."""
    failures = []
    names = known_flags()
    menu = kbdriver.open_menu(d)
    d.tap(menu.button("gfx/ButtonBermain1.png"))
    d.wait(2)
    chooser = d.dump()
    if chooser.scene != "ScenePilihPermainan":
        return ["the play button led to %s" % chooser.scene], 0
    d.tap(chooser.button("gfx/ButtonTebakCepat1.png"))
    d.wait(1.5)
    quiz = d.dump()
    start = quiz.sprite("gfx/Ekspresi1.png")
    if quiz.scene != "SceneTebakCepat" or not start:
        return ["no start face in %s" % quiz.scene], 0
    d.tap(kbdriver.centre(start))
    d.wait(1.0)

    score = 0
    right = wrong = 0
    question = 0
    while True:
        screen = d.dump()
        if screen.scene != "SceneTebakCepat":
            break
        # In the last two seconds an answer's points could come after the bell: leave it.
        open_question = read_question(screen, names, ("00:01", "00:00"))
        if not open_question:
            d.wait(0.25)
            continue
        text, choices, mine = open_question
        if len(mine) != 1:
            failures.append("question '%s': %d flags of that name among %s" % (text, len(mine), choices))
            break
        question += 1
        if question % 4 == 0:
            # A wrong guess first: it costs two points, never below zero, and the question stays.
            other = next(t for t in choices if t != mine[0])
            d.tap(choices[other][1])
            score = max(0, score - 2)
            wrong += 1
            d.wait(1.5)
            continue
        d.tap(choices[mine[0]][1])
        score += 10
        right += 1
        d.wait(1.9)

    if screen.scene != "SceneResult":
        return failures + ["the quiz ended in %s" % screen.scene], 0
    shown = kbdriver.result_texts(d)
    if not shown or shown[0] != str(score):
        failures.append("result shows %s, the bot counted %d" % (shown, score))
    if right < 10:
        failures.append("only %d right answers in a minute" % right)
    if d.scenes()[-2:] != ["SceneTebakCepat", "SceneResult"]:
        failures.append("scenes: %s" % d.scenes())
    print("quiz bot: %d right, %d wrong, score %d, result %s" % (right, wrong, score, shown))
    return failures, score


if __name__ == "__main__":
    sys.exit(kbdriver.main(play))
