"""The faces of the languages whose letters Comic Neue lacks (assets/catalogue/faces.tsv).

Each is the Debian font reduced to the glyphs its language shows: every letter of its word
catalogue and of its country, region and continent names, with printable ASCII (scores, digits,
a stray Latin word). Latin letters a script's face lacks (Arabic's, Devanagari's) come from
Noto Sans, merged in, so no label shows an empty box. The shaping tables stay whole for the
glyphs kept (joining forms, conjuncts). Needs Debian's python3-fonttools.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import catalogue  # noqa: E402
import languages  # noqa: E402
import words  # noqa: E402

LATIN_FILE = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"
ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
# Where each language's face goes in the tree (the game resolves these names per language).
SHIPPED = ["fonts/Dimbo.ttf", "splash/fonts/glenbold.ttf"]


class Face:
    def __init__(self, code, path, index, family, package):
        self.code, self.path, self.index = code, path, int(index)
        self.family, self.package = family, package


def faces():
    out = {}
    for lineno, cols in catalogue.rows("faces.tsv"):
        if len(cols) != 5:
            raise SystemExit("faces.tsv:%d: expected code, file, index, family, package" % lineno)
        out[cols[0]] = Face(*cols)
    return out


def shipped_path(name, code):
    """fonts/Dimbo.ttf -> fonts/ru/Dimbo.ttf: a language's form sits under its code right below
    the top folder, as its pictures do."""
    top, rest = name.split("/", 1)
    return top + "/" + code + "/" + rest


def letters_of(code, shown):
    """Every character the language's labels may show."""
    text = set(ASCII)
    for s in words.catalogue_of(code).translations():
        text.update(s)
    for name in shown[code].values():
        text.update(name)
    return "".join(sorted(c for c in text if c not in "\n\t"))


def _subset(path, index, text):
    from fontTools import subset
    from fontTools.ttLib import TTFont
    options = subset.Options()
    options.layout_features = ["*"]      # joining, conjuncts, kerning, locl for the glyphs kept
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False              # drawn smoothed at many sizes: the hints only add bytes
    options.font_number = index
    font = TTFont(path, fontNumber=index, lazy=False)
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    return font


def cff_to_truetype(font):
    """Redraws a CFF face's outlines as TrueType quadratic curves (within a unit of the cubic
    ones): the file is shipped under a .ttf name, and a TrueType file is what that name says."""
    from fontTools.pens.cu2quPen import Cu2QuPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import newTable
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyphs)
        glyphs[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    font["loca"] = newTable("loca")
    font["glyf"] = glyf
    for tag in ("CFF ", "VORG"):
        if tag in font:
            del font[tag]
    font["head"].glyphDataFormat = 0
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones",):
        setattr(maxp, field, 1)
    for field in ("maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements",
                  "maxComponentDepth", "maxPoints", "maxContours", "maxCompositePoints",
                  "maxCompositeContours"):
        setattr(maxp, field, 0)
    post = font["post"]
    post.formatType = 3.0  # no glyph names: nothing reads them
    font.sfntVersion = "\000\001\000\000"


def fit_line_to_letters(font):
    """Sets the line's ascent and descent to the kept glyphs' own extent (with a margin for
    stacked marks). A script's face reserves room for every letter of the script (Noto Sans
    Arabic's line is 2.1 em): with the few letters kept, the line is as high as they need, so a
    label's text sits in the middle of its box as the game's own face does."""
    if "glyf" not in font:
        return
    glyf, upem = font["glyf"], font["head"].unitsPerEm
    tops, bottoms = [], []
    for name in font.getGlyphOrder():
        g = glyf[name]
        if getattr(g, "numberOfContours", 0) != 0 and hasattr(g, "yMax"):
            tops.append(g.yMax)
            bottoms.append(g.yMin)
    if not tops:
        return
    margin = upem // 25
    ascent, descent = max(tops) + margin, min(bottoms) - margin
    hhea, os2 = font["hhea"], font["OS/2"]
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, descent, 0
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, descent, 0
    os2.usWinAscent, os2.usWinDescent = ascent, -descent


GAME_FACE = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"


def check_game_face(shown):
    """A language without a face of its own must show only letters Comic Neue has: otherwise
    its labels would show empty boxes. Stops the build naming the language and the letters."""
    from fontTools.ttLib import TTFont
    cmap = TTFont(GAME_FACE).getBestCmap()
    listed = faces()
    for code in languages.codes():
        if code in listed:
            continue
        lacking = "".join(c for c in letters_of(code, shown) if ord(c) not in cmap and not c.isspace())
        if lacking:
            raise SystemExit("asset build: po/%s.po and the %s names use letters Comic Neue lacks (%s): "
                             "add the language's face to assets/catalogue/faces.tsv (docs/languages.md)."
                             % (code, code, lacking[:12]))


def build(out, work, shown):
    """Writes every listed language's face into the tree; returns {code: [paths below out]}."""
    try:
        from fontTools.ttLib import TTFont  # noqa: F401
    except ImportError:
        raise SystemExit("asset build: python3 fontTools is missing: install the Debian package "
                         "python3-fonttools (scripts/setup.sh does).")
    from fontTools import merge
    from fontTools.ttLib import TTFont
    check_game_face(shown)
    written = {}
    os.makedirs(work, exist_ok=True)
    for code, face in faces().items():
        if code not in languages.codes():
            continue
        if not os.path.exists(face.path):
            raise SystemExit("asset build: %s is missing: install the Debian package %s "
                             "(scripts/setup.sh does)." % (face.path, face.package))
        text = letters_of(code, shown)
        font = _subset(face.path, face.index, text)
        cmap = font.getBestCmap()
        missing = "".join(c for c in text if ord(c) not in cmap)
        target = os.path.join(work, "%s.ttf" % code)
        if missing and "glyf" in font:
            # The script's face has no Latin: Noto Sans' letters are merged in beside it.
            first = os.path.join(work, "%s-script.ttf" % code)
            latin = os.path.join(work, "%s-latin.ttf" % code)
            font.save(first)
            _subset(LATIN_FILE, 0, missing).save(latin)
            merged = merge.Merger().merge([first, latin])
            cmap = merged.getBestCmap()
            merged.save(target)
        else:
            font.save(target)
        fitted = TTFont(target)
        if "CFF " in fitted:
            cff_to_truetype(fitted)
            fitted.save(target)
            fitted = TTFont(target)
        fit_line_to_letters(fitted)
        fitted.save(target)
        still = "".join(c for c in text if ord(c) not in cmap and not c.isspace())
        if still:
            raise SystemExit("asset build: the %s face (%s) has no glyph for %r" % (code, face.path, still))
        with open(target, "rb") as f:
            data = f.read()
        written[code] = []
        for name in SHIPPED:
            rel = shipped_path(name, code)
            dest = os.path.join(out, rel)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            with open(dest, "wb") as f:
                f.write(data)
            written[code].append(rel)
    return written
