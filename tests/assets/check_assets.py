#!/usr/bin/env python3
"""Checks the built asset tree against what the game asks for.

    check_assets.py --assets BUILT_TREE --source ASSETS_SOURCE --game GAME_SOURCE
                    --node-modules DIR

Names, counts and limits below are written out here on purpose, not read from the tables the
build uses, so that a wrong table or a broken tool shows up as a failure.
"""

import argparse
import concurrent.futures
import hashlib
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.dont_write_bytecode = True
import cairo  # noqa: E402  (Debian python3-cairo; the build runs this with /usr/bin/python3)

ARGS = None

# Country count of every region, continent by continent.
REGION_COUNTS = {1: [1, 13], 2: [3, 18, 12], 3: [7, 11, 7, 6, 16], 4: [15, 8, 6, 15, 8],
                 5: [7, 6, 14, 10, 5]}

EFFECTS = ["sfx/touch", "sfx/star", "sfx/star1", "sfx/star2", "sfx/star3", "sfx/wrong",
           "sfx/timetick", "sfx/timering", "sfx/kartu01", "sfx/kartu02", "sfx/applause"]
MUSIC = ["sfx/theme", "sfx/gameplay"]
VOICES = ["sfx/title", "sfx/title_sub1", "sfx/title_sub2", "sfx/title_sub3",
          "sfx/title_pilih_benua", "sfx/benua_australia", "sfx/benua_amerika", "sfx/benua_asia",
          "sfx/benua_afrika", "sfx/benua_eropa", "sfx/title_pilih_bermain",
          "sfx/title_bermain_tepat_cepat", "sfx/title_bermain_tebak_gambar", "sfx/quest",
          "sfx/quest_bermain_tebak_gambar", "sfx/result0", "sfx/result1", "sfx/result2",
          "sfx/result3", "sfx/bye", "sfx/kipra_menu"]
# Longest a sound may last, in seconds, because the scene says or does the next thing then.
LIMITS = {"sfx/title": 2.5, "sfx/title_sub1": 4.7, "sfx/title_sub2": 4.2,
          "sfx/title_sub3": 4.2, "sfx/quest": 2.7, "sfx/bye": 1.9, "sfx/kartu01": 0.2,
          "sfx/kartu02": 0.2, "sfx/timetick": 0.5}
REGION_NAME_LIMIT = 1.9
LANGS = ("id", "en")
FONTS = ["fonts/Dimbo.ttf", "splash/fonts/glenbold.ttf"]
DATA = ["internal/data/aadt.nuvik", "internal/data/abdt.nuvik", "internal/data/log_xs.bdc",
        "internal/data/nuvik.app"]
# SHA-256 of the 103-byte key the joined pieces give: settings already stored on devices are
# enciphered with it, so these bytes must never change.
STORE_KEY_SHA256 = "9c73a442a1f65fb47cd8f47fdeaf3920fe3271a178863949da89474ebae19595"
# The shared part (flags, effects, music, fonts, Indonesian pictures) and at most 3 MB a language
# on average (its voices, its pictures with words, its face where it has one): measured 2.1 MB
# (Indonesian) to 4.2 MB (Chinese, whose voices speak each name in more syllables).
def _language_count():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "catalogue",
                           "languages.tsv"), encoding="utf-8") as f:
        return sum(1 for l in f if l.strip() and not l.startswith("#"))


SIZE_BUDGET = 6 * 1000 * 1000 + _language_count() * 3000 * 1000
# Loudness of each kind of sound (EBU R128 integrated, LUFS) and the true-peak ceiling (dBTP).
VOICE_LUFS, EFFECT_LUFS, MUSIC_LUFS = -16.0, -20.0, -26.0
LOUDNESS_TOLERANCE = 1.0
PEAK_CEILING = -1.0


def tree(rel):
    return os.path.join(ARGS.assets, rel)


def country_triples():
    for benua, counts in REGION_COUNTS.items():
        for bagian, count in enumerate(counts, 1):
            for n in range(1, count + 1):
                yield benua, bagian, n


def regions():
    for benua, counts in REGION_COUNTS.items():
        for bagian in range(1, len(counts) + 1):
            yield benua, bagian


def sound_files(name):
    """Where the audio manager can find a sound: the file itself, or else the language
    folder (the leading "sfx" replaced by sfx/voices_id or sfx/voices_en)."""
    own = name + ".ogg"
    if os.path.exists(tree(own)):
        return [own]
    if name.startswith("sfx/"):
        per_lang = ["sfx/voices_%s%s.ogg" % (lang, name[3:]) for lang in LANGS]
        return [p for p in per_lang if os.path.exists(tree(p))] if any(
            os.path.exists(tree(p)) for p in per_lang) else []
    return []


