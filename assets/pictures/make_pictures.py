#!/usr/bin/env python3
"""Draws every picture of the game's asset tree except the flags.

    python3 make_pictures.py --out DIR --node-modules DIR [--jobs N] [--only PATH...]
                             [--contact-sheet FILE] [--previews DIR] [--doc FILE] [--names FILE]
    python3 make_pictures.py --icons DIR --out DIR --node-modules DIR   (only the program's icons)

Pictures are drawn with cairo; figures and icons come from the fluentui-emoji package (its
icons/modern/*.svg, rendered with rsvg-convert); captions use Comic Neue Bold from the Debian
package, the same face the game ships as fonts/Dimbo.ttf. The output is the same bytes on
every run with the same tools, and every picture always has the size listed in PICTURES.
Before drawing, the sizes are checked against the screens' layout (layout.py).
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))
import catalogue  # noqa: E402
import layout  # noqa: E402
import names  # noqa: E402
import words as words_catalogues  # noqa: E402
import languages  # noqa: E402

FONT_FILE = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
FONT_FAMILY = "Comic Neue"
EMOJI_DIR = "fluentui-emoji/icons/modern"


def die(msg):
    sys.stderr.write("make_pictures: %s\n" % msg)
    sys.exit(1)


try:
    import cairo
except ImportError:
    # A private interpreter (a virtualenv, a version manager's shim) first on PATH does not
    # see Debian's modules: run again with the system's own interpreter, which has them.
    SYSTEM_PYTHON = "/usr/bin/python3"
    if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) \
            and not os.environ.get("KB_PICTURES_REEXEC"):
        os.environ["KB_PICTURES_REEXEC"] = "1"
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    die("python cairo bindings are missing: install the Debian package python3-cairo")

try:
    import gi
    gi.require_version("Pango", "1.0")
    gi.require_version("PangoCairo", "1.0")
    from gi.repository import Pango, PangoCairo
except (ImportError, ValueError):
    die("Pango for python is missing: install the Debian packages python3-gi, python3-gi-cairo "
        "and gir1.2-pango-1.0")
import fonts as faces_table  # noqa: E402

# The caption family per language: Comic Neue, or the face of a script it lacks (faces.tsv).
FACES = faces_table.faces()
# Scripts without capital letters are centred on their letters' own height, not a capital's.
NO_CAPITALS = {"ar", "hi", "zh", "ja"}

# ---------------------------------------------------------------------------------------------
# Palette and shape classes (one for the whole game)


def hexrgb(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


SKY = hexrgb("#4FC3F7")
SKY_LIGHT = hexrgb("#B3E5FC")
GRASS = hexrgb("#8BC34A")
SUN = hexrgb("#FFCA28")
CORAL = hexrgb("#FF7043")
BERRY = hexrgb("#AB47BC")
INK = hexrgb("#4E2A0A")
CREAM = hexrgb("#FFF8E1")
WHITE = (1, 1, 1, 1)
RED = hexrgb("#E53935")
GREEN = hexrgb("#43A047")

CONTINENT_COLOUR = {1: CORAL, 2: BERRY, 3: SUN, 4: GRASS, 5: SKY}
CONTINENT_GLOBE = {
    1: "globe-showing-asia-australia",
    2: "globe-showing-americas",
    3: "globe-showing-asia-australia",
    4: "globe-showing-europe-africa",
    5: "globe-showing-europe-africa",
}
# The region buttons' captions: the regions' Indonesian names as the game shows them (CLDR's,
# assets/tools/names.py), in region order per continent.
REGIONS = {}
for _r in catalogue.regions():
    REGIONS.setdefault(_r.benua, []).append(names.shown_names()["id"][_r.key])

R_BUTTON, R_PANEL, R_BADGE = 28, 36, 14
OUTLINE = 6.0
SHADOW = 6.0
MIN_CAPTION = 34


def mix(c, d, t):
    return tuple(c[i] * (1 - t) + d[i] * t for i in range(3)) + (c[3],)


def lighter(c, t=0.35):
    return mix(c, WHITE, t)


def darker(c, t=0.2):
    return mix(c, (0, 0, 0, 1), t)


def alpha(c, a):
    return (c[0], c[1], c[2], a)


# ---------------------------------------------------------------------------------------------
# Drawing helpers


def rrect(ctx, x, y, w, h, r, corners=(True, True, True, True)):
    """Rounded rectangle path; corners are (top-left, top-right, bottom-right, bottom-left)."""
    r = min(r, w / 2.0, h / 2.0)
    tl, tr, br, bl = [r if c else 0 for c in corners]
    ctx.new_sub_path()
    ctx.move_to(x + tl, y)
    ctx.line_to(x + w - tr, y)
    if tr:
        ctx.arc(x + w - tr, y + tr, tr, -math.pi / 2, 0)
    ctx.line_to(x + w, y + h - br)
    if br:
        ctx.arc(x + w - br, y + h - br, br, 0, math.pi / 2)
    ctx.line_to(x + bl, y + h)
    if bl:
        ctx.arc(x + bl, y + h - bl, bl, math.pi / 2, math.pi)
    ctx.line_to(x, y + tl)
    if tl:
        ctx.arc(x + tl, y + tl, tl, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def src(ctx, c):
    ctx.set_source_rgba(*c)


def vgrad(y0, y1, c0, c1):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, *c0)
    g.add_color_stop_rgba(1, *c1)
    return g


def shape(ctx, path_fn, fill, outline=INK, shadow=True, gloss=True, line=OUTLINE, bbox=None):
    """Fills a path in the house style: ink shadow 6 px below, soft top-to-bottom shading,
    a gloss on the upper half and a 6 px ink outline."""
    if shadow:
        ctx.save()
        ctx.translate(0, SHADOW)
        path_fn(ctx)
        src(ctx, alpha(INK, 0.25))
        ctx.fill()
        ctx.restore()
    path_fn(ctx)
    x0, y0, x1, y1 = bbox or ctx.fill_extents()
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    else:
        ctx.set_source(vgrad(y0, y1, lighter(fill, 0.3), fill))
    ctx.fill_preserve()
    if gloss:
        ctx.save()
        ctx.clip()
        g = vgrad(y0, y0 + (y1 - y0) * 0.5, (1, 1, 1, 0.35), (1, 1, 1, 0.0))
        ctx.set_source(g)
        ctx.rectangle(x0, y0, x1 - x0, (y1 - y0) * 0.5)
        ctx.fill()
        ctx.restore()
        path_fn(ctx)
    if outline is not None:
        src(ctx, outline)
        ctx.set_line_width(line)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    else:
        ctx.new_path()


def body(ctx, w, h, fill, r=R_BUTTON, inset=None, **kw):
    """The rounded body of a button or panel filling a w x h picture, leaving room for the
    outline and the shadow."""
    m = OUTLINE / 2 + 1 if inset is None else inset
    x, y, bw, bh = m, m, w - 2 * m, h - 2 * m - SHADOW
    shape(ctx, lambda c: rrect(c, x, y, bw, bh, r), fill, **kw)
    return (x, y, bw, bh)


def font(ctx, size):
    ctx.select_font_face(FONT_FAMILY, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)


_reference = []


def _layout_ctx():
    if not _reference:
        _reference.append(cairo.Context(cairo.ImageSurface(cairo.FORMAT_ARGB32, 1, 1)))
    return _reference[0]


def caption_layout(ctx, s, size):
    """s laid out by Pango (shaped: Arabic joined and right to left, Devanagari's conjuncts) in
    the family of the language being drawn, bold, size pixels to the em."""
    # Laid out untransformed, as the toy text calls measured: a picture drawn stretched (the 4:3
    # buttons) stretches its letters afterwards, so their fit is the same as unstretched.
    lay = PangoCairo.create_layout(_layout_ctx())
    opts = cairo.FontOptions()
    opts.set_hint_style(cairo.HINT_STYLE_NONE)
    opts.set_hint_metrics(cairo.HINT_METRICS_OFF)
    PangoCairo.context_set_font_options(lay.get_context(), opts)
    family = FACES[LANG].family if LANG in FACES else FONT_FAMILY
    desc = Pango.FontDescription.from_string("%s Bold" % family)
    desc.set_absolute_size(size * Pango.SCALE)
    lay.set_font_description(desc)
    lay.set_text(s, -1)
    return lay


def ink_box(lay):
    """(x, y, width, height) of the layout's letters, in pixels from its top left."""
    ink, _logical = lay.get_extents()
    return (ink.x / Pango.SCALE, ink.y / Pango.SCALE, ink.width / Pango.SCALE, ink.height / Pango.SCALE)


def text_width(ctx, s, size):
    return ink_box(caption_layout(ctx, s, size))[2]


# ---------------------------------------------------------------------------------------------
# Words on pictures. Every picture is drawn in Indonesian (the pictures at the top of the tree);
# a picture whose words read otherwise in English is drawn a second time, by the same code, with
# its English words, into the language folder (english_path). Every caption goes through
# words(): it is one of CAPTIONS, translated in the word catalogues (po/<code>.po, context
# "picture"), or the name of a continent or region (CLDR's, assets/tools/names.py). A caption
# the English catalogue does not translate stops the build, so the English set can never ship
# with an Indonesian word left on it.

LANG = "id"
# What the picture being drawn has shown: words() appends (Indonesian, English) and text()
# appends (caption as drawn, size, width, the plate width it had to fit, small_ok).
_drawn = {"words": [], "captions": []}

# Every caption drawn, as it is first written; assets/tools/words.py puts them into the template
# po/kipra.pot. Words the same in both languages are translated too: a caption the English
# catalogue leaves empty is a caption nobody has looked at in English.
CAPTIONS = [
    "Kipra", "Bendera",
    "Pilih Benua", "Pilih Permainan",
    "Khusus Orang Tua", "Pengaturan", "Buka",
    "Belajar", "Bermain", "Nanti Saja", "Review",
    "Tebak Cepat", "Tebak Gambar",
    "Suka Kipra Bendera?", "Kirim review, ya!",
    "Halo,", "Ayah & Bunda!",
    "Iklan", "Game", "AD",
    # the exit dialog's pictures carry their language in their names (both sets are drawn)
    "Keluar", "Pasang", "Exit", "Install",
    # the maker's splash
    "NUVIK", "WORKS", "games for little explorers",
    "Play · Learn · Grow",
]


def _name_words():
    """Continent and region names: {Indonesian name: {lang: name}}, as the game shows them."""
    out = {}
    shown = names.shown_names()
    keys = [(b, 0, 0) for b in catalogue.CONTINENTS] + [r.key for r in catalogue.regions()]
    for k in keys:
        out[shown["id"][k]] = {lang: shown[lang][k] for lang in shown}
    return out


NAME_WORDS = _name_words()


def words_in(lang, s):
    """The caption s (as first written) in one language."""
    if s in NAME_WORDS:
        return NAME_WORDS[s][lang]
    if s not in CAPTIONS:
        raise ValueError("caption %r is not in make_pictures.CAPTIONS, so no catalogue translates it" % s)
    cat = words_catalogues.catalogue_of(lang)
    if lang != "id" and not cat.has(s, words_catalogues.PICTURE):
        raise ValueError("caption %r has no translation in po/%s.po" % (s, lang))
    return cat.get(s, words_catalogues.PICTURE)


# Pictures whose English form has a name of its own beside them (the exit dialog and the
# full-screen promotion choose it by language themselves), not a copy in the language folder.
ENGLISH_BESIDE = {
    "internal/ExitDialog/ButtonExit.png": "internal/ExitDialog/EN_ButtonExit.png",
    "internal/ExitDialog/ButtonInstall.png": "internal/ExitDialog/EN_ButtonInstall.png",
}

# The list of pictures that have an English form in the language folder, read by the game.
ENGLISH_LIST = "internal/data/pictures_en.txt"


def lang_path(path, lang):
    """gfx/ButtonBelajar1.png -> gfx/de/ButtonBelajar1.png: the language folder sits right
    under the picture's top folder, as the voices' sfx/voices_de sits under sfx."""
    top, rest = path.split("/", 1)
    return top + "/" + lang + "/" + rest


def english_path(path):
    return lang_path(path, "en")


def list_of(lang):
    """internal/data/pictures_de.txt: the list of a language's own pictures, read by the game."""
    return "internal/data/pictures_%s.txt" % lang


# Every language but Indonesian (whose pictures are the tree's own) gets the pictures whose
# words read otherwise in it.
OTHER_LANGUAGES = [c for c in languages.codes() if c != "id"]


def has_letters(s):
    return any(ch.isalpha() for ch in s)


def words(s):
    """The caption s in the language being drawn."""
    if not has_letters(s):
        return s
    said = {lang: words_in(lang, s) for lang in ["id"] + OTHER_LANGUAGES}
    _drawn["words"].append(said)
    return said[LANG]


def text(ctx, s, cx, cy, size, colour=INK, outline=None, line=6.0, max_w=None, small_ok=False,
         translated=False):
    """Draws one line of text centred on (cx, cy) (by the height of a capital letter, so words
    with and without descenders sit on one baseline). The size shrinks until the caption fits
    max_w, the width of its plate, which every caption with words must give. translated: s is
    already a piece of words() (a name split over two lines)."""
    if not translated:
        s = words(s)
    elif has_letters(s):
        shown = " ".join(d[LANG] for d in _drawn["words"])
        if any(t.rstrip("-") not in shown for t in s.split()):
            raise ValueError("caption %r did not come through words()" % s)
    if has_letters(s) and max_w is None:
        raise ValueError("caption %r has no plate width to fit" % s)
    if max_w is not None:
        while size > 10 and text_width(ctx, s, size) > max_w:
            size -= 1
    if size < MIN_CAPTION and not small_ok:
        raise ValueError("caption %r would be %d px, under the %d px minimum" % (s, size, MIN_CAPTION))
    lay = caption_layout(ctx, s, size)
    xb, yb, tw, th = ink_box(lay)
    _drawn["captions"].append((s, size, tw, max_w, small_ok))
    baseline = lay.get_baseline() / Pango.SCALE
    if LANG in NO_CAPITALS:
        top = cy - th / 2.0 - yb
    else:
        cap = ink_box(caption_layout(ctx, "H", size))[3]
        top = cy + cap / 2.0 - baseline
    ctx.move_to(cx - xb - tw / 2.0, top)
    PangoCairo.layout_path(ctx, lay)
    if outline is not None:
        src(ctx, outline)
        ctx.set_line_width(line)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke_preserve()
    src(ctx, colour)
    ctx.fill()
    return size


_emoji_cache = {}


def emoji_surface(name, size):
    size = int(round(size))
    key = (name, size)
    if key in _emoji_cache:
        return _emoji_cache[key]
    svg = os.path.join(NODE_MODULES, EMOJI_DIR, name + ".svg")
    if not os.path.exists(svg):
        die("icon %s not found under %s (run npm ci in assets/)" % (name, NODE_MODULES))
    out = os.path.join(CACHE_DIR, "%s-%d.png" % (name, size))
    if not os.path.exists(out):
        tmp = out + ".%d.tmp" % os.getpid()
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg, "-o", tmp], check=True)
        os.replace(tmp, out)
    img = cairo.ImageSurface.create_from_png(out)
    _emoji_cache[key] = img
    return img


