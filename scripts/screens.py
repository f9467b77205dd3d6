#!/usr/bin/env python3
"""Walks the game through every scene on the headless driver and takes a screenshot of each,
then lays them out on one contact sheet.

    scripts/screens.py BINARY ASSETS OUT_DIR [--lang CODE] [--sheet FILE] [--extra PNG...]

The walk finds buttons by their picture's file name in `dump`, whatever language folder the
picture came from, and solves the parental gate from the pictures it shows. --extra adds screens shot elsewhere (crosspromo_screens DIR CODE) to the sheet.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.dont_write_bytecode = True
import kbdriver  # noqa: E402


class Walk:
    def __init__(self, d, out):
        self.d, self.out, self.shots = d, out, []

    def shot(self, name, caption):
        path = os.path.join(self.out, name + ".png")
        self.d.send("screenshot " + path)
        self.shots.append((path, caption))

    def find(self, picture):
        """Centre of the shown button, or else picture, whose file name is `picture` (some scenes
        hit-test plain pictures themselves)."""
        screen = self.d.dump()
        sprite = None
        for n in screen.nodes():
            if not screen.shown(n):
                continue
            if n["class"] == "ImageButton":
                if any(os.path.basename(c.get("picture", "")) == picture for c in n.get("children", [])):
                    return kbdriver.centre(n)
            elif sprite is None and os.path.basename(n.get("picture", "")) == picture:
                sprite = kbdriver.centre(n)
        if sprite is None:
            raise RuntimeError("no %s on %s" % (picture, screen.scene))
        return sprite

    def tap(self, picture, wait):
        self.d.tap(self.find(picture))
        self.d.wait(wait)

    def label(self, prefix=""):
        return self.d.dump().text(prefix)


def solve_gate(w):
    """The gate shows three item pictures (Quest1..5); tap the matching item buttons in order."""
    items = {1: "ButtonPen1.png", 2: "ButtonDasi1.png", 3: "ButtonTopi1.png", 4: "ButtonKacaMata1.png",
             5: "ButtonJam1.png"}
    screen = w.d.dump()
    quests = []
    for n in screen.nodes():
        pic = os.path.basename(n.get("picture", ""))
        if pic.startswith("Quest") and screen.shown(n):
            quests.append((n["box"][0], int(pic[5])))
    for _x, k in sorted(quests):
        w.tap(items[k], 0.6)


def play(w, button, game, shot, caption):
    """From the game chooser into a game: its start picture, then its first question or board."""
    w.tap(button, 3.0)
    w.shot(game + "-start", game + ", start")
    w.d.tap((512, 384))
    w.d.wait(3.5)
    w.shot(shot, "%s, %s" % (game, caption))


def walk(binary, assets, out, lang):
    d = kbdriver.Driver(binary, assets, "screens", args=["--lang", lang, "--seed", "7"])
    w = Walk(d, out)
    try:
        d.wait(2.5)
        w.shot("splash", "splash")
        d.wait(4.3)  # the loading scene runs from about 6.3 s to 7.7 s
        w.shot("loading", "loading")
        d.wait(5.7)
        w.shot("menu", "main menu")
        d.key_back()
        d.wait(2.0)  # its buttons act once they have arrived (the last at 1.8 s)
        w.shot("menu-exit-panel", "exit panel")
        w.tap("ButtonClose1.png", 3.0)

        w.tap("ButtonBelajar1.png", 2.5)
        w.shot("chooser-continents", "continent chooser")
        w.tap("ButtonBenuaAmerika1.png", 2.5)
        w.shot("chooser-region-amerika", "regions of America")
        w.tap("ButtonAmerika2.png", 4.0)
        w.shot("belajar-2-2-view1", "learning, one flag")
        for _ in range(16):
            w.tap("ButtonNext1.png", 0.8)
        d.wait(1.0)
        w.shot("belajar-2-2-view1-long-name", "learning, the longest name")
        w.tap("ButtonMode1.png", 3.0)
        w.shot("belajar-2-2-view2", "learning, grid")
        d.tap((692, 430))
        d.wait(0.55)
        w.shot("belajar-2-2-view2-name", "grid, name pop-up")
        d.wait(1.5)
        d.tap((332, 210))  # Saint Vincent and the Grenadines, the longest name
        d.wait(0.55)
        w.shot("belajar-2-2-view2-long-name", "grid, the longest name")
        d.wait(1.5)
        w.tap("ButtonBack1.png", 2.5)  # back to the regions of America
        w.tap("ButtonBack1.png", 2.0)
        w.tap("ButtonBenuaAfrika1.png", 2.5)
        w.shot("chooser-region-afrika", "regions of Africa")
        w.tap("ButtonBack1.png", 2.0)
        w.tap("ButtonBack1.png", 2.0)

        w.tap("ButtonBermain1.png", 2.5)
        w.shot("games-chooser", "game chooser")
        play(w, "ButtonTebakCepat1.png", "quiz", "quiz-question", "question")
        d.wait(62)
        w.shot("result-quiz", "result")
        w.tap("ButtonHome1.png", 3.0)

        w.tap("ButtonBermain1.png", 2.5)
        play(w, "ButtonTebakGambar1.png", "memory", "memory-board-1", "board 1")
        w.tap("ButtonBack1.png", 3.0)
        w.tap("ButtonBack1.png", 2.0)

        w.tap("ButtonSettings1.png", 2.5)
        w.shot("gate", "parental gate")
        solve_gate(w)
        d.wait(1.0)
        w.shot("gate-open", "gate, solved")
        w.tap("ButtonOpen1.png", 3.0)
        w.shot("settings", "settings")
        w.tap("ButtonHome1.png", 3.0)

        d.key_back()
        d.wait(2.0)
        w.tap("ButtonNantiSaja1.png", 0.6)
        w.shot("bye", "farewell")
    finally:
        d.close()
    return w.shots


def sheet(shots, dest, lang):
    import cairo
    cols, cw, ch = 4, 256, 192
    rows = (len(shots) + cols - 1) // cols
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, cols * (cw + 8) + 8, rows * (ch + 30) + 8)
    c = cairo.Context(surf)
    c.set_source_rgb(0.93, 0.93, 0.9)
    c.paint()
    for i, (path, caption) in enumerate(shots):
        x, y = 8 + (i % cols) * (cw + 8), 8 + (i // cols) * (ch + 30)
        img = cairo.ImageSurface.create_from_png(path)
        c.save()
        c.translate(x, y)
        c.scale(cw / img.get_width(), ch / img.get_height())
        c.set_source_surface(img, 0, 0)
        c.paint()
        c.restore()
        c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        c.set_font_size(13)
        c.set_source_rgb(0.1, 0.1, 0.1)
        c.move_to(x, y + ch + 18)
        c.show_text("%s (%s)" % (caption, lang))
    surf.write_to_png(dest)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("assets")
    ap.add_argument("out")
    ap.add_argument("--lang", default="en", help="a language code of assets/catalogue/languages.tsv")
    ap.add_argument("--sheet")
    ap.add_argument("--extra", nargs="*", default=[], help="more screens for the sheet")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    shots = walk(os.path.abspath(a.binary), os.path.abspath(a.assets), os.path.abspath(a.out), a.lang)
    shots += [(p, os.path.splitext(os.path.basename(p))[0].replace("-", " ")) for p in a.extra]
    if a.sheet:
        sheet(shots, a.sheet, a.lang)
    print("%d screens in %s" % (len(shots), a.out))


if __name__ == "__main__":
    main()