def ogg_info(path):
    """(channels, rate, seconds) from the Vorbis identification header and the granule
    position of the last page."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"OggS":
        raise AssertionError("%s is not an Ogg file" % path)
    segs = data[26]
    body = 27 + segs
    if data[body:body + 7] != b"\x01vorbis":
        raise AssertionError("%s does not start with a Vorbis stream" % path)
    channels = data[body + 11]
    rate = struct.unpack("<I", data[body + 12:body + 16])[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    return channels, rate, granule / float(rate)


def png_header(path):
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError("%s is not a PNG" % path)
    w, h, depth, colour = struct.unpack(">IIBB", head[16:26])
    return w, h, depth, colour


# ---------------------------------------------------------------------------------------------
# Small pictures for comparing flags

THUMB_W, THUMB_H = 16, 12


def _thumb(surface, box_w, box_h, x=0.0, y=0.0):
    """Pixels (RGB) of a picture painted into a box of the thumbnail's proportions on white,
    scaled down to THUMB_W x THUMB_H."""
    mid = cairo.ImageSurface(cairo.FORMAT_ARGB32, 80, 60)
    cr = cairo.Context(mid)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.scale(80.0 / box_w, 60.0 / box_h)
    cr.set_source_surface(surface, x, y)
    cr.get_source().set_filter(cairo.FILTER_GOOD)
    cr.paint()
    small = cairo.ImageSurface(cairo.FORMAT_ARGB32, THUMB_W, THUMB_H)
    cr = cairo.Context(small)
    cr.scale(THUMB_W / 80.0, THUMB_H / 60.0)
    cr.set_source_surface(mid, 0, 0)
    cr.get_source().set_filter(cairo.FILTER_GOOD)
    cr.paint()
    small.flush()
    raw = bytes(small.get_data())
    stride = small.get_stride()
    out = bytearray()
    for row in range(THUMB_H):
        line = raw[row * stride:row * stride + THUMB_W * 4]
        for i in range(0, len(line), 4):
            out += line[i:i + 3]
    return bytes(out)


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / float(len(a))


def render_svg_thumb(svg, tmpdir):
    """The flag drawn the plain way: rsvg-convert keeping its proportions inside 400 x 300,
    then centred in the 4:3 box."""
    png = os.path.join(tmpdir, hashlib.sha1(svg.encode()).hexdigest() + ".png")
    subprocess.run(["rsvg-convert", "-a", "-w", "400", "-h", "300", "-o", png, svg], check=True)
    img = cairo.ImageSurface.create_from_png(png)
    w, h = img.get_width(), img.get_height()
    return _thumb(img, 400, 300, (400 - w) / 2.0, (300 - h) / 2.0), (w, h)


def opaque_box(surface):
    """Bounding box (x0, y0, x1, y1) of the pixels that are not fully transparent."""
    surface.flush()
    data = bytes(surface.get_data())
    stride, w, h = surface.get_stride(), surface.get_width(), surface.get_height()
    rows = [r for r in range(h) if data[r * stride + 3:r * stride + w * 4:4].strip(b"\0")]
    if not rows:
        return None
    cols = set()
    for r in rows:
        alpha = data[r * stride + 3:r * stride + w * 4:4]
        left = len(alpha) - len(alpha.lstrip(b"\0"))
        right = len(alpha.rstrip(b"\0"))
        cols.update((left, right))
    return min(cols), rows[0], max(cols), rows[-1] + 1


# ---------------------------------------------------------------------------------------------


def read_table(name, width):
    rows = []
    with open(os.path.join(ARGS.source, "catalogue", name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                cols = line.split("\t")
                assert len(cols) == width, line
                rows.append(cols)
    return rows


def countries():
    """{(b, g, n): iso} of the catalogue."""
    return {(int(r[0]), int(r[1]), int(r[2])): r[3] for r in read_table("countries.tsv", 4)}


def shown_names():
    """{lang: {(b, g, n): name}}: what the game shows, from CLDR and the exceptions (the tool
    the build runs)."""
    sys.path.insert(0, os.path.join(ARGS.source, "tools"))
    import names
    return names.shown_names()


class CatalogueTable(unittest.TestCase):
    def test_every_country_of_every_region_once_in_order(self):
        rows = read_table("countries.tsv", 4)
        triples = [(int(r[0]), int(r[1]), int(r[2])) for r in rows]
        self.assertEqual(triples, list(country_triples()))
        isos = [r[3] for r in rows]
        self.assertEqual(len(set(isos)), 188, "an ISO code is used twice")

    def test_display_names_as_the_game_shows_them(self):
        c = shown_names()["id"]
        # (triple, display name): the ends of each region and names easy to get wrong
        cases = [((1, 1, 1), "Australia"), ((1, 2, 8), "Papua Nugini"),
                 ((2, 2, 3), "El Salvador"), ((2, 2, 15), "Republik Dominika"),
                 ((2, 2, 17), "St. Vincent dan Grenadines"), ((3, 5, 16), "Yordania"),
                 ((4, 1, 1), "Benin"), ((4, 1, 10), "Nigeria"), ((4, 2, 1), "Afrika Tengah"),
                 ((4, 4, 7), "Madagaskar"), ((4, 5, 6), "Niger"), ((5, 4, 7), "Moldova"),
                 ((5, 5, 5), "Swedia")]
        for triple, name in cases:
            self.assertEqual(c[triple], name, triple)

    def test_iso_codes_name_the_countries_shown(self):
        """The package's own list of code -> English name must agree with the English name the
        game shows for the flag: catches an exception or a name attached to the wrong country."""
        import json
        with open(os.path.join(ARGS.node_modules, "svg-country-flags", "countries.json")) as f:
            names = {k.lower(): v for k, v in json.load(f).items()}
        # spoken name -> a word the package's name for that code contains, where they differ
        aliases = {"Micronesia": "micronesia", "Bahamas": "bahamas",
                   "Côte d’Ivoire": "ivoire", "Republic of the Congo": "congo",
                   "Democratic Republic of the Congo": "democratic",
                   "São Tomé and Príncipe": "principe", "Eswatini": "swaziland",
                   "Western Sahara": "sahara", "United States": "united states",
                   "Vatican City": "holy see", "Czechia": "czech",
                   "North Macedonia": "macedonia", "Cape Verde": "verde", "Gambia": "gambia",
                   "Netherlands": "netherlands", "Timor-Leste": "timor",
                   "South Korea": "korea, republic",
                   "North Korea": "democratic people", "Laos": "lao", "Brunei": "brunei",
                   "Syria": "syria", "Iran": "iran", "Russia": "russia", "Moldova": "moldova",
                   "Palestine": "palestin", "Taiwan": "taiwan", "Vietnam": "viet",
                   "Tanzania": "tanzania", "Bolivia": "bolivia", "Venezuela": "venezuela",
                   "Turkey": "turk", "Türkiye": "turk"}

        def norm(s):
            return re.sub(r"[^a-z ]", "", s.lower().replace("-", " ")).strip()

        wrong = []
        shown = shown_names()["en"]
        for triple, iso in countries().items():
            pkg = names.get(iso, "")
            en = shown[triple]
            key = aliases.get(en, norm(en))
            if norm(key) not in norm(pkg):
                wrong.append("%s: shown %r but %s is %r" % (triple, en, iso, pkg))
        self.assertEqual(wrong, [])


class BuiltTree(unittest.TestCase):
    def test_flags_are_4_by_3_pictures(self):
        for b, g, n in country_triples():
            path = tree("gfx/Bendera/%d/%d/%d.png" % (b, g, n))
            self.assertTrue(os.path.exists(path), path)
            w, h, depth, colour = png_header(path)
            # colour type 6 (RGBA); a flag that fills the canvas may be written as 2 (RGB)
            self.assertEqual((w, h, depth), (400, 300, 8), path)
            self.assertIn(colour, (2, 6), path)

    def test_every_flag_is_its_countrys_flag_at_true_proportions(self):
        own_dir = os.path.join(ARGS.source, "flags")
        pkg_dir = os.path.join(ARGS.node_modules, "svg-country-flags", "svg")
        codes = sorted(f[:-4] for f in os.listdir(pkg_dir) if f.endswith(".svg"))

        def svg_of(code):
            own = os.path.join(own_dir, code + ".svg")
            return own if os.path.exists(own) else os.path.join(pkg_dir, code + ".svg")

        with tempfile.TemporaryDirectory() as tmp, \
                concurrent.futures.ThreadPoolExecutor(max(2, os.cpu_count() or 2)) as pool:
            renders = dict(zip(codes, pool.map(lambda c: render_svg_thumb(svg_of(c), tmp), codes)))
        problems = []
        display_of = shown_names()["id"]
        for (b, g, n), iso in sorted(countries().items()):
            display = display_of[(b, g, n)]
            built = cairo.ImageSurface.create_from_png(tree("gfx/Bendera/%d/%d/%d.png" % (b, g, n)))
            thumb = _thumb(built, 400, 300)
            own = distance(thumb, renders[iso][0])
            # Some codes share one drawing (Bouvet Island is Norway's flag): those are not
            # another flag. Every other drawing must be further away than the country's own.
            closer = [c for c in codes if c != iso
                      and distance(renders[c][0], renders[iso][0]) > 0.5
                      and distance(thumb, renders[c][0]) <= own]
            if closer or own > 6.0:
                problems.append("%d/%d/%d %s: distance %.1f to %s, closer: %s"
                                % (b, g, n, display, own, iso, closer))
            # the flag fills the canvas as far as its own proportions allow, centred
            x0, y0, x1, y1 = opaque_box(built)
            w, h = renders[iso][1]
            if abs((x1 - x0) - w) > 2 or abs((y1 - y0) - h) > 2 or \
                    abs(x0 - (400 - (x1 - x0)) / 2.0) > 1.5 or abs(y0 - (300 - (y1 - y0)) / 2.0) > 1.5:
                problems.append("%d/%d/%d %s covers %r, its proportions give %dx%d"
                                % (b, g, n, display, (x0, y0, x1, y1), w, h))
        self.assertEqual(problems, [])

    def test_every_sound_the_game_names_is_found(self):
        missing = []
        names = EFFECTS + MUSIC + VOICES
        names += ["sfx/bendera/%d/%d/%d" % t for t in country_triples()]
        names += ["sfx/bendera/%d/%d/nama-bagian" % r for r in regions()]
        for name in names:
            if not sound_files(name):
                missing.append(name)
        if not os.path.exists(tree("splash/sfx/nuvikworks.ogg")):
            missing.append("splash/sfx/nuvikworks")
        self.assertEqual(missing, [])

    def test_voices_exist_in_both_languages_and_effects_once(self):
        for name in VOICES + ["sfx/bendera/%d/%d/%d" % t for t in country_triples()]:
            self.assertFalse(os.path.exists(tree(name + ".ogg")),
                             "%s.ogg would hide the language folders" % name)
            self.assertEqual(len(sound_files(name)), 2, name)
        for name in EFFECTS + MUSIC:
            self.assertTrue(os.path.exists(tree(name + ".ogg")), name)

    def test_sounds_are_mono_22k_and_within_their_limits(self):
        too_long = []
        for dirpath, _, files in os.walk(ARGS.assets):
            for f in files:
                if f.endswith(".ogg"):
                    channels, rate, secs = ogg_info(os.path.join(dirpath, f))
                    self.assertEqual((channels, rate), (1, 22050), os.path.join(dirpath, f))
                    self.assertGreater(secs, 0.03, os.path.join(dirpath, f))
        for name, limit in LIMITS.items():
            for path in sound_files(name):
                secs = ogg_info(tree(path))[2]
                if secs >= limit:
                    too_long.append("%s %.2f s (limit %.2f)" % (path, secs, limit))
        for r in regions():
            for path in sound_files("sfx/bendera/%d/%d/nama-bagian" % r):
                secs = ogg_info(tree(path))[2]
                if secs >= REGION_NAME_LIMIT:
                    too_long.append("%s %.2f s" % (path, secs))
        self.assertEqual(too_long, [])
        jingle = ogg_info(tree("splash/sfx/nuvikworks.ogg"))[2]
        self.assertTrue(2.5 <= jingle <= 3.5, jingle)

    def test_music_loops_without_a_click(self):
        """Played as a loop, the end runs into the start. Any jump there is a click, and in
        the low band (bass and chords, where no note attack hides it) it stands out against
        the steps of the music around it."""
        for name in MUSIC:
            path = tree(name + ".ogg")
            n = int(round(ogg_info(path)[2] * 22050))
            self.assertGreater(n / 22050.0, 4.0, name)
            raw = subprocess.run(["sox", path, path, "-t", "s16", "-c", "1", "-",
                                  "lowpass", "300", "lowpass", "300"],
                                 check=True, capture_output=True).stdout
            s = struct.unpack("<%dh" % (len(raw) // 2), raw)
            steps = [abs(s[i + 1] - s[i]) for i in range(n - 3000, n + 3000)]
            at_seam = max(steps[3000 - 30:3000 + 30])
            around = sorted(steps[:3000 - 30] + steps[3000 + 30:])
            typical = around[int(len(around) * 0.9)]
            self.assertLess(at_seam, 0.25 * typical, "%s jumps at its loop point (%d against "
                            "%d around it)" % (name, at_seam, typical))
            # a loop that merely starts and ends in silence would pass: the tune must sound
            # right up to its end
            tail = s[n - 2205:n]
            self.assertGreater(max(abs(v) for v in tail), 300, "%s fades out at its end" % name)

    def test_fonts_are_font_files(self):
        for name in FONTS:
            with open(tree(name), "rb") as f:
                magic = f.read(4)
            self.assertIn(magic, (b"\x00\x01\x00\x00", b"OTTO", b"true"), name)

    def test_store_key_pieces_join_into_the_fixed_key(self):
        joined = b"".join(open(tree(p), "rb").read() for p in DATA[:2])
        z = zipfile.ZipFile(io.BytesIO(joined))
        infos = z.infolist()
        first, second = z.read(infos[0]), z.read(infos[1])
        key = second[:3] + first[:100]
        self.assertEqual(len(key), 103)
        self.assertTrue(all(0 < b < 128 for b in key), "key bytes must be 7-bit")
        self.assertEqual(hashlib.sha256(key).hexdigest(), STORE_KEY_SHA256)

    def test_resource_archive_opens_with_its_password_once_the_marker_is_out(self):
        with open(tree("internal/data/nuvik.app"), "rb") as f:
            disguised = f.read()
        with open(tree("internal/data/log_xs.bdc"), "rb") as f:
            second = f.read()
        marker = ARGS.marker.encode()
        self.assertFalse(disguised.startswith(b"PK\x03\x04"), "the archive is not disguised")
        p = disguised.find(marker)
        self.assertTrue(0 <= p < 20000, p)
        restored = disguised[:p] + disguised[p + 6:]
        z = zipfile.ZipFile(io.BytesIO(restored))
        names = z.namelist()
        self.assertTrue(names and all(n.startswith("Resources/") for n in names), names)
        files = [i for i in z.infolist() if not i.filename.endswith("/")]
        self.assertTrue(files)
        self.assertTrue(all(i.flag_bits & 1 for i in files), "entries must be password-protected")
        with self.assertRaises(RuntimeError):
            z.read(files[0], pwd=second)  # the file's text alone is not the password
        password = ARGS.password.encode() + second
        for i in files:
            self.assertEqual(len(z.read(i, pwd=password)), i.file_size)

    def test_manifest_lists_every_file_with_its_size_within_budget(self):
        listed = {}
        with open(tree("manifest.tsv")) as f:
            for line in f:
                if not line.startswith("#"):
                    path, size = line.rstrip("\n").split("\t")
                    listed[path] = int(size)
        actual = {}
        for top in ("gfx", "sfx", "fonts", "splash", "internal", "locale"):
            for dirpath, _, files in os.walk(tree(top)):
                for f in files:
                    rel = os.path.relpath(os.path.join(dirpath, f), ARGS.assets)
                    actual[rel] = os.path.getsize(os.path.join(dirpath, f))
        self.assertEqual(listed, actual)
        self.assertLess(sum(actual.values()), SIZE_BUDGET)
        for name in FONTS + DATA:
            self.assertIn(name, listed)


PICTURE_DIRS = ["", "gfx/", "internal/", "splash/sd_gfx/", "splash/hd_gfx/"]


def picture_found(name):
    return any(os.path.exists(tree(d + name)) for d in PICTURE_DIRS)


class Pictures(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(os.path.join(ARGS.source, "pictures", "make_pictures.py")):
            self.skipTest("no pictures script in this tree")

    def test_every_listed_picture_was_built(self):
        with open(os.path.join(ARGS.source, "pictures", "names.txt")) as f:
            names = [l.strip() for l in f if l.strip() and not l.startswith("#")]
        self.assertGreater(len(names), 50)
        self.assertEqual([n for n in names if not os.path.exists(tree(n))], [])

    def test_numbered_pictures_of_the_catalogue(self):
        patterns = [("ButtonAustralia%d.png", 2), ("ButtonAmerika%d.png", 3),
                    ("ButtonAsia%d.png", 5), ("ButtonAfrika%d.png", 5), ("ButtonEropa%d.png", 5),
                    ("TitleBenua%d.png", 5)]
        missing = [p % i for p, k in patterns for i in range(1, k + 1)
                   if not os.path.exists(tree("gfx/" + p % i))]
        for continent in ("Australia", "Amerika", "Asia", "Afrika", "Eropa"):
            if not os.path.exists(tree("gfx/ButtonBenua%s1.png" % continent)):
                missing.append("ButtonBenua%s1.png" % continent)
        for splash in ("GarisNuvik", "LogoNuvik", "TextNuvik", "TextWorks", "TextSlogan",
                       "TextWeb", "LoadingBarPanel", "LoadingBar"):
            for d in ("splash/sd_gfx/", "splash/hd_gfx/"):
                if not os.path.exists(tree(d + splash + ".png")):
                    missing.append(d + splash + ".png")
        self.assertEqual(missing, [])


# Every picture that carries words, with the words its English form must show (each caption
# line). Pictures whose words read the same in English (Asia, Australia, Review, the splash)
# have no English form and are not here.
ENGLISH_PICTURES = {
    "gfx/TitleKipraBendera.png": ["Kipra", "Flags"],
    "gfx/TitlePilihBenua.png": ["Choose a Continent"],
    "gfx/TitlePilihPermainan.png": ["Choose a Game"],
    "gfx/TitleKhususOrtu.png": ["For Parents Only"],
    "gfx/TitleSettings.png": ["Settings"],
    "gfx/TitleBenua2.png": ["Americas"],
    "gfx/TitleBenua4.png": ["Africa"],
    "gfx/TitleBenua5.png": ["Europe"],
    "gfx/ButtonBelajar1.png": ["Learn"],
    "gfx/ButtonBermain1.png": ["Play"],
    "gfx/ButtonOpen1.png": ["Open"],
    "gfx/ButtonNantiSaja1.png": ["Later"],
    "gfx/ButtonTebakCepat1.png": ["Quick Quiz"],
    "gfx/ButtonTebakGambar1.png": ["Memory Game", "?", "?"],
    "gfx/ButtonBenuaAmerika1.png": ["Americas"],
    "gfx/ButtonBenuaAfrika1.png": ["Africa"],
    "gfx/ButtonBenuaEropa1.png": ["Europe"],
    "gfx/ButtonAustralia2.png": ["Oceania"],
    "gfx/ButtonAmerika1.png": ["North", "America"],
    "gfx/ButtonAmerika2.png": ["Central", "America"],
    "gfx/ButtonAmerika3.png": ["South", "America"],
    "gfx/ButtonAsia1.png": ["Southern", "Asia"],
    "gfx/ButtonAsia2.png": ["Southeast", "Asia"],
    "gfx/ButtonAsia3.png": ["Central", "Asia"],
    "gfx/ButtonAsia4.png": ["Eastern", "Asia"],
    "gfx/ButtonAsia5.png": ["Western", "Asia"],
    "gfx/ButtonAfrika1.png": ["Western", "Africa"],
    "gfx/ButtonAfrika2.png": ["Central", "Africa"],
    "gfx/ButtonAfrika3.png": ["Southern", "Africa"],
    "gfx/ButtonAfrika4.png": ["Eastern", "Africa"],
    "gfx/ButtonAfrika5.png": ["Northern", "Africa"],
    "gfx/ButtonEropa1.png": ["Western", "Europe"],
    "gfx/ButtonEropa2.png": ["Central", "Europe"],
    "gfx/ButtonEropa3.png": ["Southern", "Europe"],
    "gfx/ButtonEropa4.png": ["Eastern", "Europe"],
    "gfx/ButtonEropa5.png": ["Northern", "Europe"],
    "gfx/TextKirimReview.png": ["Like Kipra Flags?", "Send us a review!"],
    "gfx/PanelSettings.png": ["Hello,", "Mum & Dad!"],
    "internal/PanelGameAd.png": ["Ad"],
    # the words the Indonesian pictures say in Indonesian now (the side panel's tab, the "AD"
    # marker, the splash's two lines)
    "internal/AdColor.png": ["AD"],
    "internal/MoreButton/PanelMoreGamesA.png": ["Game"],
    "internal/MoreButton/PanelMoreGamesB.png": ["Game"],
    "splash/sd_gfx/TextWeb.png": ["games for little explorers"],
    "splash/hd_gfx/TextWeb.png": ["games for little explorers"],
    "splash/sd_gfx/TextSlogan.png": ["Play · Learn · Grow"],
    "splash/hd_gfx/TextSlogan.png": ["Play · Learn · Grow"],
}
# Pictures with words whose English form lies beside them under a name of its own.
ENGLISH_BESIDE = {"internal/ExitDialog/ButtonExit.png": ("internal/ExitDialog/EN_ButtonExit.png", "Exit"),
                  "internal/ExitDialog/ButtonInstall.png": ("internal/ExitDialog/EN_ButtonInstall.png",
                                                             "Install")}
# Indonesian words that must not be left on an English picture.
INDONESIAN_WORDS = ["Gim", "IKLAN", "penjelajah", "Tumbuh", "Belajar", "Bermain", "Pilih", "Benua", "Permainan", "Khusus", "Orang", "Tua",
                    "Pengaturan", "Buka", "Nanti", "Saja", "Tebak", "Cepat", "Gambar", "Suka",
                    "Bendera", "Kirim", "Halo", "Ayah", "Bunda", "Iklan", "Keluar", "Pasang",
                    "Amerika", "Afrika", "Eropa", "Utara", "Selatan", "Barat", "Timur", "Tengah",
                    "Tenggara", "Oseania"]
ENGLISH_LIST = "internal/data/pictures_en.txt"


def english_path(path):
    top, rest = path.split("/", 1)
    return top + "/en/" + rest


def png_pixels(path):
    return bytes(cairo.ImageSurface.create_from_png(path).get_data())


def read_captions():
    rows = []
    with open(ARGS.captions, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            pic, lang, text, size, width, plate, small_ok = line.rstrip("\n").split("\t")
            rows.append((pic, lang, text, int(size), float(width),
                         None if plate == "-" else float(plate), small_ok == "1"))
    return rows


class EnglishPictures(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(os.path.join(ARGS.source, "pictures", "make_pictures.py")):
            self.skipTest("no pictures script in this tree")

    def test_every_picture_with_words_has_its_english_form(self):
        with open(tree(ENGLISH_LIST)) as f:
            listed = sorted(l.strip() for l in f if l.strip() and not l.startswith("#"))
        self.assertEqual(listed, sorted(ENGLISH_PICTURES), "the game's list of English pictures")
        faults = []
        for path in ENGLISH_PICTURES:
            own, english = tree(path), tree(english_path(path))
            if not os.path.exists(english):
                faults.append("%s: no English form" % path)
                continue
            if png_header(own)[:2] != png_header(english)[:2]:
                faults.append("%s: English form %s, Indonesian %s" % (path, png_header(english)[:2],
                                                                       png_header(own)[:2]))
            elif png_pixels(own) == png_pixels(english):
                faults.append("%s: English form shows the Indonesian picture" % path)
        for path, (beside, _word) in ENGLISH_BESIDE.items():
            if not os.path.exists(tree(beside)) or png_pixels(tree(beside)) == png_pixels(tree(path)):
                faults.append("%s: no English form %s" % (path, beside))
        self.assertEqual(faults, [])

    def test_pictures_without_words_are_not_duplicated(self):
        english = set()
        for top in ("gfx", "internal", "splash"):
            root = tree(top + "/en")
            for d, _dirs, files in os.walk(root):
                for f in files:
                    rel = os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")
                    english.add(top + "/" + rel)
        self.assertEqual(sorted(english), sorted(ENGLISH_PICTURES))
        for same in ("gfx/ButtonBack1.png", "gfx/Ekspresi1.png", "gfx/KartuTertutup.png",
                     "gfx/ButtonBenuaAsia1.png", "gfx/TitleBenua1.png", "gfx/ButtonReview1.png"):
            self.assertNotIn(same, english)

    def test_every_english_caption_shows_its_words_and_fits_its_plate(self):
        rows = read_captions()
        shown = {}
        faults = []
        for pic, lang, text, size, width, plate, small_ok in rows:
            if lang != "en":
                continue
            shown.setdefault(pic, []).append(text)
            if any(ch.isalpha() for ch in text):
                if plate is None:
                    faults.append("%s: %r has no plate" % (pic, text))
                elif width > plate:
                    faults.append("%s: %r is %.0f wide on a %.0f plate" % (pic, text, width, plate))
                if size < 34 and not small_ok:
                    faults.append("%s: %r at %d px" % (pic, text, size))
            left = [w for w in INDONESIAN_WORDS if re.search(r"\b%s\b" % w, text)]
            if left:
                faults.append("%s: %r keeps %s" % (pic, text, left))
        want = {english_path(p): words for p, words in ENGLISH_PICTURES.items()}
        self.assertEqual(shown, want)
        self.assertEqual(faults, [])
        # the pictures whose English form has a name of its own are drawn with their English word
        beside = {(pic, text) for pic, lang, text, *_ in rows if lang == "id"}
        for _path, (name, word) in ENGLISH_BESIDE.items():
            self.assertIn((name, word), beside)


class GameSourceNames(unittest.TestCase):
    """Every asset name written in the game's code must be in the tree."""

    LITERAL = re.compile(r'"((?:sfx|splash|fonts|gfx|internal)/[^"\s]*|[A-Za-z0-9_]+\.png)"')

    def test_literals_in_game_code_exist(self):
        if not os.path.isdir(ARGS.game):
            self.skipTest("no game sources")
        missing = []
        for dirpath, _, files in os.walk(ARGS.game):
            for f in files:
                if not f.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(dirpath, f), encoding="utf-8", errors="replace") as src:
                    text = src.read()
                for m in self.LITERAL.finditer(text):
                    lit = m.group(1)
                    # a piece joined to others at run time ("sfx/benua_" + word) is not a
                    # name on its own; the tables above check what such joins form
                    before = text[:m.start()].rstrip()[-1:]
                    after = text[m.end():].lstrip(") \t\r\n")[:1]
                    if before == "+" or after == "+":
                        continue
                    if not self.found(lit):
                        missing.append("%s: %s" % (os.path.relpath(os.path.join(dirpath, f),
                                                                   ARGS.game), lit))
        self.assertEqual(missing, [])

    @staticmethod
    def found(lit):
        if lit.endswith("/") or "%s" in lit or os.path.isdir(tree(lit)):
            return True  # a folder or a prefix joined with something else at run time
        lit = lit.replace("%d", "1")
        if "%" in lit:
            return True
        if lit.endswith(".png"):
            return picture_found(lit)
        if lit.startswith("fonts/") or lit.startswith("splash/fonts/") or "." in os.path.basename(lit):
            return os.path.exists(tree(lit)) or lit.startswith("internal/")
        if lit.startswith("sfx/") or lit.startswith("splash/sfx/"):
            return bool(sound_files(lit)) or os.path.exists(tree(lit + ".ogg"))
        return True

