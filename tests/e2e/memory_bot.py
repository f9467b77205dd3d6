#!/usr/bin/env python3
"""Plays the flag memory game through the game binary as a child with a good memory would: from
the menu to the game chooser, taps the start face, watches each board's preview to remember which
flag lies on which card, then turns the pairs without a single wrong one. All five boards cleared
that way must give 250 points and three stars."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kbdriver  # noqa: E402

CARD_TAG = 212


def cards(screen):
    """tag -> card node of the board on screen."""
    return {n["tag"]: n for n in screen.children() if CARD_TAG <= n["tag"] < CARD_TAG + 20}


def flag_on(card):
    for c in card.get("children", []):
        if c.get("picture", "").startswith("gfx/Bendera/"):
            return c["picture"]
    return None


def score_shown(screen):
    panel = screen.sprite("gfx/PanelScore.png")
    labels = [c.get("text") for c in (panel or {}).get("children", []) if c["class"] == "Label"]
    return labels[0] if labels else None


def remember_board(d, seen_board):
    """Watches the preview until every card of a new board has shown its flag, then until all lie
    closed again; returns tag -> flag picture."""
    memory = {}
    for _ in range(40):
        screen = d.dump()
        board = cards(screen)
        if board and set(board) != seen_board:
            for tag, card in board.items():
                flag = flag_on(card)
                if flag:
                    memory[tag] = flag
            if len(memory) == len(board):
                break
        d.wait(0.2)
    else:
        raise RuntimeError("a board's preview never showed every card (saw %d)" % len(memory))
    for _ in range(40):
        board = cards(d.dump())
        if all(not c.get("children") and c["sx"] > 0.3 and abs(c["sx"] - c["sy"]) < 1e-3 for c in board.values()):
            return memory, board
        d.wait(0.2)
    raise RuntimeError("the preview's cards never turned down")


def pairs(remembered):
    """flag picture -> the tags of the cards that show it."""
    by_flag = {}
    for tag, flag in remembered.items():
        by_flag.setdefault(flag, []).append(tag)
    return by_flag


def play(binary, assets):
    failures = []
    d = kbdriver.Driver(binary, assets, "memory_bot")
    try:
        menu = kbdriver.open_menu(d)
        d.tap(menu.button("gfx/ButtonBermain1.png"))
        d.wait(2)
        chooser = d.dump()
        d.tap(chooser.button("gfx/ButtonTebakGambar1.png"))
        d.wait(1.5)
        game = d.dump()
        start = game.sprite("gfx/Ekspresi1.png")
        if game.scene != "SceneGameTebakGambar" or not start:
            return ["no start face in %s" % game.scene]
        d.tap(kbdriver.centre(start))
        d.wait(0.6)

        sizes = []
        seen = set()
        for board_number in range(1, 6):
            memory, board = remember_board(d, seen)
            seen = set(board)
            sizes.append(len(board))
            by_flag = pairs(memory)
            if any(len(tags) != 2 for tags in by_flag.values()):
                failures.append("board %d is not made of pairs: %s" % (board_number, by_flag))
                break
            for k, (flag, (a, b)) in enumerate(sorted(by_flag.items())):
                d.tap(kbdriver.centre(board[a]))
                d.wait(0.05)
                d.tap(kbdriver.centre(board[b]))
                # The judgement comes 0.7 s after the second turn, the next turn 0.6 s after that.
                d.wait(1.4)
            score = score_shown(d.dump())
            expected = "%04d" % (10 * sum(n // 2 for n in sizes))
            if board_number < 5 and score != expected:
                failures.append("board %d: score shows %s, expected %s" % (board_number, score, expected))
        if sizes != [4, 6, 8, 12, 20]:
            failures.append("boards of %s cards" % sizes)
        d.wait(1.0)
        result = d.dump()
        if result.scene != "SceneResult":
            return failures + ["the game ended in %s" % result.scene]
        d.wait(4)
        result = d.dump()
        labels = [n.get("text") for n in result.children() if n["class"] == "Label"]
        stars = [n for n in result.children() if n.get("picture") in ("gfx/Star1.png", "gfx/Star2.png", "gfx/Star3.png")
                 and abs(n["sx"] - 1) < 1e-3]
        if not labels or labels[0] != "250":
            failures.append("result shows %s, expected 250" % labels)
        if len(stars) != 3:
            failures.append("%d stars shown" % len(stars))
        print("memory bot: boards %s, result %s, %d stars" % (sizes, labels, len(stars)))
    finally:
        d.close()
    return failures


if __name__ == "__main__":
    sys.exit(kbdriver.main(play))
