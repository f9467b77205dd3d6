"""Where the game's scenes put each picture, in the 1024 x 768 design space (y grows upwards).

make_pictures.py uses this table to draw layout previews, and the layout test uses it to check
the built pictures: on every screen each picture must lie inside the screen and must not cover
another picture unless the pair is listed as meant to touch (a button on its panel, a title
ribbon over a panel's rim).

An entry is (picture, x, y, options). options may hold:
  sx, sy   the scale the scene shows the picture at when it is at rest (default 1)
  anchor   (ax, ay) anchor point of the node (default (0.5, 0.5))
  id       a name for the entry when the same picture appears twice on one screen
"""

SCREEN = (1024, 768)

# A stand-in for a flag in these checks: every flag shares one 4:3 canvas.
FLAG = "gfx/Bendera/1/1/1.png"

# Level tables of the flag memory game: (cards, scale, xs, ys).
MEMORY_BOARDS = [
    (4, 0.6, [347, 677], [514, 294]),
    (6, 0.5, [242, 512, 782], [520, 298]),
    (8, 0.45, [152, 392, 632, 872], [508, 294]),
    (12, 0.375, [212, 412, 612, 812], [550, 405, 260]),
    (20, 0.325, [152, 332, 512, 692, 872], [585, 465, 345, 225]),
]

GRID_X = [152, 332, 512, 692, 872]
GRID_Y = [540, 430, 320, 210]


def _memory_board(level):
    cards, scale, xs, ys = MEMORY_BOARDS[level - 1]
    entries = []
    i = 0
    for y in ys:
        for x in xs:
            entries.append(("gfx/KartuTertutup.png", x, y, {"sx": scale, "sy": scale, "id": "card%d" % i}))
            i += 1
    assert i == cards
    return entries