class Reproducible(unittest.TestCase):
    """The data files come out byte for byte the same from two builds: the packages are
    compared across builds, and a changed archive would also make every installation prepare
    its resources again."""

    def test_two_builds_of_the_data_files_are_identical(self):
        sys.path.insert(0, os.path.join(ARGS.source, "tools"))
        import datafiles  # noqa: E402
        made = []
        saved = os.environ.get("TZ")
        with tempfile.TemporaryDirectory() as tmp:
            # the second build in another time zone, as on another builder
            for run, tz in (("a", saved), ("b", "Pacific/Auckland")):
                out, work = os.path.join(tmp, run, "out"), os.path.join(tmp, run, "work")
                os.makedirs(work)
                try:
                    if tz:
                        os.environ["TZ"] = tz
                    files = datafiles.build(out, work, ARGS.password_file, ARGS.marker_file)
                finally:
                    if saved is None:
                        os.environ.pop("TZ", None)
                    else:
                        os.environ["TZ"] = saved
                made.append({})
                for k, v in files.items():
                    with open(v, "rb") as f:
                        made[-1][k] = f.read()
        self.assertEqual(sorted(made[0]), sorted(made[1]))
        for name in made[0]:
            self.assertEqual(made[0][name], made[1][name], name + " differs between two builds")
        with open(tree("internal/data/nuvik.app"), "rb") as f:
            self.assertEqual(len(f.read()), len(made[0]["internal/data/nuvik.app"]),
                             "the archive keeps the size of the built tree's")

    def test_the_archive_lists_its_entries_in_name_order(self):
        """Not in the order one file system happens to list a folder: another builder's would
        give another archive."""
        with open(tree("internal/data/nuvik.app"), "rb") as f:
            disguised = f.read()
        p = disguised.find(ARGS.marker.encode())
        names = zipfile.ZipFile(io.BytesIO(disguised[:p] + disguised[p + 6:])).namelist()
        self.assertEqual(names, sorted(names))

    def test_two_drawings_of_the_scalable_icon_are_identical(self):
        """The SVG icon, drawn twice by processes whose memory lies elsewhere (another
        environment, another time zone), is the same file."""
        script = os.path.join(ARGS.source, "pictures", "make_pictures.py")
        made = []
        with tempfile.TemporaryDirectory() as tmp:
            for run, extra in (("a", {}), ("b", {"TZ": "Pacific/Auckland", "KB_PADDING": "x" * 3000})):
                out = os.path.join(tmp, run)
                subprocess.run([sys.executable, script, "--icons", out, "--out", out, "--node-modules", out],
                               check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, **extra))
                with open(os.path.join(out, "hicolor", "scalable", "apps", "kipra-bendera.svg"), "rb") as f:
                    made.append(f.read())
        self.assertEqual(made[0], made[1], "the SVG icon differs between two drawings")


