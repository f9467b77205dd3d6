"""Texts as the speech engine can read them, for the languages whose script espeak-ng reads
only in part (and Russian, whose texts keep the character's name in Latin letters).

- Chinese: espeak-ng's Mandarin reads characters to numbered pinyin but then says the tone
  digits as English words ("da four li four ya four"); its pinyin voice (cmn-latn-pinyin)
  reads numbered pinyin right. Each character becomes its most common Mandarin reading
  (Unicode's Unihan kMandarin, Debian's unicode-data) with its tone as a digit.
- Japanese: espeak-ng's Japanese reads kana only and says "Chinese letter" (in English) for a
  kanji. kakasi (Debian's kakasi) writes the kanji in hiragana first.
  It also stops at the middle dot between words ("トリニダード・トバゴ") and at a small ェ after
  ウ or ツ ("スウェーデン"): those become a space and a full-size エ, which it reads right.
Both only change what the engine is given; the shown text is the catalogue's and CLDR's.
"""

import bz2
import os
import re
import shutil
import subprocess
import unicodedata

UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"
# the pinyin voice that reads "zhong1 guo2"
PINYIN_VOICE = "cmn-latn-pinyin"
_TONES = {"\u0304": "1", "\u0301": "2", "\u030c": "3", "\u0300": "4"}
_PUNCT = {"，": ", ", "、": ", ", "。": ". ", "！": "! ", "？": "? ", "：": ": ", "；": "; ",
          "（": " (", "）": ") ", "·": " ", "・": " ", "—": " "}

_mandarin = {}


def _numbered(syllable):
    """"dà" -> "da4", "lǜ" -> "lü4", "de" -> "de5"."""
    tone = "5"
    out = []
    for ch in unicodedata.normalize("NFD", syllable):
        if ch in _TONES:
            tone = _TONES[ch]
        else:
            out.append(ch)
    return unicodedata.normalize("NFC", "".join(out)) + tone


def mandarin():
    """{character: numbered pinyin} from Unihan's kMandarin (its first, most common reading)."""
    if not _mandarin:
        if not os.path.exists(UNIHAN):
            raise SystemExit("asset build: %s is missing: install the Debian package unicode-data "
                             "(scripts/setup.sh does)." % UNIHAN)
        with bz2.open(UNIHAN, "rt", encoding="utf-8") as f:
            for line in f:
                if "\tkMandarin\t" not in line:
                    continue
                code, _field, value = line.rstrip("\n").split("\t", 2)
                _mandarin[chr(int(code[2:], 16))] = _numbered(value.split()[0])
    return _mandarin


def pinyin(text):
    """"中国！" -> "zhong1 guo2! "."""
    table = mandarin()
    out = []
    for ch in text:
        if ch in table:
            out.append(" " + table[ch] + " ")
        else:
            out.append(_PUNCT.get(ch, ch))
    return re.sub(r" +", " ", "".join(out)).strip()


_KANJI = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\u3005]+")


def kana(texts):
    """Every text with its kanji written in hiragana. Only the runs of kanji go through kakasi
    (in one run of it), each run a word: kakasi also rewrites the kana around them, and
    espeak-ng reads those right as they are."""
    if shutil.which("kakasi") is None:
        raise SystemExit("asset build: kakasi is missing: install the Debian package kakasi "
                         "(scripts/setup.sh does).")
    runs = sorted({m for t in texts for m in _KANJI.findall(t)})
    if not runs:
        return list(texts)
    r = subprocess.run(["kakasi", "-JH", "-i", "utf8", "-o", "utf8"],
                       input=("\n".join(runs) + "\n").encode("utf-8"), capture_output=True, check=True)
    read = r.stdout.decode("utf-8").split("\n")[:len(runs)]
    if len(read) != len(runs):
        raise SystemExit("asset build: kakasi gave %d readings for %d words" % (len(read), len(runs)))
    table = dict(zip(runs, read))
    return [_KANJI.sub(lambda m: table[m.group(0)], t) for t in texts]


_JAPANESE_RESPELLINGS = [("・", " "), ("ウェ", "ウエ"), ("ツェ", "ツエ")]
# The character's name keeps its Latin letters on screen; the Russian voice would switch to
# English rules for them.
_RUSSIAN_RESPELLINGS = [("Kipra", "Кипра")]


def for_engine(lang, voice, texts):
    """The texts of one language as its voice is given them."""
    if voice == PINYIN_VOICE:
        return [pinyin(t) for t in texts]
    if lang == "ja":
        out = []
        for t in kana(texts):
            for a, b in _JAPANESE_RESPELLINGS:
                t = t.replace(a, b)
            out.append(t)
        return out
    if lang == "ru":
        out = []
        for t in texts:
            for a, b in _RUSSIAN_RESPELLINGS:
                t = t.replace(a, b)
            out.append(t)
        return out
    return list(texts)