def _memory_scene(level):
    return [
        ("gfx/PanelTimer.png", 700, 718, {}),
        ("gfx/PanelScore.png", 900, 718, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
    ] + _memory_board(level)


def _region_view(continent, count, positions):
    return [
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/TitleBenua%d.png" % continent, 515, 615, {"anchor": (0.5, 0.0)}),
    ] + [
        ("gfx/Button%s%d.png" % (name_of(continent), i + 1), positions[i][0], positions[i][1], {})
        for i in range(count)
    ]


CONTINENTS = ["Australia", "Amerika", "Asia", "Afrika", "Eropa"]


def name_of(continent):
    return CONTINENTS[continent - 1]


POS_AUSTRALIA = [(370, 389), (700, 389)]
POS_AMERIKA = [(271, 397), (520, 397), (769, 397)]
POS_KAWASAN = [(355, 483), (689, 483), (189, 276), (518, 277), (844, 278)]

# The left strip of the menu's cross-promotion panel when its four icons are shown: tab 130 x 150,
# icon frames 100 x 100, the gap shared as the panel lays it out.
def _side_panel(tab_w=130, tab_h=150, icon=100, plate=(110, 56)):
    h = SCREEN[1]
    gap = (h - ((130 - 120) * 0.5 + 38) - tab_h - 4 * icon) / 5.0
    tab_y = h - tab_h * 0.5
    entries = [("internal/MoreButton/PanelMoreGamesA.png", tab_w * 0.5, tab_y, {})]
    for i in range(4):
        y = tab_y - tab_h / 2.0 - icon / 2.0 - gap - i * (icon + gap)
        entries.append(("internal/PanelIconAds.png", 65, y, {"id": "icon%d" % i}))
    entries.append(("internal/PanelGameAd.png", 65, (130 - plate[0]) / 2.0 + plate[1] / 2.0, {}))
    return entries


SCENES = {
    "splash (logo at rest)": [
        ("splash/hd_gfx/GarisNuvik.png", 1024 / 2 - 165, 384, {"sy": 1.2}),
        ("splash/hd_gfx/LogoNuvik.png", 1024 / 2 - 325, 384, {}),
        ("splash/hd_gfx/TextNuvik.png", 1024 / 2 + 5, 384, {}),
        ("splash/hd_gfx/TextWorks.png", 1024 / 2 + 305, 384, {}),
        ("splash/hd_gfx/TextWeb.png", 1024 / 2 + 160, 324, {"anchor": (0.5, 1.0)}),
        ("splash/hd_gfx/TextSlogan.png", 1024 / 2 + 165, 294, {"anchor": (0.5, 1.0)}),
        ("splash/hd_gfx/LoadingBarPanel.png", 512, 180, {}),
        ("splash/hd_gfx/LoadingBar.png", 512, 180, {}),
    ],
    "loading": [
        ("gfx/LoadingBar1.png", 512, 290, {}),
        ("gfx/LoadingBar2.png", 501, 292, {}),
        ("gfx/LogoNuvik.png", 975, 725, {}),
        ("gfx/TitleKipraBendera.png", 512, 630, {}),
    ],
    "main menu": [
        ("gfx/CharaKipraBendera.png", 305, 294, {}),
        ("gfx/TitleKipraBendera.png", 512, 630, {}),
        ("gfx/ButtonBelajar1.png", 565, 140, {"anchor": (0.5, 0.0), "sy": 0.75}),
        ("gfx/ButtonBermain1.png", 813, 140, {"anchor": (0.5, 0.0), "sy": 0.75}),
        ("gfx/ButtonSettings1.png", 869, 50, {}),
        ("gfx/ButtonMusic1.png", 969, 50, {}),
        ("gfx/ButtonSticker1.png", 960, 705, {}),
    ] + _side_panel(),
    "main menu, title at its floating extremes": [
        ("gfx/TitleKipraBendera.png", 512 + 70, 630, {"id": "right"}),
        ("gfx/TitleKipraBendera.png", 512 - 30, 600, {"id": "left-low"}),
        ("gfx/CharaKipraBendera.png", 305, 294, {}),
        ("gfx/ButtonBelajar1.png", 565, 140, {"anchor": (0.5, 0.0), "sy": 0.75}),
        ("gfx/ButtonBermain1.png", 813, 140, {"anchor": (0.5, 0.0), "sy": 0.75}),
        ("gfx/ButtonSticker1.png", 960, 705, {}),
    ] + _side_panel(),
    "main menu, exit panel": [
        ("gfx/PanelExit.png", 512, 384, {}),
        ("gfx/TextKirimReview.png", 512, 384, {}),
        ("gfx/TitleKipraBendera.png", 512, 600, {}),
        ("gfx/ButtonNantiSaja1.png", 399, 250, {}),
        ("gfx/ButtonReview1.png", 625, 250, {}),
        ("gfx/ButtonClose1.png", 860, 620, {}),
    ],
    "parental gate": [
        ("gfx/PanelPersetujuan.png", 512, 424, {}),
        ("gfx/TitleKhususOrtu.png", 512, 650, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/Quest1.png", 310, 523, {}),
        ("gfx/Quest2.png", 512, 523, {}),
        ("gfx/Quest3.png", 714, 523, {}),
        ("gfx/UserChoice4.png", 310, 424, {}),
        ("gfx/UserChoice5.png", 512, 424, {}),
        ("gfx/UserChoice1.png", 714, 424, {}),
        ("gfx/ButtonPen1.png", 221, 258, {}),
        ("gfx/ButtonDasi1.png", 366, 258, {}),
        ("gfx/ButtonTopi1.png", 512, 258, {}),
        ("gfx/ButtonKacaMata1.png", 656, 258, {}),
        ("gfx/ButtonJam1.png", 801, 258, {}),
        ("gfx/ButtonUndo1.png", 852, 423, {}),
    ],
    "parental gate, solved": [
        ("gfx/PanelPersetujuan.png", 512, 424, {}),
        ("gfx/TitleKhususOrtu.png", 512, 650, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/ButtonOpen1.png", 512, 258, {}),
        ("gfx/ButtonUndo1.png", 852, 423, {}),
    ],
    "settings": [
        ("gfx/TitleSettings.png", 720, 550, {}),
        ("gfx/PanelSettings.png", 292, 394, {"sx": 0.9, "sy": 0.9}),
        ("gfx/ButtonHome1.png", 70, 700, {}),
        ("gfx/ButtonRate1.png", 100, 577, {}),
        ("gfx/ButtonMore1.png", 100, 487, {}),
        ("gfx/ButtonMail1.png", 100, 395, {}),
        ("gfx/ButtonFacebook1.png", 100, 302, {}),
        ("gfx/ButtonTwitter1.png", 100, 211, {}),
    ],
    "more-apps page": [
        ("internal/Loader.png", 512, 384, {"sx": 0.75, "sy": 0.75}),
    ],
    "farewell": [
        ("gfx/KipraBye.png", 512, 384, {"frame": (330, 350)}),
    ],
    "continent chooser": [
        ("gfx/StrokePutih.png", 502, 388, {}),
        ("gfx/TitlePilihBenua.png", 515, 615, {"anchor": (0.5, 0.0)}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/ButtonBenuaAustralia1.png", 526, 231, {}),
        ("gfx/ButtonBenuaEropa1.png", 169, 536, {}),
        ("gfx/ButtonBenuaAfrika1.png", 151, 358, {}),
        ("gfx/ButtonBenuaAmerika1.png", 763, 392, {}),
        ("gfx/ButtonBenuaAsia1.png", 373, 456, {}),
    ],
    "region view Australia": _region_view(1, 2, POS_AUSTRALIA),
    "region view Amerika": _region_view(2, 3, POS_AMERIKA),
    "region view Asia": _region_view(3, 5, POS_KAWASAN),
    "region view Afrika": _region_view(4, 5, POS_KAWASAN),
    "region view Eropa": _region_view(5, 5, POS_KAWASAN),
    "flag learning, one flag": [
        ("gfx/BoxBendera.png", 512, 220, {}),
        ("gfx/BoxNamaNegara.png", 512, 673, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/ButtonNext1.png", 962, 430, {}),
        ("gfx/ButtonPrev1.png", 66, 430, {}),
        ("gfx/ButtonMode1.png", 890, 700, {}),
        (FLAG, 512, 430, {}),
    ],
    "flag learning, grid": [
        ("gfx/BoxNamaNegara.png", 512, 673, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/ButtonMode2.png", 890, 700, {}),
    ] + [
        (FLAG, GRID_X[i % 5], GRID_Y[i // 5], {"sx": 0.375, "sy": 0.375, "id": "flag%d" % i,
                                               "fitted": True})
        for i in range(20)
    ],
    "game chooser": [
        ("gfx/TitlePilihPermainan.png", 513, 649, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/ButtonTebakCepat1.png", 300, 393, {}),
        ("gfx/ButtonTebakGambar1.png", 750, 393, {}),
    ],
    "quick flag quiz": [
        ("gfx/KotakPertanyaan.png", 512, 227, {}),
        ("gfx/PanelTimer.png", 557, 716, {}),
        ("gfx/PanelScore.png", 778, 716, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/ButtonReplaySound1.png", 948, 700, {}),
        (FLAG, 164, 450, {"sx": 0.5, "sy": 0.5, "id": "flag1"}),
        (FLAG, 512, 450, {"sx": 0.5, "sy": 0.5, "id": "flag2"}),
        (FLAG, 860, 450, {"sx": 0.5, "sy": 0.5, "id": "flag3"}),
    ],
    "quick flag quiz, start prompt": [
        ("gfx/Ekspresi1.png", 512, 384, {}),
        ("gfx/PanelTimer.png", 557, 716, {}),
        ("gfx/PanelScore.png", 778, 716, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
    ],
    "quick flag quiz, right mark on the right flag": [
        ("gfx/Ekspresi2.png", 860, 450, {"sx": 1.1, "sy": 1.1}),
        ("gfx/PanelTimer.png", 557, 716, {}),
        ("gfx/PanelScore.png", 778, 716, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
        ("gfx/ButtonReplaySound1.png", 948, 700, {}),
    ],
    "quick flag quiz, wrong mark on the left flag": [
        ("gfx/Ekspresi3.png", 164, 450, {"sx": 1.3, "sy": 1.3}),
        ("gfx/PanelTimer.png", 557, 716, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
    ],
    "memory game, board 1": _memory_scene(1),
    "memory game, board 2": _memory_scene(2),
    "memory game, board 3": _memory_scene(3),
    "memory game, board 4": _memory_scene(4),
    "memory game, board 5": _memory_scene(5),
    "memory game, start prompt": [
        ("gfx/Ekspresi1.png", 512, 384, {}),
        ("gfx/PanelTimer.png", 700, 718, {}),
        ("gfx/PanelScore.png", 900, 718, {}),
        ("gfx/ButtonBack1.png", 70, 700, {}),
    ],
    "results": [
        ("gfx/PanelExit.png", 518, 421, {}),
        ("gfx/ButtonTebakCepat2.png", 338, 459, {}),
        ("gfx/Star0.png", 510, 665, {}),
        ("gfx/Star1.png", 351, 650, {}),
        ("gfx/Star2.png", 511, 678, {}),
        ("gfx/Star3.png", 671, 648, {}),
        ("gfx/TextboxScore.png", 643, 463, {}),
        ("gfx/ButtonHome1.png", 450, 285, {}),
        ("gfx/ButtonRestart1.png", 580, 285, {}),
    ],
    "results, memory game icon": [
        ("gfx/ButtonTebakGambar2.png", 338, 459, {}),
        ("gfx/TextboxScore.png", 643, 463, {}),
        ("gfx/ButtonHome1.png", 450, 285, {}),
    ],
    "full-screen promotion": [
        ("internal/ExitDialog/ButtonInstall.png", 512, 55, {"sx": 1.38425, "sy": 1.274}),
        ("internal/ButtonClose.png", 1024 - 60, 768 - 40, {}),
    ],
    "exit dialog": [
        ("internal/ExitDialog/TitleExitAds.png", 512, 384 + 260 - 50, {}),
        ("internal/ExitDialog/ButtonExit.png", 512 - 120, 192, {}),
        ("internal/ExitDialog/ButtonInstall.png", 512 + 120, 192, {}),
        ("internal/ExitDialog/EN_ButtonExit.png", 512 - 120, 192, {"id": "en-exit", "alt": True}),
        ("internal/ExitDialog/EN_ButtonInstall.png", 512 + 120, 192, {"id": "en-install", "alt": True}),
    ],
}

# Pairs (on one screen) that are meant to overlap: a picture drawn on its panel, a title ribbon
# over a panel's rim, the cards' table of one board. Names are picture paths or entry ids.
ALLOWED = {
    "splash (logo at rest)": [("splash/hd_gfx/LoadingBarPanel.png", "splash/hd_gfx/LoadingBar.png")],
    "loading": [("gfx/LoadingBar1.png", "gfx/LoadingBar2.png")],
    "main menu": [],
    "main menu, title at its floating extremes": [("right", "left-low")],
    "main menu, exit panel": [
        ("gfx/PanelExit.png", "gfx/TextKirimReview.png"),
        ("gfx/PanelExit.png", "gfx/TitleKipraBendera.png"),
        ("gfx/PanelExit.png", "gfx/ButtonNantiSaja1.png"),
        ("gfx/PanelExit.png", "gfx/ButtonReview1.png"),
        ("gfx/PanelExit.png", "gfx/ButtonClose1.png"),
    ],
    "parental gate": [("gfx/PanelPersetujuan.png", "*"),
                      ("gfx/TitleKhususOrtu.png", "gfx/PanelPersetujuan.png")],
    "parental gate, solved": [("gfx/PanelPersetujuan.png", "*")],
    "settings": [("gfx/PanelSettings.png", "*")],
    "continent chooser": [("gfx/StrokePutih.png", "*")],
    "flag learning, one flag": [],
    # Grid cells are 180 x 110 apart; a 4:3 canvas at 0.375 is 150 x 112.5, so canvases of a
    # flag as tall as the canvas touch by 2.5 units. Flags of 3:2 and wider leave a gap.
    "flag learning, grid": [("flag*", "flag*")],
    "results": [
        ("gfx/PanelExit.png", "*"),
        ("gfx/Star0.png", "gfx/Star1.png"),
        ("gfx/Star0.png", "gfx/Star2.png"),
        ("gfx/Star0.png", "gfx/Star3.png"),
    ],
    "results, memory game icon": [],
    "exit dialog": [("en-exit", "internal/ExitDialog/ButtonExit.png"),
                    ("en-install", "internal/ExitDialog/ButtonInstall.png")],
}


def _match(pattern, key):
    pic, ident = key
    if pattern == "*" or pattern in (pic, ident):
        return True
    return pattern.endswith("*") and ident.startswith(pattern[:-1])


def allowed(scene, a, b):
    """True when entries a and b (each (picture, id)) may overlap on this screen. A pattern is
    a picture path, an entry id, "*" (anything) or an id prefix ending in "*"."""
    for p, q in ALLOWED.get(scene, []):
        if (_match(p, a) and _match(q, b)) or (_match(p, b) and _match(q, a)):
            return True
    return False


def box(entry, size):
    """World bounding box (x0, y0, x1, y1) of an entry whose picture has this size."""
    pic, x, y, opt = entry
    w, h = size
    if "frame" in opt:
        w, h = opt["frame"]
    sx, sy = opt.get("sx", 1.0), opt.get("sy", 1.0)
    ax, ay = opt.get("anchor", (0.5, 0.5))
    x0 = x - ax * w * sx
    y0 = y - ay * h * sy
    return (x0, y0, x0 + w * sx, y0 + h * sy)


def entry_key(entry):
    pic, _x, _y, opt = entry
    return (pic, opt.get("id", pic))


def problems(sizes, screen=SCREEN):
    """Every layout fault found with these picture sizes (path -> (w, h)): a picture reaching
    past the screen's edge, or two pictures of one screen covering each other without being
    listed in ALLOWED. A missing size is a fault too."""
    found = []
    sw, sh = screen
    for scene, entries in SCENES.items():
        boxes = []
        for e in entries:
            pic = e[0]
            if pic not in sizes:
                found.append("%s: %s has no size (missing picture?)" % (scene, pic))
                continue
            b = box(e, sizes[pic])
            # half a unit of slack for the centred placement of odd sizes
            if b[0] < -0.5 or b[1] < -0.5 or b[2] > sw + 0.5 or b[3] > sh + 0.5:
                found.append("%s: %s is cut off by the screen edge (box %.1f, %.1f .. %.1f, %.1f)"
                             % (scene, entry_key(e)[1], b[0], b[1], b[2], b[3]))
            boxes.append((entry_key(e), b))
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                (ka, a), (kb, b) = boxes[i], boxes[j]
                ox = min(a[2], b[2]) - max(a[0], b[0])
                oy = min(a[3], b[3]) - max(a[1], b[1])
                if ox > 0.5 and oy > 0.5 and not allowed(scene, ka, kb):
                    found.append("%s: %s and %s overlap by %.1f x %.1f" % (scene, ka[1], kb[1], ox, oy))
    return found