def emoji(ctx, name, cx, cy, size, opacity=1.0):
    img = emoji_surface(name, size)
    ctx.save()
    ctx.set_source_surface(img, round(cx - img.get_width() / 2.0), round(cy - img.get_height() / 2.0))
    ctx.paint_with_alpha(opacity)
    ctx.restore()


def star_path(ctx, cx, cy, r_out, r_in=None, rot=0.0):
    r_in = r_in or r_out * 0.5
    ctx.new_sub_path()
    for i in range(10):
        a = -math.pi / 2 + rot + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def gold_star(ctx, cx, cy, r, line=OUTLINE, shadow=True):
    def p(c):
        star_path(c, cx, cy, r, r * 0.52)
    g = cairo.RadialGradient(cx - r * 0.2, cy - r * 0.3, r * 0.1, cx, cy, r)
    g.add_color_stop_rgba(0, *hexrgb("#FFF59D"))
    g.add_color_stop_rgba(0.55, *hexrgb("#FFCA28"))
    g.add_color_stop_rgba(1, *hexrgb("#FFA000"))
    shape(ctx, p, g, shadow=shadow, line=line)


def arrow(ctx, cx, cy, length, thick, head, direction, fill=CREAM, line=OUTLINE, shadow=False):
    """A chunky arrow pointing left (-1) or right (+1)."""
    d = direction

    def p(c):
        x0 = cx - d * length / 2.0
        x1 = cx + d * length / 2.0
        xn = x1 - d * head
        c.move_to(x0, cy - thick / 2.0)
        c.line_to(xn, cy - thick / 2.0)
        c.line_to(xn, cy - head * 0.9)
        c.line_to(x1, cy)
        c.line_to(xn, cy + head * 0.9)
        c.line_to(xn, cy + thick / 2.0)
        c.line_to(x0, cy + thick / 2.0)
        c.close_path()
    shape(ctx, p, fill, shadow=shadow, line=line)


def circular_arrow(ctx, cx, cy, r, thick, fill=CREAM):
    """The restart sign: three quarters of a ring ending in an arrow head."""
    a0, a1 = math.radians(-60), math.radians(215)

    def p(c):
        c.new_sub_path()
        c.arc(cx, cy, r + thick / 2.0, a0, a1)
        c.arc_negative(cx, cy, r - thick / 2.0, a1, a0)
        c.close_path()
        # head at the start angle, pointing clockwise
        hx, hy = cx + r * math.cos(a0), cy + r * math.sin(a0)
        tx, ty = -math.sin(a0), math.cos(a0)  # tangent, direction of growing angle
        nx, ny = math.cos(a0), math.sin(a0)
        hs = thick * 1.25
        c.move_to(hx + nx * hs, hy + ny * hs)
        c.line_to(hx - tx * hs * 1.3, hy - ty * hs * 1.3)
        c.line_to(hx - nx * hs, hy - ny * hs)
        c.close_path()
    shape(ctx, p, fill, shadow=False)


# ---------------------------------------------------------------------------------------------
# Kipra, the mascot (drawn with cairo in the emoji set's soft, rounded style)

SKIN = hexrgb("#FFD6A8")
SKIN_DARK = hexrgb("#F0A875")
KHAKI = hexrgb("#D8B46A")
KHAKI_DARK = hexrgb("#A8803A")
HAT = hexrgb("#E9CD8B")
BROWN = hexrgb("#8D5524")
CHEEK = hexrgb("#FF8A80")


def limb(ctx, x0, y0, x1, y1, width, colour, line=5.0):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    src(ctx, INK)
    ctx.set_line_width(width + 2 * line)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.stroke()
    src(ctx, colour)
    ctx.set_line_width(width)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.stroke()


def ball(ctx, x, y, r, colour, line=5.0):
    def p(c):
        c.new_sub_path()
        c.arc(x, y, r, 0, 2 * math.pi)
    shape(ctx, p, colour, shadow=False, line=line)