def r128(path):
    """(integrated LUFS, true peak dBTP) with ffmpeg's meter; short sounds padded to one block."""
    r = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af",
                        "apad=whole_dur=0.5,ebur128=peak=true:framelog=verbose", "-f", "null", "-"],
                       capture_output=True, text=True)
    i = re.findall(r"^\s*I:\s*(-?[\d.]+)\s*LUFS", r.stderr, re.M)
    tp = re.findall(r"True peak:\s*\n\s*Peak:\s*(-?[\d.]+)\s*dBFS", r.stderr, re.M)
    assert r.returncode == 0 and i and tp, (path, r.stderr[-300:])
    return float(i[-1]), float(tp[-1])


class Loudness(unittest.TestCase):
    """Every shipped sound measured afresh: one loudness per kind, a name always louder than
    the music under it."""

    @classmethod
    def setUpClass(cls):
        paths = sorted(os.path.relpath(os.path.join(d, f), ARGS.assets)
                       for top in ("sfx", "splash/sfx") for d, _, fs in os.walk(tree(top))
                       for f in fs if f.endswith(".ogg"))
        with concurrent.futures.ThreadPoolExecutor(max(2, os.cpu_count() or 2)) as pool:
            cls.measured = dict(zip(paths, pool.map(lambda p: r128(tree(p)), paths)))

    def kind(self, rel):
        if rel.startswith("sfx/voices_"):
            return "voice"
        if rel[:-4] in MUSIC or rel == "sfx/gameplay1.ogg":
            return "music"
        return "effect"

    def test_each_kind_at_its_loudness_under_the_peak_ceiling(self):
        targets = {"voice": VOICE_LUFS, "effect": EFFECT_LUFS, "music": MUSIC_LUFS}
        off = ["%s %.1f LUFS %.1f dBTP" % (rel, i, tp) for rel, (i, tp) in self.measured.items()
               if abs(i - targets[self.kind(rel)]) > LOUDNESS_TOLERANCE or tp > PEAK_CEILING]
        self.assertEqual(off, [])
        kinds = [self.kind(rel) for rel in self.measured]
        # both languages' voices, every effect and both tunes were measured
        self.assertGreaterEqual(kinds.count("voice"), 2 * (len(VOICES) + 188 + 20))
        self.assertEqual(kinds.count("music"), 3)
        self.assertEqual(kinds.count("effect"), len(EFFECTS) + 1)

    def test_the_quietest_name_is_well_above_the_loudest_tune(self):
        voices = [i for rel, (i, _) in self.measured.items() if self.kind(rel) == "voice"]
        music = [i for rel, (i, _) in self.measured.items() if self.kind(rel) == "music"]
        self.assertGreaterEqual(min(voices) - max(music), 8.0)


