"""The game's languages, in their numbering, from assets/catalogue/languages.tsv."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402


class Language:
    def __init__(self, number, code, cldr, voice):
        self.number, self.code, self.cldr = int(number), code, cldr
        self.engine, self.voice = voice.split(":", 1)


def all():
    out = []
    for lineno, cols in catalogue.rows("languages.tsv"):
        if len(cols) != 4:
            raise SystemExit("languages.tsv:%d: expected number, code, cldr, voice" % lineno)
        out.append(Language(*cols))
    if [l.number for l in out] != list(range(len(out))):
        raise SystemExit("languages.tsv: the numbers must run 0, 1, 2, ... in order")
    return out


def codes():
    return [l.code for l in all()]


def cldr_locale(code):
    return {l.code: l.cldr for l in all()}[code]