def flag_on_stick(ctx, hx, hy, angle, length=170, wave=0.0, cloth=(112, 76)):
    """A small red-and-white flag on a stick held at (hx, hy); angle in degrees from straight up,
    positive leaning right."""
    a = math.radians(angle)
    tx, ty = hx + math.sin(a) * length, hy - math.cos(a) * length
    bx, by = hx - math.sin(a) * 18, hy + math.cos(a) * 18
    limb(ctx, bx, by, tx, ty, 8, hexrgb("#A1887F"), line=3.5)
    ball(ctx, tx, ty, 8, SUN, line=3.5)
    # cloth: hangs from the stick's top towards the right, waving
    cw, ch = cloth
    px, py = math.cos(a), math.sin(a)  # perpendicular to the stick, to the right
    sx, sy = math.sin(a), -math.cos(a)  # along the stick, upwards
    top = (tx - sx * 8, ty - sy * 8)

    def pt(base, u, bend):
        return (base[0] + px * u + sx * bend, base[1] + py * u + sy * bend)

    def half(c, frac0, frac1):
        b0 = (top[0] - sx * ch * frac0, top[1] - sy * ch * frac0)
        b1 = (top[0] - sx * ch * frac1, top[1] - sy * ch * frac1)
        w1 = 10 * math.sin(wave)
        w2 = 10 * math.sin(wave + 2.2)
        c.move_to(*b0)
        c.curve_to(*pt(b0, cw * 0.33, w1), *pt(b0, cw * 0.66, w2), *pt(b0, cw, 4 * math.sin(wave + 1)))
        c.line_to(*pt(b1, cw, 4 * math.sin(wave + 1)))
        c.curve_to(*pt(b1, cw * 0.66, w2), *pt(b1, cw * 0.33, w1), *b1)
        c.close_path()
    half(ctx, 0, 0.5)
    src(ctx, RED)
    ctx.fill()
    half(ctx, 0.5, 1.0)
    src(ctx, WHITE)
    ctx.fill()
    half(ctx, 0, 1.0)
    src(ctx, INK)
    ctx.set_line_width(4)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def kipra(ctx, right_arm=-50, left_arm=200, flag="right", flag_angle=20, wave=0.0, hand_open=False,
          smile=1.0, right_len=78):
    """Kipra centred on the head; arm angles in degrees (0 = straight out to the side,
    negative = raised)."""
    line = 5.0
    # legs and shoes
    for s in (-1, 1):
        limb(ctx, s * 28, 170, s * 30, 212, 26, SKIN, line)

        def shoe(c, s=s):
            c.new_sub_path()
            c.save()
            c.translate(s * 36, 222)
            c.scale(1.0, 0.6)
            c.arc(0, 0, 26, 0, 2 * math.pi)
            c.restore()
        shape(ctx, shoe, hexrgb("#6D4C41"), shadow=False, line=line)

    # arms behind the body are drawn first so that the shirt covers the shoulders
    def arm(side, angle, length=78):
        a = math.radians(angle)
        sx0, sy0 = side * 62, 78
        ex, ey = sx0 + side * math.cos(a) * length, sy0 + math.sin(a) * length
        limb(ctx, sx0, sy0, ex, ey, 28, KHAKI, line)
        ball(ctx, ex, ey, 18, SKIN, line)
        return ex, ey
    hands = {}
    hands["left"] = arm(-1, left_arm)
    hands["right"] = arm(1, right_arm, right_len)

    # body: a rounded shirt with a pocket and a coral scarf
    def shirt(c):
        rrect(c, -72, 52, 144, 128, 46)
    shape(ctx, shirt, KHAKI, shadow=False, line=line)
    src(ctx, KHAKI_DARK)
    ctx.set_line_width(3)
    ctx.move_to(0, 70)
    ctx.line_to(0, 176)
    ctx.stroke()
    for s in (-1, 1):
        rrect(ctx, s * 40 - 17, 96, 34, 30, 8)
        src(ctx, lighter(KHAKI, 0.25))
        ctx.fill_preserve()
        src(ctx, KHAKI_DARK)
        ctx.stroke()
    src(ctx, hexrgb("#6D4C41"))
    rrect(ctx, -72, 146, 144, 14, 4)
    ctx.fill()
    ball(ctx, 0, 153, 9, SUN, line=3)

    def scarf(c):
        c.move_to(-44, 50)
        c.curve_to(-20, 78, 20, 78, 44, 50)
        c.line_to(14, 64)
        c.line_to(22, 100)
        c.line_to(0, 92)
        c.line_to(-22, 100)
        c.line_to(-14, 64)
        c.close_path()
    shape(ctx, scarf, CORAL, shadow=False, line=4)

    # head
    def head(c):
        c.new_sub_path()
        c.arc(0, -30, 98, 0, 2 * math.pi)
    g = cairo.RadialGradient(-30, -70, 10, 0, -30, 110)
    g.add_color_stop_rgba(0, *lighter(SKIN, 0.4))
    g.add_color_stop_rgba(0.7, *SKIN)
    g.add_color_stop_rgba(1, *SKIN_DARK)
    shape(ctx, head, g, shadow=False, gloss=False, line=line)
    for s in (-1, 1):  # ears
        def ear(c, s=s):
            c.new_sub_path()
            c.arc(s * 98, -22, 20, 0, 2 * math.pi)
        shape(ctx, ear, SKIN, shadow=False, gloss=False, line=line)
    shape(ctx, head, g, shadow=False, gloss=False, line=line)

    # eyes with highlights
    for s in (-1, 1):
        ctx.save()
        ctx.translate(s * 38, -28)
        ctx.scale(1.0, 1.25)
        ctx.arc(0, 0, 24, 0, 2 * math.pi)
        ctx.restore()
        src(ctx, WHITE)
        ctx.fill_preserve()
        src(ctx, INK)
        ctx.set_line_width(4)
        ctx.stroke()
        ctx.arc(s * 38 + s * 3, -22, 16, 0, 2 * math.pi)
        src(ctx, hexrgb("#3E2723"))
        ctx.fill()
        ctx.arc(s * 38 - 3, -30, 6.5, 0, 2 * math.pi)
        src(ctx, WHITE)
        ctx.fill()
        ctx.arc(s * 38 + s * 8, -15, 3, 0, 2 * math.pi)
        ctx.fill()
    # cheeks
    for s in (-1, 1):
        ctx.save()
        ctx.translate(s * 66, 12)
        ctx.scale(1.0, 0.62)
        ctx.arc(0, 0, 17, 0, 2 * math.pi)
        ctx.restore()
        src(ctx, alpha(CHEEK, 0.6))
        ctx.fill()
    # open smile with a tongue
    ctx.move_to(-30, 16)
    ctx.curve_to(-22, 16 + 40 * smile, 22, 16 + 40 * smile, 30, 16)
    ctx.close_path()
    src(ctx, hexrgb("#B71C1C"))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    ctx.arc(0, 16 + 34 * smile, 16, 0, 2 * math.pi)
    src(ctx, hexrgb("#FF8A80"))
    ctx.fill()
    ctx.restore()
    ctx.move_to(-30, 16)
    ctx.curve_to(-22, 16 + 40 * smile, 22, 16 + 40 * smile, 30, 16)
    ctx.close_path()
    src(ctx, INK)
    ctx.set_line_width(4)
    ctx.stroke()

    # explorer's hat: a dome with a band over a wide brim
    def brim(c):
        c.new_sub_path()
        c.save()
        c.translate(0, -98)
        c.scale(1.0, 0.2)
        c.arc(0, 0, 128, 0, 2 * math.pi)
        c.restore()
    shape(ctx, brim, darker(HAT, 0.08), shadow=False, gloss=False, line=line)

    def dome(c):
        c.move_to(-88, -100)
        c.curve_to(-88, -205, 88, -205, 88, -100)
        c.curve_to(40, -88, -40, -88, -88, -100)
        c.close_path()
    shape(ctx, dome, HAT, shadow=False, line=line)

    def band(c):
        c.move_to(-86, -112)
        c.curve_to(-40, -100, 40, -100, 86, -112)
        c.line_to(88, -100)
        c.curve_to(40, -88, -40, -88, -88, -100)
        c.close_path()
    shape(ctx, band, BROWN, shadow=False, gloss=False, line=3)
    ball(ctx, 0, -196, 8, darker(HAT, 0.1), line=3)

    # flag (drawn last, in front)
    if flag in hands:
        hx, hy = hands[flag]
        flag_on_stick(ctx, hx, hy, flag_angle, wave=wave)
        ball(ctx, hx, hy, 18, SKIN, line)
    if hand_open:
        # an open palm: a round hand with four finger bumps and a thumb, turned along the arm
        hx, hy = hands["right"]
        ctx.save()
        ctx.translate(hx, hy)
        ctx.rotate(math.radians(right_arm + 40) * 0.8)  # fingers up, tilting with the swing

        def palm(c):
            c.new_sub_path()
            c.arc(0, 0, 21, 0, 2 * math.pi)
            for k in range(4):
                c.new_sub_path()
                c.save()
                c.translate(-13.5 + k * 9, -22 - (4 if k in (1, 2) else 0))
                c.scale(1.0, 1.7)
                c.arc(0, 0, 5.2, 0, 2 * math.pi)
                c.restore()
            c.new_sub_path()
            c.save()
            c.translate(23, -2)
            c.rotate(0.6)
            c.scale(1.7, 1.0)
            c.arc(0, 0, 6, 0, 2 * math.pi)
            c.restore()
        # outline the union: stroke first with a wide ink line, then fill over it
        palm(ctx)
        src(ctx, INK)
        ctx.set_line_width(line * 2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
        palm(ctx)
        src(ctx, SKIN)
        ctx.fill()
        ctx.arc(0, 0, 12, 0, 2 * math.pi)
        src(ctx, alpha(SKIN_DARK, 0.35))
        ctx.fill()
        ctx.restore()


def record(fn):
    rec = cairo.RecordingSurface(cairo.CONTENT_COLOR_ALPHA, None)
    c = cairo.Context(rec)
    fn(c)
    return rec


def paint_fitted(ctx, rec, x, y, w, h, extents=None, align_bottom=True, draw=None):
    """Paints a recording scaled to fit (x, y, w, h), centred (or standing on the bottom). With
    `draw` (the function the recording was made with) it draws that again under the same
    transform instead of replaying the recording: cairo's SVG surface writes a replayed
    gradient's matrix from memory it never set, so vector output draws directly."""
    ex, ey, ew, eh = extents or rec.ink_extents()
    s = min(w / ew, h / eh)
    ctx.save()
    ox = x + (w - ew * s) / 2.0
    oy = y + (h - eh * s) if align_bottom else y + (h - eh * s) / 2.0
    ctx.translate(ox, oy)
    ctx.scale(s, s)
    ctx.translate(-ex, -ey)
    if draw:
        draw(ctx)
    else:
        ctx.set_source_surface(rec, 0, 0)
        ctx.paint()
    ctx.restore()


def union(*exts):
    x0 = min(e[0] for e in exts)
    y0 = min(e[1] for e in exts)
    x1 = max(e[0] + e[2] for e in exts)
    y1 = max(e[1] + e[3] for e in exts)
    return (x0, y0, x1 - x0, y1 - y0)


# ---------------------------------------------------------------------------------------------
# The picture list: path -> (width, height, what it shows, draw function, opaque)

PICTURES = {}


def picture(path, w, h, what, opaque=False):
    def deco(fn):
        assert path not in PICTURES, path
        PICTURES[path] = (w, h, what, fn, opaque)
        return fn
    return deco


def add(path, w, h, what, fn, opaque=False):
    assert path not in PICTURES, path
    PICTURES[path] = (w, h, what, fn, opaque)


# --- backdrops --------------------------------------------------------------------------------


def sky(ctx, w, h, top=SKY, bottom=SKY_LIGHT):
    ctx.set_source(vgrad(0, h, top, bottom))
    ctx.paint()


def cloud(ctx, x, y, s, a=0.9):
    src(ctx, (1, 1, 1, a))
    for dx, dy, r in ((0, 0, 34), (38, -14, 42), (80, 0, 32), (40, 10, 34)):
        ctx.new_sub_path()
        ctx.arc(x + dx * s, y + dy * s, r * s, 0, 2 * math.pi)
    ctx.fill()


def hills(ctx, w, h, base, colours):
    for i, (c, amp, ph, y) in enumerate(colours):
        ctx.move_to(0, h)
        ctx.line_to(0, y)
        n = 16
        for k in range(n + 1):
            x = w * k / n
            ctx.line_to(x, y - amp * math.sin(ph + k * 0.55))
        ctx.line_to(w, h)
        ctx.close_path()
        ctx.set_source(vgrad(y - amp, h, lighter(c, 0.15), darker(c, 0.08)))
        ctx.fill()


def bunting(ctx, w, y0, sag, colours, n=14, size=34):
    """A string of little pennants across the top of the screen."""
    pts = []
    for k in range(n + 1):
        t = k / float(n)
        pts.append((t * w, y0 + sag * 4 * t * (1 - t)))
    src(ctx, INK)
    ctx.set_line_width(3)
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.stroke()
    for k in range(n):
        (x0, y0_), (x1, y1) = pts[k], pts[k + 1]
        mx = (x0 + x1) / 2.0
        ctx.move_to(x0 + 6, y0_ + 1)
        ctx.line_to(x1 - 6, y1 + 1)
        ctx.line_to(mx, (y0_ + y1) / 2.0 + size)
        ctx.close_path()
        src(ctx, colours[k % len(colours)])
        ctx.fill_preserve()
        src(ctx, alpha(INK, 0.6))
        ctx.set_line_width(2.5)
        ctx.stroke()


@picture("gfx/BackdropMenu.png", 1024, 768, "main menu, loading and farewell backdrop: sky, sun, "
         "clouds, pennants, green hills", opaque=True)
def backdrop_menu(ctx, w, h):
    sky(ctx, w, h)
    g = cairo.RadialGradient(880, 150, 20, 880, 150, 260)
    g.add_color_stop_rgba(0, 1, 0.95, 0.7, 0.8)
    g.add_color_stop_rgba(1, 1, 0.95, 0.7, 0.0)
    ctx.set_source(g)
    ctx.paint()
    ctx.arc(880, 150, 70, 0, 2 * math.pi)
    src(ctx, SUN)
    ctx.fill()
    for x, y, s in ((120, 250, 1.0), (620, 120, 0.8), (420, 300, 0.6), (760, 330, 0.7)):
        cloud(ctx, x, y, s)
    bunting(ctx, w, 20, 60, [CORAL, SUN, GRASS, SKY, BERRY])
    hills(ctx, w, h, 0, [(lighter(GRASS, 0.25), 26, 0.3, 560), (GRASS, 20, 2.0, 640),
                         (darker(GRASS, 0.1), 14, 4.0, 710)])


@picture("gfx/BackdropPilihBenua.png", 1024, 768, "continent chooser, parental gate and settings "
         "backdrop: sky with a faint globe grid, clouds, a strip of grass", opaque=True)
def backdrop_pilih_benua(ctx, w, h):
    sky(ctx, w, h)
    ctx.save()
    src(ctx, (1, 1, 1, 0.18))
    ctx.set_line_width(3)
    cx, cy, r = 512, 400, 420
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.stroke()
    for k in range(1, 6):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(math.cos(k * math.pi / 12), 1)
        ctx.arc(0, 0, r, 0, 2 * math.pi)
        ctx.restore()
        ctx.stroke()
    for k in range(-3, 4):
        y = cy + r * math.sin(k * math.pi / 8)
        half = r * math.cos(k * math.pi / 8)
        ctx.move_to(cx - half, y)
        ctx.line_to(cx + half, y)
        ctx.stroke()
    ctx.restore()
    for x, y, s in ((60, 90, 0.8), (860, 80, 0.9), (900, 420, 0.6), (20, 470, 0.6)):
        cloud(ctx, x, y, s, 0.8)
    hills(ctx, w, h, 0, [(lighter(GRASS, 0.2), 10, 1.0, 722), (GRASS, 8, 3.0, 745)])


@picture("gfx/BackdropPilihPermainan.png", 1024, 768, "game chooser backdrop: sky, confetti, "
         "hills", opaque=True)
def backdrop_pilih_permainan(ctx, w, h):
    sky(ctx, w, h, top=hexrgb("#81D4FA"), bottom=SKY_LIGHT)
    colours = [CORAL, SUN, GRASS, BERRY, WHITE]
    for k in range(70):
        # a fixed scatter (golden-angle spiral), no random numbers: same picture every build
        a = k * 2.39996
        rr = 40 + 11 * k
        x = 512 + rr * math.cos(a) * 1.2
        y = 330 + rr * math.sin(a) * 0.75
        if not (0 < x < w and 0 < y < 600):
            continue
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(a)
        rrect(ctx, -9, -4, 18, 8, 3)
        src(ctx, alpha(colours[k % 5], 0.75))
        ctx.fill()
        ctx.restore()
    for x, y, s in ((70, 120, 0.9), (820, 60, 0.8)):
        cloud(ctx, x, y, s)
    hills(ctx, w, h, 0, [(lighter(GRASS, 0.25), 22, 1.0, 640), (GRASS, 16, 3.2, 700)])


@picture("gfx/BackdropTepatCepat.png", 1024, 768, "backdrop of the flag learning scene, both "
         "games and the results: calm sky with soft circles and a thin band of grass", opaque=True)
def backdrop_tepat_cepat(ctx, w, h):
    sky(ctx, w, h, top=hexrgb("#7FD3F9"), bottom=hexrgb("#D6F1FD"))
    for x, y, r in ((90, 120, 160), (930, 200, 210), (260, 660, 120), (800, 640, 150)):
        ctx.arc(x, y, r, 0, 2 * math.pi)
        src(ctx, (1, 1, 1, 0.16))
        ctx.fill()
    hills(ctx, w, h, 0, [(lighter(GRASS, 0.3), 8, 0.5, 740), (GRASS, 6, 2.5, 754)])


# --- titles -----------------------------------------------------------------------------------


def ribbon_title(ctx, w, h, caption, fill, icon=None, size=64, icon_size=None, text_colour=INK,
                 plate=CREAM):
    """A title: a rounded banner in a colour with the caption on a cream plate."""
    x, y, bw, bh = body(ctx, w, h, fill, r=R_PANEL)
    pad = 14
    px, py, pw, ph = x + pad, y + pad, bw - 2 * pad, bh - 2 * pad
    shape(ctx, lambda c: rrect(c, px, py, pw, ph, R_PANEL - pad), plate, shadow=False, line=4)
    if icon:
        isz = icon_size or ph * 1.05
        emoji(ctx, icon, px + isz * 0.5 + 6, py + ph / 2.0, isz)
        tx0 = px + isz + 12
    else:
        tx0 = px
    text(ctx, caption, (tx0 + px + pw) / 2.0, py + ph / 2.0, size, text_colour, max_w=px + pw - tx0 - 20)


@picture("gfx/TitleKipraBendera.png", 560, 180, "game title \"Kipra Bendera\" with a flag, on the "
         "menu, the loading scene and the exit panel")
def title_kipra(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, SUN, r=R_PANEL)
    # a little red-and-white flag on a stick at each end, leaning outwards
    for side in (-1, 1):
        ctx.save()
        ctx.translate(w / 2.0 + side * (bw / 2.0 - 34), y + bh * 0.62)
        ctx.scale(-side * 0.62, 0.62)  # mirrored on the right so both cloths wave inwards
        flag_on_stick(ctx, 0, 40, -12, length=120, wave=1.0 + side, cloth=(80, 54))
        ctx.restore()
    # the words stay clear of the two flags at the ends
    inner = bw - 2 * 80
    text(ctx, "Kipra", x + bw / 2.0, y + 52, 62, CORAL, outline=INK, line=9, max_w=inner)
    text(ctx, "Bendera", x + bw / 2.0, y + 118, 70, WHITE, outline=INK, line=9, max_w=inner)


@picture("gfx/TitlePilihBenua.png", 520, 130, "chooser title \"Pilih Benua\" (choose a continent) "
         "with a globe")
def title_pilih_benua(ctx, w, h):
    ribbon_title(ctx, w, h, "Pilih Benua", SKY, icon="globe-with-meridians", size=60)


def title_benua(n):
    def draw(ctx, w, h):
        ribbon_title(ctx, w, h, layout.name_of(n), CONTINENT_COLOUR[n], icon=CONTINENT_GLOBE[n], size=64)
    return draw


for _n in range(1, 6):
    add("gfx/TitleBenua%d.png" % _n, 520, 130, "region-view title \"%s\" with its globe, in the "
        "continent's colour" % layout.name_of(_n), title_benua(_n))


@picture("gfx/TitlePilihPermainan.png", 620, 130, "game chooser title \"Pilih Permainan\" (choose a "
         "game)")
def title_pilih_permainan(ctx, w, h):
    ribbon_title(ctx, w, h, "Pilih Permainan", CORAL, icon="video-game", size=60)


@picture("gfx/TitleKhususOrtu.png", 600, 110, "parental gate title \"Khusus Orang Tua\" (for "
         "parents only) with a lock")
def title_khusus_ortu(ctx, w, h):
    ribbon_title(ctx, w, h, "Khusus Orang Tua", BERRY, icon="locked", size=52)


@picture("gfx/TitleSettings.png", 280, 200, "settings title: a gear over \"Pengaturan\" (settings)")
def title_settings(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, SUN, r=R_PANEL)
    emoji(ctx, "gear", w / 2.0, y + 62, 96)
    rrect(ctx, x + 14, y + bh - 70, bw - 28, 56, 20)
    src(ctx, CREAM)
    ctx.fill_preserve()
    src(ctx, INK)
    ctx.set_line_width(4)
    ctx.stroke()
    text(ctx, "Pengaturan", w / 2.0, y + bh - 42, 40, max_w=bw - 44)


# --- buttons ----------------------------------------------------------------------------------


def button(ctx, w, h, fill, icon=None, caption=None, icon_size=None, caption_size=40, icon_dy=0,
           plate=CREAM, r=R_BUTTON, draw_icon=None, small_ok=False):
    """A chunky button: coloured body, an icon, and an optional caption on a cream plate."""
    x, y, bw, bh = body(ctx, w, h, fill, r=r)
    area_h = bh
    if caption:
        ph = caption_size + 18
        px, py = x + 12, y + bh - ph - 12
        shape(ctx, lambda c: rrect(c, px, py, bw - 24, ph, R_BADGE + 4), plate, shadow=False, line=4)
        text(ctx, caption, x + bw / 2.0, py + ph / 2.0, caption_size, max_w=bw - 44, small_ok=small_ok)
        area_h = bh - ph - 16
    cy = y + area_h / 2.0 + (6 if caption else 0) + icon_dy
    if icon:
        size = icon_size or min(bw, area_h) * 0.72
        emoji(ctx, icon, x + bw / 2.0, cy, size)
    if draw_icon:
        draw_icon(ctx, x + bw / 2.0, cy, min(bw, area_h))


def icon_button(path, w, h, what, fill, icon=None, caption=None, **kw):
    def draw(ctx, w_, h_):
        button(ctx, w_, h_, fill, icon=icon, caption=caption, **kw)
    add(path, w, h, what, draw)


def draw_back(ctx, cx, cy, s):
    arrow(ctx, cx, cy, s * 0.66, s * 0.22, s * 0.28, -1)


def draw_next(ctx, cx, cy, s):
    arrow(ctx, cx, cy, s * 0.7, s * 0.26, s * 0.34, +1)


def draw_prev(ctx, cx, cy, s):
    arrow(ctx, cx, cy, s * 0.7, s * 0.26, s * 0.34, -1)


def draw_restart(ctx, cx, cy, s):
    circular_arrow(ctx, cx, cy, s * 0.24, s * 0.12)


def draw_mode_single(ctx, cx, cy, s):
    q = s * 0.5
    shape(ctx, lambda c: rrect(c, cx - q / 2, cy - q / 2, q, q, 10), CREAM, shadow=False, line=5)


def draw_mode_grid(ctx, cx, cy, s):
    q = s * 0.2
    g = s * 0.06
    for i in range(3):
        for j in range(3):
            x = cx + (i - 1) * (q + g) - q / 2
            y = cy + (j - 1) * (q + g) - q / 2
            shape(ctx, lambda c, x=x, y=y: rrect(c, x, y, q, q, 5), CREAM, shadow=False, line=4)


def draw_cross(ctx, cx, cy, s):
    d = s * 0.22
    for sx in (-1, 1):
        limb(ctx, cx - d, cy - sx * d, cx + d, cy + sx * d, s * 0.1, CREAM, line=5)


def draw_music_off(ctx, cx, cy, s):
    emoji(ctx, "musical-note", cx, cy, s * 0.7, opacity=0.75)
    limb(ctx, cx - s * 0.3, cy - s * 0.3, cx + s * 0.3, cy + s * 0.3, s * 0.09, RED, line=4)


def draw_undo(ctx, cx, cy, s):
    # a curved arrow turning back to the left
    r = s * 0.22
    t = s * 0.1

    def p(c):
        c.new_sub_path()
        c.arc_negative(cx + r * 0.2, cy + r * 0.2, r + t / 2, math.radians(90), math.radians(-120))
        c.arc(cx + r * 0.2, cy + r * 0.2, r - t / 2, math.radians(-120), math.radians(90))
        c.close_path()
        a = math.radians(-120)
        hx, hy = cx + r * 0.2 + r * math.cos(a), cy + r * 0.2 + r * math.sin(a)
        c.move_to(hx - t * 1.3, hy - t * 0.2)
        c.line_to(hx + t * 1.0, hy - t * 1.6)
        c.line_to(hx + t * 1.1, hy + t * 1.2)
        c.close_path()
    shape(ctx, p, CREAM, shadow=False, line=5)


def draw_play_triangle(ctx, cx, cy, r, fill=CREAM):
    def p(c):
        c.move_to(cx - r * 0.5, cy - r * 0.8)
        c.line_to(cx + r * 0.85, cy)
        c.line_to(cx - r * 0.5, cy + r * 0.8)
        c.close_path()
    shape(ctx, p, fill, shadow=False, line=5)


icon_button("gfx/ButtonBack1.png", 116, 116, "back: a cream arrow pointing left on coral", CORAL,
            draw_icon=draw_back)
icon_button("gfx/ButtonHome1.png", 116, 116, "home: a house on sky-blue", SKY, icon="house")
icon_button("gfx/ButtonNext1.png", 120, 136, "next flag: a big arrow pointing right", SUN,
            draw_icon=draw_next)
icon_button("gfx/ButtonPrev1.png", 120, 136, "previous flag: a big arrow pointing left", SUN,
            draw_icon=draw_prev)
icon_button("gfx/ButtonMode1.png", 116, 116, "view switch in state 0 (one flag): one big square",
            BERRY, draw_icon=draw_mode_single)
icon_button("gfx/ButtonMode2.png", 116, 116, "view switch in state 1 (grid): a grid of squares",
            BERRY, draw_icon=draw_mode_grid)
icon_button("gfx/ButtonClose1.png", 110, 110, "closes the exit panel: a cream cross on coral", CORAL,
            draw_icon=draw_cross)
icon_button("gfx/ButtonSettings1.png", 94, 94, "parents' settings (behind the gate): a gear", SUN,
            icon="gear")
icon_button("gfx/ButtonMusic1.png", 94, 94, "music switch, on: a musical note", GRASS,
            icon="musical-note")
icon_button("gfx/ButtonMusic2.png", 94, 94, "music switch, off: the note crossed out in red",
            hexrgb("#BDBDBD"), draw_icon=draw_music_off)
icon_button("gfx/ButtonReplaySound1.png", 116, 116, "say the country's name again: a speaker",
            SKY, icon="speaker-high-volume")
icon_button("gfx/ButtonRestart1.png", 116, 116, "play the same game again: a circular arrow",
            GRASS, draw_icon=draw_restart)
icon_button("gfx/ButtonUndo1.png", 110, 110, "parental gate: take back the last choice", CORAL,
            draw_icon=draw_undo)
def _open_button(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, GRASS)
    emoji(ctx, "unlocked", x + 54, y + bh / 2.0, 80)
    rrect(ctx, x + 100, y + 16, bw - 116, bh - 32, R_BADGE + 4)
    src(ctx, CREAM)
    ctx.fill_preserve()
    src(ctx, INK)
    ctx.set_line_width(4)
    ctx.stroke()
    text(ctx, "Buka", x + 100 + (bw - 116) / 2.0, y + bh / 2.0, 46, max_w=bw - 116 - 12)


add("gfx/ButtonOpen1.png", 250, 120, "parental gate solved: \"Buka\" (open) with an open lock",
    _open_button)


def _sticker_button(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, BERRY)
    # a cream sticker with a peeled corner, a smiling face on it
    s = bw * 0.7
    sx0, sy0 = x + (bw - s) / 2.0, y + (bh - s) / 2.0
    fold = s * 0.28

    def sticker(c):
        c.move_to(sx0 + 12, sy0)
        c.line_to(sx0 + s - fold, sy0)
        c.line_to(sx0 + s, sy0 + fold)
        c.line_to(sx0 + s, sy0 + s - 12)
        c.arc(sx0 + s - 12, sy0 + s - 12, 12, 0, math.pi / 2)
        c.line_to(sx0 + 12, sy0 + s)
        c.arc(sx0 + 12, sy0 + s - 12, 12, math.pi / 2, math.pi)
        c.line_to(sx0, sy0 + 12)
        c.arc(sx0 + 12, sy0 + 12, 12, math.pi, 3 * math.pi / 2)
        c.close_path()
    shape(ctx, sticker, CREAM, shadow=False, line=4)
    ctx.move_to(sx0 + s - fold, sy0)
    ctx.line_to(sx0 + s - fold, sy0 + fold)
    ctx.line_to(sx0 + s, sy0 + fold)
    ctx.close_path()
    src(ctx, darker(CREAM, 0.15))
    ctx.fill_preserve()
    src(ctx, INK)
    ctx.set_line_width(3)
    ctx.stroke()
    emoji(ctx, "grinning-face", sx0 + s * 0.46, sy0 + s * 0.54, s * 0.66)


add("gfx/ButtonSticker1.png", 120, 120, "opens the sticker shop: a peeled sticker with a smiling "
    "face", _sticker_button)


def squashed(draw_fn, rest_scale):
    """For buttons the scene shows squashed vertically (bottom-anchored, vertical scale 0.75
    at rest): the content is drawn stretched so it looks right at rest."""
    def draw(ctx, w, h):
        ctx.save()
        ctx.scale(1.0, 1.0 / rest_scale)
        draw_fn(ctx, w, h * rest_scale)
        ctx.restore()
    return draw


def _big_menu_button(fill, icon, caption):
    def draw(ctx, w, h):
        button(ctx, w, h, fill, icon=icon, caption=caption, caption_size=42, icon_size=min(w, h) * 0.56,
               plate=SUN if fill is not SUN else CREAM)
    return draw


add("gfx/ButtonBelajar1.png", 236, 280, "learn: \"Belajar\" with a book and globe; drawn 4:3 taller "
    "because the menu shows it at vertical scale 0.75", squashed(_big_menu_button(GRASS, "open-book",
                                                                                   "Belajar"), 0.75))
add("gfx/ButtonBermain1.png", 236, 280, "play: \"Bermain\" with a game pad; drawn 4:3 taller "
    "because the menu shows it at vertical scale 0.75", squashed(_big_menu_button(CORAL, "video-game",
                                                                                   "Bermain"), 0.75))


def _wide_caption_button(fill, caption, icon=None, size=40):
    def draw(ctx, w, h):
        x, y, bw, bh = body(ctx, w, h, fill)
        if icon:
            isz = bh * 0.62
            emoji(ctx, icon, x + 16 + isz / 2.0, y + bh / 2.0, isz)
            tx0 = x + 20 + isz
        else:
            tx0 = x + 12
        ph = bh - 28
        rrect(ctx, tx0, y + 14, x + bw - 12 - tx0, ph, R_BADGE + 4)
        src(ctx, CREAM)
        ctx.fill_preserve()
        src(ctx, INK)
        ctx.set_line_width(4)
        ctx.stroke()
        text(ctx, caption, (tx0 + x + bw - 12) / 2.0, y + bh / 2.0, size, max_w=x + bw - 12 - tx0 - 16)
    return draw


add("gfx/ButtonNantiSaja1.png", 216, 110, "exit panel: \"Nanti Saja\" (later), leaves the app",
    _wide_caption_button(CORAL, "Nanti Saja", size=38))
add("gfx/ButtonReview1.png", 216, 110, "exit panel: \"Review\" with a star, opens the store's "
    "rating page", _wide_caption_button(GRASS, "Review", icon="star", size=38))


def _game_button(icon_fn, caption, fill):
    def draw(ctx, w, h):
        x, y, bw, bh = body(ctx, w, h, fill, r=R_PANEL)
        ph = 76
        px, py = x + 16, y + bh - ph - 16
        shape(ctx, lambda c: rrect(c, px, py, bw - 32, ph, R_BADGE + 6), SUN, shadow=False, line=4)
        text(ctx, caption, x + bw / 2.0, py + ph / 2.0, 46, max_w=bw - 60)
        icon_fn(ctx, x + bw / 2.0, y + (bh - ph - 16) / 2.0 + 10, min(bw, bh - ph) * 1.15)
    return draw


def mini_flag(ctx, cx, cy, w, h, colours, horizontal=True, rot=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(rot)
    rrect(ctx, -w / 2 - 6, -h / 2 - 6, w + 12, h + 12, 10)
    src(ctx, CREAM)
    ctx.fill_preserve()
    src(ctx, INK)
    ctx.set_line_width(4)
    ctx.stroke()
    n = len(colours)
    for i, c in enumerate(colours):
        if horizontal:
            ctx.rectangle(-w / 2, -h / 2 + i * h / n, w, h / n + 0.5)
        else:
            ctx.rectangle(-w / 2 + i * w / n, -h / 2, w / n + 0.5, h)
        src(ctx, c)
        ctx.fill()
    ctx.rectangle(-w / 2, -h / 2, w, h)
    src(ctx, INK)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.restore()


def quiz_icon(ctx, cx, cy, s):
    # three little flags fanned out, a stopwatch in front: "which flag, quickly?"
    fw, fh = s * 0.32, s * 0.22
    mini_flag(ctx, cx - s * 0.26, cy - s * 0.08, fw, fh, [RED, WHITE], rot=-0.18)
    mini_flag(ctx, cx, cy - s * 0.16, fw, fh, [hexrgb("#1E88E5"), SUN, GREEN], horizontal=False)
    mini_flag(ctx, cx + s * 0.26, cy - s * 0.08, fw, fh, [GREEN, WHITE, RED], horizontal=False, rot=0.18)
    emoji(ctx, "stopwatch", cx, cy + s * 0.14, s * 0.42)


def card_back_icon(ctx, cx, cy, w, h, rot):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(rot)
    shape(ctx, lambda c: rrect(c, -w / 2, -h / 2, w, h, 14), BERRY, shadow=True, line=5)
    text(ctx, "?", 0, 0, max(MIN_CAPTION, h * 0.55), CREAM, outline=INK, line=6)
    ctx.restore()


def memory_icon(ctx, cx, cy, s):
    # two cards face down and one turned over showing a flag: "find the pairs"
    cw, ch = s * 0.3, s * 0.4
    card_back_icon(ctx, cx - s * 0.26, cy + s * 0.02, cw, ch, -0.15)
    card_back_icon(ctx, cx + s * 0.26, cy + s * 0.02, cw, ch, 0.15)
    ctx.save()
    ctx.translate(cx, cy - s * 0.04)
    shape(ctx, lambda c: rrect(c, -cw / 2, -ch / 2, cw, ch, 14), CREAM, shadow=True, line=5)
    ctx.restore()
    mini_flag(ctx, cx, cy - s * 0.04, cw * 0.7, cw * 0.47, [RED, WHITE])


add("gfx/ButtonTebakCepat1.png", 380, 340, "game chooser: the quick flag quiz, \"Tebak Cepat\" "
    "(guess quickly), three flags and a stopwatch", _game_button(quiz_icon, "Tebak Cepat", CORAL))
add("gfx/ButtonTebakGambar1.png", 380, 340, "game chooser: the flag memory game, \"Tebak Gambar\" "
    "(guess the picture), cards and a flag", _game_button(memory_icon, "Tebak Gambar", BERRY))


def _game_icon(icon_fn, fill):
    def draw(ctx, w, h):
        x, y, bw, bh = body(ctx, w, h, fill, r=R_PANEL)
        icon_fn(ctx, x + bw / 2.0, y + bh / 2.0 + 4, min(bw, bh) * 1.05)
    return draw


add("gfx/ButtonTebakCepat2.png", 210, 210, "results: icon of the quick flag quiz (the game "
    "chooser's button without its caption)", _game_icon(quiz_icon, CORAL))
add("gfx/ButtonTebakGambar2.png", 210, 210, "results: icon of the flag memory game",
    _game_icon(memory_icon, BERRY))


# settings links (the parents' page): the rows are 90 units apart, and the scene writes each
# caption (20 px, outlined) 35 units under the picture's centre, across the bottom rim; the
# icon therefore sits in the upper part of the button
def _link_button(icon, fill):
    def draw(ctx, w, h):
        x, y, bw, bh = body(ctx, w, h, fill, r=R_BUTTON - 6)
        emoji(ctx, icon, w / 2.0, y + bh / 2.0 - 5, 54)
    return draw


for _name, _icon, _fill, _what in (
        ("Rate", "star", SUN, "rate the app in the store (caption \"Rate Us\" from the scene)"),
        ("More", "video-game", CORAL, "the maker's other apps (\"More Apps\")"),
        ("Mail", "envelope", SKY, "mail to the maker (\"Contact Us\")"),
        ("Facebook", "thumbs-up-default", hexrgb("#5C6BC0"), "the maker's social page (\"Our Facebook\")"),
        ("Twitter", "bird", hexrgb("#29B6F6"), "the maker's second social page (\"Our Twitter\")")):
    add("gfx/Button%s1.png" % _name, 150, 84, "settings link: " + _what + "; the icon sits high, the "
        "scene's caption crosses the bottom rim", _link_button(_icon, _fill))


# parental gate items: clear objects on distinct colours (the callbacks are named by colour)
GATE_ITEMS = [
    (1, "Pen", "pen", hexrgb("#9E9E9E"), "pen on grey"),
    (2, "Dasi", "necktie", hexrgb("#8D6E63"), "tie on brown"),
    (3, "Topi", "top-hat", hexrgb("#FF9800"), "hat on orange"),
    (4, "KacaMata", "glasses", hexrgb("#FFEB3B"), "glasses on yellow"),
    (5, "Jam", "watch", hexrgb("#FAFAFA"), "watch on white"),
]


def _item_tile(icon, colour, frac=0.72, r=R_BUTTON, line_shadow=True):
    def draw(ctx, w, h):
        x, y, bw, bh = body(ctx, w, h, colour, r=r, shadow=line_shadow)
        emoji(ctx, icon, x + bw / 2.0, y + bh / 2.0, min(bw, bh) * frac)
    return draw


for _n, _name, _icon, _colour, _what in GATE_ITEMS:
    add("gfx/Button%s1.png" % _name, 130, 130, "parental gate item %d: %s" % (_n, _what),
        _item_tile(_icon, _colour))
    add("gfx/Quest%d.png" % _n, 96, 96, "parental gate question picture %d: %s" % (_n, _what),
        _item_tile(_icon, _colour, r=R_BADGE + 6))
    add("gfx/UserChoice%d.png" % _n, 100, 100, "parental gate answer box filled with item %d: %s"
        % (_n, _what), _item_tile(_icon, _colour, frac=0.68, r=R_BADGE + 6, line_shadow=False))


# continent and region buttons
def _continent_button(n):
    def draw(ctx, w, h):
        # A continent's name is one word that cannot be shortened: where it is wider than the
        # plate at the minimum size (Russian's "Австралия"), it is drawn as large as fits.
        button(ctx, w, h, CONTINENT_COLOUR[n], icon=CONTINENT_GLOBE[n], caption=layout.name_of(n),
               caption_size=36, icon_size=72, plate=CREAM,
               small_ok=" " not in words_in(LANG, layout.name_of(n)))
    return draw


for _n in range(1, 6):
    add("gfx/ButtonBenua%s1.png" % layout.name_of(_n), 200, 150, "continent button \"%s\": its "
        "globe and name in the continent's colour" % layout.name_of(_n), _continent_button(_n))


def _region_button(n, name):
    def draw(ctx, w, h):
        # the continent's colour and globe on top, the region's name on a cream plate below
        x, y, bw, bh = body(ctx, w, h, CONTINENT_COLOUR[n], r=R_BUTTON)
        said = words(name)
        parts = said.split(" ")
        lines = [parts[0]] if len(parts) == 1 else [parts[0], " ".join(parts[1:])]
        plate_text = bw - 24 - 16
        if len(lines) == 1 and text_width(ctx, said, MIN_CAPTION) > plate_text:
            # One word too long for the plate (German and Spanish join the continent's name to
            # the word before it: "Mittelamerika"): two lines, hyphenated before the continent.
            lines = _hyphenated(said) or lines
        if any(text_width(ctx, l, MIN_CAPTION) > plate_text for l in lines):
            # A word wider than the plate even alone (Russian's "Центральная", "Юго-Восточная"):
            # one word a line, broken after a hyphen, on three lines over a smaller globe, each
            # line as large as fits (the only captions allowed under the minimum, see
            # docs/pictures.md).
            lines = [p for w in said.split(" ") for p in re.sub(r"-(?=.)", "-\n", w).split("\n")]
            ph = 42 * len(lines) + 6
            px, py, pw = x + 12, y + bh - ph - 12, bw - 24
            emoji(ctx, CONTINENT_GLOBE[n], x + bw / 2.0, y + (bh - ph - 12) / 2.0 + 4, max(24, bh - ph - 22))
            shape(ctx, lambda c: rrect(c, px, py, pw, ph, R_BADGE + 6), CREAM, shadow=False, line=4)
            for k, l in enumerate(lines):
                text(ctx, l, px + pw / 2.0, py + 24 + 42 * k, 34, max_w=pw - 16, translated=True, small_ok=True)
            return
        ph = 58 if len(lines) == 1 else 100
        px, py, pw = x + 12, y + bh - ph - 12, bw - 24
        emoji(ctx, CONTINENT_GLOBE[n], x + bw / 2.0, y + (bh - ph - 12) / 2.0 + 4, bh - ph - 22)
        shape(ctx, lambda c: rrect(c, px, py, pw, ph, R_BADGE + 6), CREAM, shadow=False, line=4)
        if len(lines) == 1:
            text(ctx, lines[0], px + pw / 2.0, py + ph / 2.0, 42, max_w=pw - 16, translated=True)
        else:
            text(ctx, lines[0], px + pw / 2.0, py + 28, 36, max_w=pw - 16, translated=True)
            text(ctx, lines[1], px + pw / 2.0, py + 71, 40, max_w=pw - 16, translated=True)
    return draw


def _hyphenated(word):
    """"Mittelamerika" -> ["Mittel-", "amerika"]: split before the name of a continent in the
    language being drawn, where a hyphen may break the word; None where none is in it."""
    low = word.lower()
    for b in catalogue.CONTINENTS:
        cont = NAME_WORDS[names.shown_names()["id"][(b, 0, 0)]][LANG].lower()
        at = low.rfind(cont)
        if at > 0 and at + len(cont) == len(low):
            return [word[:at] + "-", word[at:]]
    return None


for _n in range(1, 6):
    for _i, _name in enumerate(REGIONS[_n]):
        add("gfx/Button%s%d.png" % (layout.name_of(_n), _i + 1), 240, 190, "region button \"%s\"" % _name,
            _region_button(_n, _name))


# --- character --------------------------------------------------------------------------------


@picture("gfx/CharaKipraBendera.png", 270, 400, "Kipra the explorer waving a red-and-white flag")
def chara(ctx, w, h):
    rec = record(lambda c: kipra(c, right_arm=-68, left_arm=65, flag="right", flag_angle=6, wave=0.6))
    paint_fitted(ctx, rec, 4, 4, w - 8, h - 8)


def _bye_poses():
    # the waving hand swings over the head and back: four arm angles
    return [(-58, 0.0), (-36, 1.2), (-14, 2.4), (-36, 3.6)]


@picture("gfx/KipraBye.png", 660, 700, "farewell sheet: four 330 x 350 frames (two rows) of Kipra "
         "waving goodbye, the hand at four positions")
def kipra_bye(ctx, w, h):
    recs = [record(lambda c, a=a: kipra(c, right_arm=a, left_arm=70, flag=None, hand_open=True,
                                        right_len=104))
            for a, _wv in _bye_poses()]
    ex, ey, ew, eh = union(*[r.ink_extents() for r in recs])
    # symmetric about Kipra's middle, so the body stands in the middle of every frame
    half = max(-ex, ex + ew)
    ext = (-half, ey, 2 * half, eh)
    for i, rec in enumerate(recs):
        fx, fy = (i % 2) * 330, (i // 2) * 350
        paint_fitted(ctx, rec, fx + 10, fy + 8, 310, 334, extents=ext)


# --- panels, boxes, cards ---------------------------------------------------------------------


@picture("gfx/PanelExit.png", 700, 520, "exit panel of the menu and plate of the results: a cream "
         "board with a sun-coloured rim and party poppers in the lower corners")
def panel_exit(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, SUN, r=R_PANEL)
    shape(ctx, lambda c: rrect(c, x + 18, y + 18, bw - 36, bh - 36, R_PANEL - 12), CREAM, shadow=False,
          line=4, gloss=False)
    # party poppers in the two lower corners, clear of the buttons of both screens that use it
    for side in (-1, 1):
        ctx.save()
        ctx.translate(w / 2.0 + side * (bw / 2.0 - 66), y + bh - 66)
        ctx.scale(-side, 1)  # mirrored so both point inwards and up
        emoji(ctx, "party-popper", 0, 0, 72)
        ctx.restore()


@picture("gfx/TextKirimReview.png", 600, 150, "exit panel text: \"Suka Kipra Bendera?\" and "
         "\"Kirim review, ya!\" (send a review) with five stars")
def text_kirim_review(ctx, w, h):
    text(ctx, "Suka Kipra Bendera?", w / 2.0, 32, 44, max_w=w - 20)
    text(ctx, "Kirim review, ya!", w / 2.0, 84, 40, max_w=w - 20)
    for k in range(5):
        gold_star(ctx, w / 2.0 + (k - 2) * 52, 126, 20, line=3.5, shadow=False)


@picture("gfx/PanelPersetujuan.png", 800, 400, "parental gate board: three question places above "
         "three dashed answer places")
def panel_persetujuan(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, BERRY, r=R_PANEL)
    shape(ctx, lambda c: rrect(c, x + 16, y + 16, bw - 32, bh - 32, R_PANEL - 12), CREAM, shadow=False,
          line=4, gloss=False)
    # answer places at design (310, 424), (512, 424), (714, 424): picture x 0..800 <-> 112..912,
    # y 224..624 <-> 400..0
    for dx in (-202, 0, 202):
        cx, cy = w / 2.0 + dx, h / 2.0
        rrect(ctx, cx - 52, cy - 52, 104, 104, R_BADGE + 6)
        src(ctx, alpha(BERRY, 0.12))
        ctx.fill_preserve()
        ctx.set_dash([12, 8])
        src(ctx, alpha(INK, 0.6))
        ctx.set_line_width(4)
        ctx.stroke()
        ctx.set_dash([])
        # small arrow from the question above to its answer place
        qy = h / 2.0 - 99
        arrow_down(ctx, cx + 70, (qy + cy) / 2.0)


def arrow_down(ctx, cx, cy):
    ctx.move_to(cx - 7, cy - 18)
    ctx.line_to(cx + 7, cy - 18)
    ctx.line_to(cx + 7, cy)
    ctx.line_to(cx + 15, cy)
    ctx.line_to(cx, cy + 16)
    ctx.line_to(cx - 15, cy)
    ctx.line_to(cx - 7, cy)
    ctx.close_path()
    src(ctx, alpha(BERRY, 0.55))
    ctx.fill()


@picture("gfx/PanelSettings.png", 627, 540, "settings board (shown at 0.9): a column for the five "
         "link buttons on the left, Kipra and a greeting for parents on the right")
def panel_settings(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, SKY, r=R_PANEL)
    shape(ctx, lambda c: rrect(c, x + 16, y + 16, bw - 32, bh - 32, R_PANEL - 12), CREAM, shadow=False,
          line=4, gloss=False)
    # the link buttons stand at design x 100, that is picture x (100 - 292) / 0.9 + w / 2
    col = (100 - 292) / 0.9 + w / 2.0
    rrect(ctx, col - 96, y + 24, 192, bh - 48, 24)
    src(ctx, alpha(SKY, 0.22))
    ctx.fill()
    rx0 = col + 120
    rw = x + bw - 24 - rx0
    rec = record(lambda c: kipra(c, right_arm=-68, left_arm=65, flag="right", flag_angle=6, wave=1.0))
    paint_fitted(ctx, rec, rx0 + 10, y + 40, rw - 20, 290)
    text(ctx, "Halo,", rx0 + rw / 2.0, y + 370, 40, max_w=rw - 10)
    text(ctx, "Ayah & Bunda!", rx0 + rw / 2.0, y + 420, 36, max_w=rw - 10)


@picture("gfx/PanelTimer.png", 196, 66, "time panel of both games: a stopwatch and a cream slot for "
         "the time (label at 110, 35)")
def panel_timer(ctx, w, h):
    _score_panel(ctx, w, h, "stopwatch", SKY)


@picture("gfx/PanelScore.png", 196, 66, "score panel of both games: a star and a cream slot for the "
         "points (label at 110, 35)")
def panel_score(ctx, w, h):
    _score_panel(ctx, w, h, "star", CORAL)


def _score_panel(ctx, w, h, icon, fill):
    x, y, bw, bh = body(ctx, w, h, fill, r=R_BADGE + 8)
    # slot centred on the label's place: x 110 of the picture, 35 units up from the bottom
    cy = h - 35
    rrect(ctx, 110 - 56, cy - 20, 112, 40, R_BADGE)
    src(ctx, CREAM)
    ctx.fill_preserve()
    src(ctx, INK)
    ctx.set_line_width(3.5)
    ctx.stroke()
    emoji(ctx, icon, x + 27, y + bh / 2.0, 46)


@picture("gfx/KotakPertanyaan.png", 804, 80, "quiz question box: a cream banner with a sun rim for "
         "\"Manakah bendera negara ...?\" (label at 402, 38)")
def kotak_pertanyaan(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, SUN, r=R_BADGE + 12)
    shape(ctx, lambda c: rrect(c, x + 10, y + 9, bw - 20, bh - 18, R_BADGE + 4), CREAM, shadow=False,
          line=3.5, gloss=False)


@picture("gfx/BoxBendera.png", 600, 90, "flag learning: the box behind the country's name under the "
         "flag; also the grid view's name pop-up")
def box_bendera(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, CORAL, r=R_PANEL)
    shape(ctx, lambda c: rrect(c, x + 10, y + 10, bw - 20, bh - 20, R_PANEL - 10), CREAM, shadow=False,
          line=3.5, gloss=False)


@picture("gfx/BoxNamaNegara.png", 600, 130, "flag learning: the plate behind the region's name at the "
         "top; the plate fills the upper 92 px, where the label's text sits")
def box_nama_negara(ctx, w, h):
    # The scene puts this picture's centre at y 673 and the top-aligned label at 690, so the
    # text lies in the upper part of the picture: the plate is drawn there.
    ph = 92
    shape(ctx, lambda c: rrect(c, 4, 4, w - 8, ph - 4 - SHADOW, R_PANEL), BERRY)
    shape(ctx, lambda c: rrect(c, 14, 13, w - 28, ph - 22 - SHADOW, R_PANEL - 10), CREAM, shadow=False,
          line=3.5, gloss=False)
    # a little hanging ribbon under the plate
    for s in (-1, 1):
        ctx.move_to(w / 2.0 + s * 30, ph - SHADOW - 2)
        ctx.line_to(w / 2.0 + s * 30, ph + 24)
        ctx.line_to(w / 2.0 + s * 18, ph + 14)
        ctx.line_to(w / 2.0 + s * 6, ph + 24)
        ctx.line_to(w / 2.0 + s * 6, ph - SHADOW - 2)
        ctx.close_path()
        src(ctx, darker(BERRY, 0.1))
        ctx.fill_preserve()
        src(ctx, INK)
        ctx.set_line_width(3)
        ctx.stroke()


@picture("gfx/TextboxScore.png", 380, 220, "results: the score board, a star for this game's score "
         "(label at 722, 525) and a trophy for the best (label at 722, 400)")
def textbox_score(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, BERRY, r=R_PANEL)
    # labels at design (722, 525) and (722, 400); picture centre is (643, 463)
    for icon, ly in (("star", 525), ("trophy", 400)):
        cx = w / 2.0 + (722 - 643)
        cy = h / 2.0 - (ly - 463)
        rrect(ctx, cx - 92, cy - 34, 184, 68, R_BADGE + 4)
        src(ctx, CREAM)
        ctx.fill_preserve()
        src(ctx, INK)
        ctx.set_line_width(4)
        ctx.stroke()
        emoji(ctx, icon, x + 52, cy, 72)


@picture("gfx/KartuTertutup.png", 460, 340, "memory card, face down: berry with a big question mark "
         "(the cards are shown at 0.325 to 0.6)")
def kartu_tertutup(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, BERRY, r=R_PANEL + 8, line=10)
    ctx.save()
    rrect(ctx, x + 20, y + 20, bw - 40, bh - 40, R_PANEL - 8)
    ctx.clip_preserve()
    src(ctx, alpha(WHITE, 0.9))
    ctx.set_line_width(6)
    ctx.stroke()
    for i in range(-4, 9):
        for j in range(-2, 6):
            star_path(ctx, x + i * 60 + (j % 2) * 30, y + j * 60, 12)
    src(ctx, alpha(WHITE, 0.14))
    ctx.fill()
    ctx.restore()
    text(ctx, "?", w / 2.0, h / 2.0 - SHADOW / 2, 210, SUN, outline=INK, line=16)


@picture("gfx/KartuTerbuka.png", 460, 340, "memory card, face up: cream with a thin frame around the "
         "400 x 300 flag place")
def kartu_terbuka(ctx, w, h):
    # cream face with a sun rim; the flag (400 x 300 canvas, true proportions inside) lies on
    # the middle, where a thin ink line frames its place
    x, y, bw, bh = body(ctx, w, h, SUN, r=R_PANEL + 8, line=10)
    shape(ctx, lambda c: rrect(c, x + 12, y + 10, bw - 24, bh - 20, R_PANEL - 4), CREAM, shadow=False,
          gloss=False, line=4)
    cx, cy = w / 2.0, h / 2.0
    rrect(ctx, cx - 204, cy - 154, 408, 308, 8)
    src(ctx, alpha(INK, 0.3))
    ctx.set_line_width(2.5)
    ctx.stroke()


def blob(ctx, cx, cy, rx, ry, seed, n=28):
    """A smooth, lumpy island shape (the same every build: the lumps come from sines)."""
    pts = []
    for k in range(n):
        t = 2 * math.pi * k / n
        f = (1 + 0.10 * math.sin(3 * t + seed) + 0.06 * math.sin(5 * t + 2.3 * seed)
             + 0.04 * math.sin(7 * t + seed))
        pts.append((cx + rx * f * math.cos(t), cy + ry * f * math.sin(t)))
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    for k in range(n):
        p0, p1, p2, p3 = pts[k - 1], pts[k], pts[(k + 1) % n], pts[(k + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6.0, p1[1] + (p2[1] - p0[1]) / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6.0, p2[1] - (p3[1] - p1[1]) / 6.0)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    ctx.close_path()


# Land shapes of the chooser's map, around the continent buttons: (design x, y, rx, ry, seed)
MAP_LAND = [
    (190, 548, 112, 58, 0.4),    # Eropa
    (300, 500, 140, 88, 1.3),    # the land between Eropa and Asia
    (392, 450, 128, 104, 2.1),   # Asia
    (165, 350, 92, 108, 3.0),    # Afrika
    (530, 246, 116, 68, 4.2),    # Australia
    (760, 470, 104, 94, 5.1),    # Amerika, north
    (775, 322, 86, 104, 0.9),    # Amerika, south
]


@picture("gfx/StrokePutih.png", 920, 484, "continent chooser: a world map drawn as white outlines of "
         "the land around the five continent buttons, on a light veil")
def stroke_putih(ctx, w, h):
    def land(c):
        for x, y, rx, ry, seed in MAP_LAND:
            blob(c, x - 502 + w / 2.0, 388 + h / 2.0 - y, rx, ry, seed)
    # white veil over the land, then one outline around the whole of it (inner seams removed)
    land(ctx)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    src(ctx, (1, 1, 1, 0.28))
    ctx.fill()
    ctx.push_group()
    land(ctx)
    src(ctx, WHITE)
    ctx.set_line_width(16)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke_preserve()
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_DEST_OUT)
    land(ctx)
    ctx.fill()
    ctx.pop_group_to_source()
    ctx.paint()
    # a dotted sea route between the lands
    ctx.set_dash([4, 14])
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(7)
    src(ctx, (1, 1, 1, 0.8))
    for (x0, y0), (x1, y1) in (((560, 300), (690, 360)), ((250, 340), (300, 410))):
        ctx.move_to(x0 - 502 + w / 2.0, 388 + h / 2.0 - y0)
        ctx.curve_to(x0 - 502 + w / 2.0 + 40, 388 + h / 2.0 - y0 + 50, x1 - 502 + w / 2.0 - 40,
                     388 + h / 2.0 - y1 + 40, x1 - 502 + w / 2.0, 388 + h / 2.0 - y1)
        ctx.stroke()
    ctx.set_dash([])


# --- marks and stars --------------------------------------------------------------------------


def face_badge(ctx, cx, cy, r, fill, draw_fn):
    def p(c):
        c.new_sub_path()
        c.arc(cx, cy, r, 0, 2 * math.pi)
    shape(ctx, p, fill, shadow=False, line=5)
    draw_fn(ctx, cx, cy, r)


def tick(ctx, cx, cy, r):
    ctx.move_to(cx - r * 0.5, cy + r * 0.02)
    ctx.line_to(cx - r * 0.12, cy + r * 0.4)
    ctx.line_to(cx + r * 0.52, cy - r * 0.38)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    src(ctx, INK)
    ctx.set_line_width(r * 0.34 + 8)
    ctx.stroke_preserve()
    src(ctx, WHITE)
    ctx.set_line_width(r * 0.34)
    ctx.stroke()


def cross(ctx, cx, cy, r):
    d = r * 0.42
    for s in (-1, 1):
        limb(ctx, cx - d, cy - s * d, cx + d, cy + s * d, r * 0.3, WHITE, line=4)


def play(ctx, cx, cy, r):
    draw_play_triangle(ctx, cx + r * 0.1, cy, r * 0.62, fill=WHITE)


def disc(ctx, cx, cy, r, fill):
    def p(c):
        c.new_sub_path()
        c.arc(cx, cy, r, 0, 2 * math.pi)
    shape(ctx, p, fill, line=OUTLINE)


@picture("gfx/Ekspresi1.png", 300, 300, "\"tap to start\": a big grinning face on a green disc with a "
         "play badge")
def ekspresi1(ctx, w, h):
    disc(ctx, w / 2.0, h / 2.0 - 4, w / 2.0 - 10, GRASS)  # green for "go"
    emoji(ctx, "grinning-face", w / 2.0, h / 2.0 - 14, 200)
    face_badge(ctx, w - 62, h - 66, 48, CORAL, play)


@picture("gfx/Ekspresi2.png", 220, 220, "right answer: a happy face with a green tick")
def ekspresi2(ctx, w, h):
    emoji(ctx, "grinning-face", w / 2.0 - 8, h / 2.0 - 8, 180)
    face_badge(ctx, w - 48, h - 52, 40, GREEN, tick)


@picture("gfx/Ekspresi3.png", 220, 220, "wrong answer: a sad face with a red cross")
def ekspresi3(ctx, w, h):
    emoji(ctx, "crying-face", w / 2.0 - 8, h / 2.0 - 8, 180)
    face_badge(ctx, w - 48, h - 52, 40, RED, cross)


# Star slots of Star0 relative to its centre (design y up), from the results layout
STAR_SLOTS = [(351 - 510, 650 - 665, 56), (511 - 510, 678 - 665, 66), (671 - 510, 648 - 665, 56)]


@picture("gfx/Star0.png", 490, 170, "results: the bar of three empty star places (left, middle "
         "raised, right)")
def star0(ctx, w, h):
    cx0, cy0 = w / 2.0, h / 2.0

    def bar(c):
        # an arched ribbon under the three places, higher in the middle like the stars
        c.move_to(14, cy0 + 8)
        c.curve_to(w * 0.3, cy0 - 44, w * 0.7, cy0 - 44, w - 14, cy0 + 8)
        c.line_to(w - 14, cy0 + 56)
        c.curve_to(w * 0.7, cy0 + 6, w * 0.3, cy0 + 6, 14, cy0 + 56)
        c.close_path()
    shape(ctx, bar, CORAL)
    for dx, dy, r in STAR_SLOTS:
        x, y = cx0 + dx, cy0 - dy
        star_path(ctx, x, y, r, r * 0.52)
        src(ctx, alpha(darker(CORAL, 0.45), 0.9))
        ctx.fill_preserve()
        ctx.set_dash([10, 6])
        src(ctx, CREAM)
        ctx.set_line_width(4)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
        ctx.set_dash([])


def _star(r):
    def draw(ctx, w, h):
        gold_star(ctx, w / 2.0, h / 2.0 - 2, r)
    return draw


add("gfx/Star1.png", 124, 124, "results: the left gold star", _star(56))
add("gfx/Star2.png", 144, 144, "results: the middle gold star", _star(66))
add("gfx/Star3.png", 124, 124, "results: the right gold star; also the texture of the star "
    "particles", _star(56))


# --- loading bars -----------------------------------------------------------------------------

# LoadingBar1 (frame) centred at (512, 290), LoadingBar2 (bar) at (501, 292): the bar's slot
# sits 11 units left of and 2 units above the frame's centre, with a flag cap on the right.
LB_FRAME = (560, 84)
LB_BAR = (470, 40)


@picture("gfx/LoadingBar1.png", LB_FRAME[0], LB_FRAME[1], "loading scene: the bar's frame with a "
         "flag cap on the right")
def loading_bar1(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, BERRY, r=R_PANEL)
    sx = w / 2.0 - 11 - LB_BAR[0] / 2.0 - 5
    sy = h / 2.0 - 2 - LB_BAR[1] / 2.0 - 5
    rrect(ctx, sx, sy, LB_BAR[0] + 10, LB_BAR[1] + 10, (LB_BAR[1] + 10) / 2.0)
    src(ctx, CREAM)
    ctx.fill_preserve()
    src(ctx, INK)
    ctx.set_line_width(3.5)
    ctx.stroke()
    mini_flag(ctx, x + bw - 30, y + bh / 2.0, 22, 16, [RED, WHITE])


@picture("gfx/LoadingBar2.png", LB_BAR[0], LB_BAR[1], "loading scene: the filling bar (shown from "
         "the left as it fills)")
def loading_bar2(ctx, w, h):
    rrect(ctx, 0, 0, w, h, h / 2.0)
    ctx.set_source(vgrad(0, h, lighter(GRASS, 0.35), darker(GRASS, 0.05)))
    ctx.fill()
    ctx.save()
    rrect(ctx, 0, 0, w, h, h / 2.0)
    ctx.clip()
    for k in range(-2, int(w / 30) + 2):
        ctx.move_to(k * 30, h)
        ctx.line_to(k * 30 + 14, h)
        ctx.line_to(k * 30 + 14 + h * 0.6, 0)
        ctx.line_to(k * 30 + h * 0.6, 0)
        ctx.close_path()
    src(ctx, (1, 1, 1, 0.22))
    ctx.fill()
    ctx.rectangle(0, 4, w, h * 0.3)
    src(ctx, (1, 1, 1, 0.25))
    ctx.fill()
    ctx.restore()


@picture("gfx/LogoNuvik.png", 90, 84, "loading scene: the maker's small emblem in the top-right "
         "corner")
def logo_small(ctx, w, h):
    emblem(ctx, w / 2.0, h / 2.0 - 2, min(w, h) / 2.0 - 6, line=4)


def emblem(ctx, cx, cy, r, line=OUTLINE):
    """The maker's emblem: a coral disc with a cream paper plane and a little star."""
    def p(c):
        c.new_sub_path()
        c.arc(cx, cy, r, 0, 2 * math.pi)
    g = cairo.RadialGradient(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r)
    g.add_color_stop_rgba(0, *lighter(CORAL, 0.4))
    g.add_color_stop_rgba(1, *darker(CORAL, 0.1))
    shape(ctx, p, g, shadow=False, line=line)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(-0.35)
    s = r / 100.0

    def plane(c):
        c.move_to(-62 * s, 8 * s)
        c.line_to(64 * s, -30 * s)
        c.line_to(0, 44 * s)
        c.line_to(-10 * s, 18 * s)
        c.close_path()
    shape(ctx, plane, CREAM, shadow=False, gloss=False, line=line * 0.7)
    ctx.move_to(-10 * s, 18 * s)
    ctx.line_to(64 * s, -30 * s)
    src(ctx, INK)
    ctx.set_line_width(line * 0.6)
    ctx.stroke()
    ctx.restore()
    star_path(ctx, cx - r * 0.45, cy - r * 0.45, r * 0.2)
    src(ctx, SUN)
    ctx.fill_preserve()
    src(ctx, INK)
    ctx.set_line_width(line * 0.5)
    ctx.stroke()


# --- splash pieces (the same pictures in sd_gfx/ and hd_gfx/: the scene places them in design
# units whichever folder it picks) ---------------------------------------------------------------

def _splash(name, w, h, what, fn):
    for folder in ("sd_gfx", "hd_gfx"):
        add("splash/%s/%s" % (folder, name), w, h, what, fn)


def garis(ctx, w, h):
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgba(0, *alpha(BERRY, 0.0))
    g.add_color_stop_rgba(0.25, *BERRY)
    g.add_color_stop_rgba(0.75, *CORAL)
    g.add_color_stop_rgba(1, *alpha(CORAL, 0.0))
    rrect(ctx, 0, 0, w, h, w / 2.0)
    ctx.set_source(g)
    ctx.fill()


def logo_big(ctx, w, h):
    emblem(ctx, w / 2.0, h / 2.0, min(w, h) / 2.0 - 6)


def word(caption, colour, size):
    def draw(ctx, w, h):
        text(ctx, caption, w / 2.0, h / 2.0, size, colour, outline=INK, line=8, max_w=w - 16)
    return draw


def small_line(caption, colour, size):
    def draw(ctx, w, h):
        text(ctx, caption, w / 2.0, h / 2.0, size, colour, max_w=w - 8, small_ok=True)
    return draw


def lb_panel(ctx, w, h):
    rrect(ctx, 2, 2, w - 4, h - 4, (h - 4) / 2.0)
    src(ctx, hexrgb("#EEEEEE"))
    ctx.fill_preserve()
    src(ctx, hexrgb("#9E9E9E"))
    ctx.set_line_width(3)
    ctx.stroke()


def lb_bar(ctx, w, h):
    rrect(ctx, 7, 7, w - 14, h - 14, (h - 14) / 2.0)
    g = cairo.LinearGradient(0, 0, w, 0)
    g.add_color_stop_rgba(0, *BERRY)
    g.add_color_stop_rgba(1, *CORAL)
    ctx.set_source(g)
    ctx.fill()


_splash("GarisNuvik.png", 10, 240, "splash: the streak (flies across tinted grey) and the divider "
        "line on the seam", garis)
_splash("LogoNuvik.png", 260, 260, "splash: the maker's emblem, slides out left of the seam", logo_big)
_splash("TextNuvik.png", 320, 120, "splash: the word \"NUVIK\"", word("NUVIK", BERRY, 100))
_splash("TextWorks.png", 260, 120, "splash: the word \"WORKS\"", word("WORKS", CORAL, 84))
_splash("TextWeb.png", 440, 28, "splash: a small line under the name, \"games for little explorers\"",
        small_line("games for little explorers", hexrgb("#757575"), 24))
_splash("TextSlogan.png", 520, 44, "splash: the slogan \"Play · Learn · Grow\"",
        small_line("Play \u00b7 Learn \u00b7 Grow", INK, 36))
_splash("LoadingBarPanel.png", 440, 44, "splash: the loading bar's light grey frame", lb_panel)
_splash("LoadingBar.png", 440, 44, "splash: the filling bar, inset to sit inside its frame", lb_bar)


# --- advertising and cross-promotion pictures (plain paths under internal/) -------------------


@picture("internal/AdColor.png", 56, 56, "advertisement marker \"AD\" (shown at 0.65 and 0.75 in "
         "button corners)")
def ad_color(ctx, w, h):
    def p(c):
        rrect(c, 4, 4, w - 8, h - 8 - 4, R_BADGE)
    shape(ctx, p, CORAL, shadow=False, line=4)
    text(ctx, "AD", w / 2.0, h / 2.0 - 2, 26, WHITE, outline=INK, line=4, max_w=w - 12, small_ok=True)


@picture("internal/ButtonClose.png", 76, 76, "full-screen promotion: close (pulses between 0.8 and "
         "1; 40 units from the top, so at most 80 tall)")
def button_close_ads(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, CORAL, r=R_BADGE + 8)
    draw_cross(ctx, x + bw / 2.0, y + bh / 2.0, min(bw, bh) * 1.2)


def _ads_button(caption, fill, icon):
    def draw(ctx, w, h):
        _wide_caption_button(fill, caption, icon=icon, size=36)(ctx, w, h)
    return draw


add("internal/ExitDialog/ButtonExit.png", 220, 86, "exit dialog: \"Keluar\" (leave the game)",
    _ads_button("Keluar", CORAL, "waving-hand-default"))
add("internal/ExitDialog/EN_ButtonExit.png", 220, 86, "exit dialog, English: \"Exit\"",
    _ads_button("Exit", CORAL, "waving-hand-default"))
add("internal/ExitDialog/ButtonInstall.png", 220, 86, "install the promoted app: \"Pasang\" "
    "(86 tall so that its pulse at the bottom edge stays on screen)",
    _ads_button("Pasang", GRASS, "mobile-phone-with-arrow"))
add("internal/ExitDialog/EN_ButtonInstall.png", 220, 86, "install the promoted app, English: "
    "\"Install\"", _ads_button("Install", GRASS, "mobile-phone-with-arrow"))


@picture("internal/ExitDialog/TitleExitAds.png", 500, 110, "exit dialog title: a game pad between "
         "sparkles and stars (no words: shared by both languages)")
def title_exit_ads(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, BERRY, r=R_PANEL)
    emoji(ctx, "video-game", w / 2.0, y + bh / 2.0, 80)
    for dx, name in ((-150, "sparkles"), (150, "sparkles"), (-75, "star"), (75, "star")):
        emoji(ctx, name, w / 2.0 + dx, y + bh / 2.0, 56 if name == "star" else 64)


@picture("internal/Loader.png", 128, 128, "more-apps page: the spinning loading sign, twelve white "
         "dots (the scene tints it orange and turns it 30 degrees a step)")
def loader(ctx, w, h):
    for k in range(12):
        a = -math.pi / 2 + k * math.pi / 6
        r = 6 + 6 * (k / 11.0)
        ctx.arc(w / 2.0 + 46 * math.cos(a), h / 2.0 + 46 * math.sin(a), r, 0, 2 * math.pi)
        src(ctx, (1, 1, 1, 0.35 + 0.65 * k / 11.0))
        ctx.fill()


def _tab(flip):
    def draw(ctx, w, h):
        # flush with the screen's corner: square on the two screen edges, rounded inside
        m = OUTLINE / 2.0

        def p(c):
            if not flip:
                rrect(c, -20, -20, w - m + 20, h - m - SHADOW + 20, R_PANEL,
                      corners=(False, False, True, False))
            else:
                rrect(c, -20, m + SHADOW, w - m + 20, h - m - SHADOW + 20, R_PANEL,
                      corners=(False, True, False, False))
        shape(ctx, p, SUN)
        cap_y = h - m - SHADOW - 28 if not flip else h - 30
        text(ctx, "Game", (w - m) / 2.0, cap_y, 34, max_w=w - m - 12)
    return draw


add("internal/MoreButton/PanelMoreGamesA.png", 130, 150, "side panel tab in the top-left corner: a sun "
    "tab with \"Game\"; the animated icon sits above the caption", _tab(False))
add("internal/MoreButton/PanelMoreGamesB.png", 130, 150, "side panel tab for the bottom-left "
    "corner", _tab(True))
for _k, _icon in enumerate(("video-game", "game-die", "puzzle-piece")):
    add("internal/MoreButton/IconMore%d.png" % (_k + 1), 100, 80, "side panel tab: animated picture "
        "frame %d (%s)" % (_k + 1, _icon),
        (lambda ic: lambda ctx, w, h: emoji(ctx, ic, w / 2.0, h / 2.0, 76))(_icon))


@picture("internal/PanelIconAds.png", 100, 100, "side panel: the frame of each promoted app's icon")
def panel_icon_ads(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, WHITE, r=R_BUTTON - 6, gloss=False)
    rrect(ctx, x + 8, y + 8, bw - 16, bh - 16, R_BADGE)
    src(ctx, CREAM)
    ctx.fill()


@picture("internal/PanelGameAd.png", 110, 56, "side panel: the plate at the bottom of the strip, "
         "\"Iklan\" (advertisement)")
def panel_game_ad(ctx, w, h):
    x, y, bw, bh = body(ctx, w, h, CREAM, r=R_BADGE + 4)
    # The marker says "advertising" in the word its readers know (Russian's "Реклама"), not a
    # made-up short form; a one-word marker wider than the plate is drawn as large as fits.
    text(ctx, "Iklan", w / 2.0, y + bh / 2.0, 34, max_w=bw - 12, small_ok=" " not in words_in(LANG, "Iklan"))


# ---------------------------------------------------------------------------------------------
# Running


NODE_MODULES = None
CACHE_DIR = None


def _init_worker(node_modules, cache_dir):
    global NODE_MODULES, CACHE_DIR
    NODE_MODULES = node_modules
    CACHE_DIR = cache_dir


def draw_picture(path, lang="id"):
    """The picture in one language, and what it showed (see _drawn)."""
    global LANG
    w, h, _what, fn, opaque = PICTURES[path]
    LANG = lang
    _drawn["words"], _drawn["captions"] = [], []
    try:
        surf = cairo.ImageSurface(cairo.FORMAT_RGB24 if opaque else cairo.FORMAT_ARGB32, w, h)
        ctx = cairo.Context(surf)
        ctx.set_antialias(cairo.ANTIALIAS_GOOD)
        fn(ctx, w, h)
        surf.flush()
    except ValueError as e:
        raise ValueError("%s (%s): %s" % (path, lang, e)) from None
    finally:
        LANG = "id"
    return surf, {"words": list(_drawn["words"]), "captions": list(_drawn["captions"])}


def needs_form(path, shown, lang):
    """A picture is drawn again in a language when a word on it reads otherwise in it."""
    if path in ENGLISH_BESIDE.values() or (path in ENGLISH_BESIDE and lang == "en"):
        return False  # English has its own names beside the pictures, for English alone
    return any(d["id"] != d[lang] for d in shown["words"])


def _write(surf, dest):
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    tmp = dest + ".tmp"
    surf.write_to_png(tmp)
    os.replace(tmp, dest)
    return os.path.getsize(dest)


def render_one(args):
    """Draws one picture (and its form in each language whose words differ); returns the path,
    the bytes written, the languages it has a form in, and the captions of each language."""
    path, out_dir = args
    surf, shown = draw_picture(path)
    size = _write(surf, os.path.join(out_dir, path))
    captions = {"id": shown["captions"]}
    forms = [lang for lang in OTHER_LANGUAGES if needs_form(path, shown, lang)]
    for lang in forms:
        surf, shown_lang = draw_picture(path, lang)
        size += _write(surf, os.path.join(out_dir, lang_path(path, lang)))
        captions[lang] = shown_lang["captions"]
    return path, size, forms, captions


def write_captions(dest, done):
    """Every caption drawn: picture, language, text, size, its width and its plate's width."""
    with open(dest, "w", encoding="utf-8") as f:
        f.write("# picture\tlang\tcaption\tsize\twidth\tplate\tsmall_ok\n")
        for path, _size, _forms, captions in done:
            for lang, rows in sorted(captions.items()):
                shown_as = lang_path(path, lang) if lang != "id" else path
                for s, size, tw, max_w, small_ok in rows:
                    f.write("%s\t%s\t%s\t%d\t%.1f\t%s\t%d\n" % (
                        shown_as, lang, s, size, tw, "-" if max_w is None else "%.1f" % max_w, small_ok))


def names_in(done, lang):
    return sorted(path for path, _size, forms, _c in done if lang in forms)


def english_names(done):
    return names_in(done, "en")


def write_lists(out_dir, done):
    for lang in OTHER_LANGUAGES:
        dest = os.path.join(out_dir, list_of(lang))
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        with open(dest + ".tmp", "w") as f:
            f.write("# Pictures with a form in this language (%s): each lies at the same path with\n"
                    "# \"%s/\" after its top folder (gfx/%s/ButtonBelajar1.png).\n" % (lang, lang, lang))
            f.write("".join(p + "\n" for p in names_in(done, lang)))
        os.replace(dest + ".tmp", dest)


# --- the program's icon -----------------------------------------------------------------------
# The desktop icon (menus, the window) is Kipra with the flag, from the same drawing as
# gfx/CharaKipraBendera.png, on a rounded sky tile with a strip of grass.

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
ICON_NAME = "kipra-bendera"


def draw_icon(ctx, size, vector=False):
    k = size / 256.0
    ctx.save()
    ctx.scale(k, k)
    rrect(ctx, 8, 8, 240, 240, 46)
    ctx.set_source(vgrad(8, 248, SKY, SKY_LIGHT))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    src(ctx, GRASS)
    ctx.rectangle(0, 196, 256, 60)
    ctx.fill()
    ctx.restore()
    rrect(ctx, 8, 8, 240, 240, 46)
    src(ctx, INK)
    ctx.set_line_width(8)
    ctx.stroke()
    figure = lambda c: kipra(c, right_arm=-68, left_arm=65, flag="right", flag_angle=6, wave=0.6)  # noqa: E731
    paint_fitted(ctx, record(figure), 40, 22, 176, 206, draw=figure if vector else None)
    ctx.restore()


def write_icons(dest):
    """hicolor/<n>x<n>/apps/kipra-bendera.png at each size (drawn at that size, not scaled down
    from one bitmap) and hicolor/scalable/apps/kipra-bendera.svg."""
    written = []
    for n in ICON_SIZES:
        d = os.path.join(dest, "hicolor", "%dx%d" % (n, n), "apps")
        os.makedirs(d, exist_ok=True)
        surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, n, n)
        ctx = cairo.Context(surf)
        ctx.set_antialias(cairo.ANTIALIAS_GOOD)
        draw_icon(ctx, n)
        surf.flush()
        out = os.path.join(d, ICON_NAME + ".png")
        surf.write_to_png(out + ".tmp")
        os.replace(out + ".tmp", out)
        written.append(out)
    d = os.path.join(dest, "hicolor", "scalable", "apps")
    os.makedirs(d, exist_ok=True)
    out = os.path.join(d, ICON_NAME + ".svg")
    svg = cairo.SVGSurface(out + ".tmp", 256, 256)
    svg.set_document_unit(cairo.SVGUnit.PX)
    draw_icon(cairo.Context(svg), 256, vector=True)
    svg.finish()
    os.replace(out + ".tmp", out)
    written.append(out)
    return written


def use_package_font(tmp):
    """Points fontconfig at the Debian package's folder only, so captions are drawn with the
    same face on every machine whatever else is installed."""
    if not os.path.exists(FONT_FILE):
        die("the caption face %s is missing: install the Debian package fonts-comic-neue" % FONT_FILE)
    conf = os.path.join(tmp, "fonts.conf")
    # made before the workers start, so that they do not race to create it
    os.makedirs(os.path.join(tmp, "fccache"), exist_ok=True)
    # the faces of the scripts Comic Neue lacks, each file alone (not its whole package folder)
    extra = os.path.join(tmp, "faces")
    os.makedirs(extra, exist_ok=True)
    for face in FACES.values():
        if not os.path.exists(face.path):
            die("the caption face %s is missing: install the Debian package %s" % (face.path, face.package))
        link = os.path.join(extra, os.path.basename(face.path))
        if not os.path.exists(link):
            os.symlink(face.path, link)
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                '  <dir>%s</dir>\n  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n'
                '  <config><rescan><int>0</int></rescan></config>\n</fontconfig>\n'
                % (os.path.dirname(FONT_FILE), extra, os.path.join(tmp, "fccache")))
    os.environ["FONTCONFIG_FILE"] = conf


def contact_sheet(out_dir, dest):
    """All buttons, panels and other pieces on one sheet with their names (backdrops small)."""
    names = sorted(PICTURES)
    backdrops = [n for n in names if "/Backdrop" in n]
    rest = [n for n in names if n not in backdrops and not n.startswith("splash/sd_gfx/")]
    cell_w, cols = 250, 8
    rows = []
    row = []
    for n in rest:
        w, h = PICTURES[n][:2]
        s = min(1.0, (cell_w - 16) / float(w), 240.0 / h)
        row.append((n, s))
        if len(row) == cols:
            rows.append(row)
            row = []
    if row:
        rows.append(row)
    heights = [max(PICTURES[n][1] * s for n, s in r) + 40 for r in rows]
    bd_h = 768 // 4 + 40
    W = cell_w * cols
    H = int(sum(heights) + bd_h + 20)
    sheet = cairo.ImageSurface(cairo.FORMAT_RGB24, W, H)
    c = cairo.Context(sheet)
    c.set_source_rgb(0.93, 0.93, 0.9)
    c.paint()
    y = 10
    for i, n in enumerate(backdrops):
        img = cairo.ImageSurface.create_from_png(os.path.join(out_dir, n))
        c.save()
        c.translate(10 + i * (256 + 20), y)
        c.scale(0.25, 0.25)
        c.set_source_surface(img, 0, 0)
        c.paint()
        c.restore()
        _label(c, n, 10 + i * 276, y + 768 // 4 + 16)
    y += bd_h
    for r, rh in zip(rows, heights):
        for k, (n, s) in enumerate(r):
            x = k * cell_w
            img = cairo.ImageSurface.create_from_png(os.path.join(out_dir, n))
            w, h = PICTURES[n][:2]
            c.rectangle(x + 4, y, cell_w - 8, rh - 8)
            c.set_source_rgb(0.85, 0.87, 0.9)
            c.fill()
            c.save()
            c.translate(x + (cell_w - w * s) / 2.0, y + 6)
            c.scale(s, s)
            c.set_source_surface(img, 0, 0)
            c.paint()
            c.restore()
            short = n.split("/", 1)[1] if n.startswith("gfx/") else n
            _label(c, "%s %dx%d" % (short, w, h), x + 8, y + rh - 16)
        y += rh
    sheet.write_to_png(dest)


def _label(c, s, x, y):
    c.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    c.set_font_size(11)
    c.set_source_rgb(0.1, 0.1, 0.1)
    c.move_to(x, y)
    c.show_text(s)


def previews(out_dir, dest_dir):
    """Every screen of layout.SCENES drawn from the built pictures at their places, on its
    backdrop, so the layout can be looked at before the scenes exist."""
    os.makedirs(dest_dir, exist_ok=True)
    backdrop_of = {
        "splash": None, "loading": "gfx/BackdropMenu.png", "main menu": "gfx/BackdropMenu.png",
        "farewell": "gfx/BackdropMenu.png", "parental gate": "gfx/BackdropPilihBenua.png",
        "settings": "gfx/BackdropPilihBenua.png", "continent": "gfx/BackdropPilihBenua.png",
        "region": "gfx/BackdropPilihBenua.png", "game chooser": "gfx/BackdropPilihPermainan.png",
        "flag learning": "gfx/BackdropTepatCepat.png", "quick": "gfx/BackdropTepatCepat.png",
        "memory": "gfx/BackdropTepatCepat.png", "results": "gfx/BackdropTepatCepat.png",
    }
    for k, (scene, entries) in enumerate(layout.SCENES.items()):
        surf = cairo.ImageSurface(cairo.FORMAT_RGB24, 1024, 768)
        c = cairo.Context(surf)
        c.set_source_rgb(1, 1, 1)
        c.paint()
        bd = next((v for key, v in backdrop_of.items() if scene.startswith(key)), None)
        if bd:
            c.set_source_surface(cairo.ImageSurface.create_from_png(os.path.join(out_dir, bd)), 0, 0)
            c.paint()
        if scene.startswith("results"):
            c.set_source_rgba(0, 0, 0, 175 / 255.0)
            c.paint()
        for i, e in enumerate(entries):
            pic, x, y, opt = e
            if opt.get("alt"):
                continue
            if pic == layout.FLAG:
                # show a variety of real flags where the tree has them (the region of 18)
                varied = "gfx/Bendera/2/2/%d.png" % (i % 18 + 1)
                if os.path.exists(os.path.join(out_dir, varied)):
                    pic = varied
            f = os.path.join(out_dir, pic)
            if not os.path.exists(f):
                continue
            img = cairo.ImageSurface.create_from_png(f)
            size = (img.get_width(), img.get_height())
            x0, y0, x1, y1 = layout.box(e, size)
            c.save()
            c.translate(x0, 768 - y1)
            c.scale(opt.get("sx", 1.0), opt.get("sy", 1.0))
            if "frame" in opt:
                fw, fh = opt["frame"]
                c.rectangle(0, 0, fw, fh)
                c.clip()
            c.set_source_surface(img, 0, 0)
            c.paint()
            c.restore()
        for label in PREVIEW_LABELS.get(scene, []):
            preview_label(c, *label)
        name = "%02d-%s.png" % (k, "".join(ch if ch.isalnum() else "-" for ch in scene).strip("-"))
        surf.write_to_png(os.path.join(dest_dir, name))


# Sample texts of the scenes' labels, to see that the boxes hold them: (text, x, y, size,
# box width, box height, top-aligned), design units; the longest names of the catalogue.
PREVIEW_LABELS = {
    "flag learning, one flag": [("Amerika Tengah", 512, 690, 40, 570, 50, True),
                                ("St. Vincent dan Grenadines", 512, 220, 40, 570, 50, True)],
    "flag learning, grid": [("Amerika Selatan", 512, 690, 40, 570, 50, True)],
    "quick flag quiz": [("Manakah bendera negara Republik Demokratik Kongo?", 512, 225, 35, 780, 60, True),
                        ("00:59", 557 - 98 + 110, 716 - 33 + 35, 30, 100, 30, True),
                        ("120", 778 - 98 + 110, 716 - 33 + 35, 30, 100, 30, True)],
    "memory game, board 1": [("01:59", 700 - 98 + 110, 718 - 33 + 32, 30, 110, 80, False),
                             ("0120", 900 - 98 + 110, 718 - 33 + 32, 30, 110, 80, False)],
    "results": [("250", 722, 525, 40, 170, 57, False), ("1000", 722, 400, 40, 170, 57, False)],
}


def preview_label(c, s, x, y, size, bw, bh, top):
    """Draws a label roughly as the engine lays it out (one line in the label's colour) and
    marks its box in red where the text runs past it."""
    font(c, size)
    fe = c.font_extents()
    xb, _yb, tw, _th, _xa, _ya = c.text_extents(s)
    sy = 768 - y
    base = (sy - bh / 2.0 + fe[0]) if top else (sy + (fe[0] - fe[1]) / 2.0)
    c.move_to(x - xb - tw / 2.0, base)
    c.set_source_rgb(147 / 255.0, 61 / 255.0, 2 / 255.0)
    c.show_text(s)
    if tw > bw:
        c.rectangle(x - bw / 2.0, sy - bh / 2.0, bw, bh)
        c.set_source_rgba(1, 0, 0, 0.8)
        c.set_line_width(2)
        c.stroke()


def write_doc(dest, done):
    lines = [
        "# Pictures of the asset tree",
        "",
        "Drawn by `assets/pictures/make_pictures.py` (cairo, icons from fluentui-emoji 1.3.0, captions",
        "in Comic Neue Bold, the face shipped as `fonts/Dimbo.ttf`). The flags `gfx/Bendera/...` are",
        "not in this list: the asset build renders them on one 400 x 300 canvas.",
        "",
        "Sizes were chosen so that the positions the scenes use give a clean layout; "
        "`assets/pictures/layout.py`",
        "holds those positions and the layout test checks every screen against the built pictures",
        "(inside the screen, no overlaps except the listed ones). Previews of every screen:",
        "`python3 assets/pictures/make_pictures.py --out DIR --node-modules DIR --previews PREVIEW_DIR`.",
        "",
        "Notes for the scenes:",
        "- `ButtonBelajar1.png` and `ButtonBermain1.png` are drawn stretched to 4:3 of their look: the",
        "  menu shows them bottom-anchored at vertical scale 0.75, where they look right.",
        "- `BoxNamaNegara.png` carries its plate in its upper 92 px: the picture's centre is at y 673",
        "  and the top-aligned label at 690, so the text sits high in the picture.",
        "- The five settings link buttons are 150 x 84 (the rows are 90 units apart); the scene",
        "  writes their captions (20 px, outlined) across their bottom rim.",
        "- `ButtonSettings1.png` and `ButtonMusic1/2.png` are 94 x 94: their centres are 100 units",
        "  apart and 50 units above the bottom edge.",
        "- The splash pieces are the same pictures in `splash/sd_gfx/` and `splash/hd_gfx/`.",
        "- `internal/ExitDialog/*Button*.png` are 86 tall: the full-screen promotion pulses the",
        "  install button to vertical scale 1.274 at 55 units above the bottom edge.",
        "- `internal/ButtonClose.png` is 76 x 76 (its centre is 40 units under the top edge). Every",
        "  button not named here has a short side of at least 110 units.",
        "- The side panel's tab is 130 x 150 and the icon frame 100 x 100, the sizes its layout",
        "  formula was worked out with (gap 35, icons 85, 220, 355, 490 units under the tab).",
        "- `internal/Loader.png` is white so that the scene's orange tint colours it; the splash's",
        "  `GarisNuvik.png` shows berry to coral as the divider and darker under the streaks' grey tint.",
        "- Cards are 460 x 340 so that a 400 x 300 flag fits the face at scale 1 inside the card and",
        "  the boards of 4 to 20 cards keep a gap between cards.",
        "- In the learning grid (cells 180 x 110 apart, flags at 0.375) a flag as tall as its 4:3",
        "  canvas touches the one under it by 2.5 units; 3:2 and wider flags leave a gap.",
        "- Captions are at least 34 px; the small exceptions are the splash's two text lines and the",
        "  \"AD\" marker.",
        "",
        "| picture | size | what it shows |",
        "|---|---|---|",
    ]
    for path in sorted(PICTURES):
        w, h, what = PICTURES[path][:3]
        lines.append("| `%s` | %d x %d | %s |" % (path, w, h, what.replace("|", "/")))
    lines += [
        "",
        "## English forms",
        "",
        "Every picture whose words read otherwise in English is drawn a second time by the same",
        "code with its English words (`CAPTIONS` translated in `po/en.po`; continent and region names from the English",
        "voices of `assets/catalogue/`), at the same size, into the language folder under its top",
        "folder: `gfx/en/`, `internal/en/`. `%s` lists them for the game, which" % ENGLISH_LIST,
        "looks there first under English. Pictures without words, or whose words are the same in",
        "English (Asia, Australia, Review, the splash), are not duplicated; the exit dialog's",
        "buttons carry their language in their own names (`EN_ButtonExit.png`, `EN_ButtonInstall.png`).",
        "",
        "| picture | English words |",
        "|---|---|",
    ]
    for path, _size, forms, captions in sorted(done):
        if "en" in forms:
            said = [c[0] for c in captions["en"] if has_letters(c[0])]
            lines.append("| `%s` | %s |" % (english_path(path), " / ".join(said)))
    with open(dest, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True, help="root of the asset tree to write into")
    ap.add_argument("--node-modules", required=True, help="folder holding fluentui-emoji (npm ci)")
    ap.add_argument("--jobs", type=int, default=0, help="worker processes (default: all cores)")
    ap.add_argument("--contact-sheet", help="also write a contact sheet PNG here")
    ap.add_argument("--previews", help="also write a preview of every screen into this folder")
    ap.add_argument("--doc", help="also write the picture list (markdown) here")
    ap.add_argument("--names", help="also write the list of picture paths here")
    ap.add_argument("--captions", help="also write every caption with its size and plate here")
    ap.add_argument("--only", nargs="*", help="draw only these picture paths")
    ap.add_argument("--icons", help="draw only the program's icons, into DIR/hicolor/...")
    a = ap.parse_args()
    if a.icons:
        for f in write_icons(os.path.abspath(a.icons)):
            print("make_pictures: icon %s" % f)
        return

    if shutil.which("rsvg-convert") is None:
        die("rsvg-convert is missing: install the Debian package librsvg2-bin")
    nm = os.path.abspath(a.node_modules)
    if not os.path.isdir(os.path.join(nm, EMOJI_DIR)):
        die("fluentui-emoji not found under %s: run npm ci in assets/ (npm package fluentui-emoji)" % nm)
    out = os.path.abspath(a.out)
    # The sizes are fixed in the table: check the screens before drawing anything.
    sizes = {p: v[:2] for p, v in PICTURES.items()}
    sizes[layout.FLAG] = (400, 300)
    faults = layout.problems(sizes)
    if faults:
        die("the picture sizes break a screen's layout:\n  " + "\n  ".join(faults))
    tmp = tempfile.mkdtemp(prefix="kb-pictures-")
    try:
        use_package_font(tmp)
        # load the face once here: the workers inherit a ready font cache
        text_width(cairo.Context(cairo.ImageSurface(cairo.FORMAT_ARGB32, 1, 1)), "Kipra", 40)
        cache = os.path.join(tmp, "icons")
        os.makedirs(cache)
        _init_worker(nm, cache)
        todo = sorted(a.only) if a.only else sorted(PICTURES)
        jobs = a.jobs or len(os.sched_getaffinity(0)) or 1
        work = [(p, out) for p in todo]
        if jobs > 1:
            import multiprocessing
            ctx = multiprocessing.get_context("fork")
            with ctx.Pool(jobs, initializer=_init_worker, initargs=(nm, cache)) as pool:
                done = pool.map(render_one, work, chunksize=1)
        else:
            done = [render_one(w) for w in work]
        total = sum(d[1] for d in done)
        english = english_names(done)
        print("make_pictures: %d pictures, %s, %.1f KiB"
              % (len(done), ", ".join("%d in %s" % (len(names_in(done, l)), l) for l in OTHER_LANGUAGES),
                 total / 1024.0))
        if not a.only:
            write_lists(out, done)
        if a.captions:
            write_captions(a.captions, done)
        if a.names:
            with open(a.names, "w") as f:
                f.write("".join(p + "\n" for p in sorted(list(PICTURES) + [
                    lang_path(e, lang) for lang in OTHER_LANGUAGES for e in names_in(done, lang)])))
        if a.doc:
            write_doc(a.doc, done)
        if a.contact_sheet:
            contact_sheet(out, a.contact_sheet)
        if a.previews:
            previews(out, a.previews)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
