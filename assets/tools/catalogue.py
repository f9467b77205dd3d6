"""Reads the country, region and prompt tables kept under assets/catalogue/."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE_DIR = os.path.join(os.path.dirname(HERE), "catalogue")

CONTINENTS = {1: "Australia", 2: "Amerika", 3: "Asia", 4: "Afrika", 5: "Eropa"}


def _rows(name):
    with open(os.path.join(CATALOGUE_DIR, name), encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            yield lineno, line.split("\t")


class Country:
    def __init__(self, benua, bagian, n, iso, display, spoken_id, spoken_en, display_en):
        self.benua, self.bagian, self.n = benua, bagian, n
        self.iso, self.display, self.display_en = iso, display, display_en
        self.spoken = {"id": spoken_id, "en": spoken_en}

    @property
    def flag(self):
        return "gfx/Bendera/%d/%d/%d.png" % (self.benua, self.bagian, self.n)

    @property
    def sound(self):
        return "sfx/bendera/%d/%d/%d" % (self.benua, self.bagian, self.n)


class Region:
    def __init__(self, benua, bagian, display, spoken_id, spoken_en):
        self.benua, self.bagian, self.display = benua, bagian, display
        self.spoken = {"id": spoken_id, "en": spoken_en}

    @property
    def sound(self):
        return "sfx/bendera/%d/%d/nama-bagian" % (self.benua, self.bagian)


class Prompt:
    def __init__(self, name, max_s, spoken_id, spoken_en):
        self.name = name
        self.max_s = None if max_s == "-" else float(max_s)
        self.spoken = {"id": spoken_id, "en": spoken_en}


def _table(name, width, make):
    out = []
    for lineno, cols in _rows(name):
        if len(cols) != width:
            raise ValueError("%s:%d: expected %d columns, found %d" % (name, lineno, width, len(cols)))
        out.append(make(cols))
    return out


def countries():
    return _table("countries.tsv", 8, lambda c: Country(int(c[0]), int(c[1]), int(c[2]), *c[3:]))


def regions():
    return _table("regions.tsv", 5, lambda c: Region(int(c[0]), int(c[1]), *c[2:]))


def prompts():
    return _table("prompts.tsv", 4, lambda c: Prompt(*c))


def voice_file(sound_name, lang):
    """Where the audio manager looks for a voice of the given language: the leading "sfx"
    of the sound name is replaced by the language folder."""
    assert sound_name.startswith("sfx/")
    return "sfx/voices_%s/%s.ogg" % (lang, sound_name[4:])
