"""Reads the country, region and prompt tables kept under assets/catalogue/."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE_DIR = os.path.join(os.path.dirname(HERE), "catalogue")

# The continents by number: the word in their sound and picture names, and the key of their name
# in every language (a CLDR territory or region code; continent 1 is named as Australia is).
CONTINENTS = {1: "Australia", 2: "Amerika", 3: "Asia", 4: "Afrika", 5: "Eropa"}
CONTINENT_CODES = {1: "AU", 2: "019", 3: "142", 4: "002", 5: "150"}


def rows(name):
    with open(os.path.join(CATALOGUE_DIR, name), encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            yield lineno, line.split("\t")


class Country:
    def __init__(self, benua, bagian, n, iso):
        self.benua, self.bagian, self.n, self.iso = benua, bagian, n, iso

    @property
    def key(self):
        return (self.benua, self.bagian, self.n)

    @property
    def flag(self):
        return "gfx/Bendera/%d/%d/%d.png" % (self.benua, self.bagian, self.n)

    @property
    def sound(self):
        return "sfx/bendera/%d/%d/%d" % (self.benua, self.bagian, self.n)


class Region:
    def __init__(self, benua, bagian, code):
        self.benua, self.bagian, self.code = benua, bagian, code

    @property
    def key(self):
        return (self.benua, self.bagian, 0)

    @property
    def sound(self):
        return "sfx/bendera/%d/%d/nama-bagian" % (self.benua, self.bagian)


class Prompt:
    def __init__(self, name, max_s, spoken_id, spoken_en=None):
        self.name = name
        self.max_s = None if max_s == "-" else float(max_s)
        # the text as written; its other languages are in the word catalogues (context "voice")
        self.spoken = {"id": spoken_id}
        if spoken_en is not None:
            self.spoken["en"] = spoken_en


def _table(name, width, make):
    out = []
    for lineno, cols in rows(name):
        if len(cols) != width:
            raise ValueError("%s:%d: expected %d columns, found %d" % (name, lineno, width, len(cols)))
        out.append(make(cols))
    return out


def countries():
    return _table("countries.tsv", 4, lambda c: Country(int(c[0]), int(c[1]), int(c[2]), c[3]))


def regions():
    return _table("regions.tsv", 3, lambda c: Region(int(c[0]), int(c[1]), c[2]))


def prompts():
    return _table("prompts.tsv", 3, lambda c: Prompt(*c))


def voice_file(sound_name, lang):
    """Where the audio manager looks for a voice of the given language: the leading "sfx"
    of the sound name is replaced by the language folder."""
    assert sound_name.startswith("sfx/")
    return "sfx/voices_%s/%s.ogg" % (lang, sound_name[4:])