class SpokenAsWritten(unittest.TestCase):
    """Every name and prompt of a language in another script than Latin (one with a face of its
    own, faces.tsv) is given to espeak-ng in letters its voice reads: none falls back to English
    ("(en)" in its phonemes), which its Mandarin does for almost every name and its Japanese for
    every kanji when given the text as shown. (In Latin-script languages espeak-ng switches a
    few words it knows as English on purpose: "Australia" in Malay.)"""

    def test_no_voice_gives_up_on_its_text(self):
        sys.path.insert(0, os.path.join(ARGS.source, "tools"))
        import catalogue
        import fonts
        import languages
        import readings
        import words
        shown = shown_names()
        faults = []
        other_scripts = fonts.faces()
        self.assertGreaterEqual(len(other_scripts), 5)
        for lang in languages.all():
            if lang.engine != "espeak-ng" or lang.code not in other_scripts:
                continue
            cat = words.catalogue_of(lang.code)
            texts = sorted(set(shown[lang.code].values()) |
                           {cat.get(p.spoken["id"], words.VOICE) for p in catalogue.prompts()})
            said = readings.for_engine(lang.code, lang.voice, texts)

            def phonemes(text):
                return subprocess.run(["espeak-ng", "-v", lang.voice, "-q", "-x", text],
                                      capture_output=True, text=True, check=True).stdout
            with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
                out = list(pool.map(phonemes, said))
            bad = [t for t, x in zip(texts, out) if "(en)" in x]
            if bad:
                faults.append("%s: %d of %d texts spelt in English, e.g. %s" % (lang.code, len(bad), len(texts), bad[:3]))
        self.assertEqual(faults, [])


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--node-modules", required=True)
    ap.add_argument("--password-file", required=True)
    ap.add_argument("--marker-file", required=True)
    ap.add_argument("--captions", default="", help="the caption report of the picture build")
    ARGS, rest = ap.parse_known_args()
    with open(ARGS.password_file) as f:
        ARGS.password = f.read()
    with open(ARGS.marker_file) as f:
        ARGS.marker = f.read()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
