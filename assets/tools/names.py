"""Country, region and continent names in every language of the game, from CLDR.

CLDR's territory names (Debian's unicode-cldr-core) are read by code: a country by its ISO code,
a region or continent by its UN M49 number ("009" Oceania, "013" Central America). The game's
own tables only say which code each flag and sound stands for; the words come from here. Where
the CLDR form is wrong for a child, assets/catalogue/name_exceptions.tsv says what to show
instead and why.

    names.py --cldr DIR --out-tsv FILE [--out-inc FILE]

writes every shown name (language, benua, bagian, n, name; n 0 a region, bagian 0 a continent)
and, with --out-inc, the same as C++ tables for the game.
"""

import argparse
import html
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import catalogue  # noqa: E402
import languages  # noqa: E402

DEFAULT_CLDR = "/usr/share/unicode/cldr/common/main"

_TERRITORY = re.compile(r'<territory type="([0-9A-Z]{2,3})"( alt="[a-z-]+")?( draft="[a-z]+")?>([^<]*)</territory>')


def territories(cldr_dir, lang):
    """{code: name} of one CLDR locale: the plain form under the code, CLDR's alternative forms
    under "code=short" and "code=variant"."""
    path = os.path.join(cldr_dir, lang + ".xml")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise SystemExit("names: cannot read %s (%s); install the Debian package unicode-cldr-core"
                         % (path, e.strerror))
    out = {}
    for code, alt, _draft, name in _TERRITORY.findall(text):
        out[code + (alt and "=" + alt.split('"')[1])] = html.unescape(name)
    return out


def exceptions():
    """{(lang, code): (name, reason)} from name_exceptions.tsv."""
    out = {}
    for lineno, cols in catalogue.rows("name_exceptions.tsv"):
        if len(cols) != 4 or not cols[3].strip():
            raise SystemExit("name_exceptions.tsv:%d: expected lang, code, name and a reason" % lineno)
        lang, code, name, _ = cols
        if (lang, code) in out:
            raise SystemExit("name_exceptions.tsv:%d: %s %s twice" % (lineno, lang, code))
        out[(lang, code)] = (name, cols[3])
    return out


def keys():
    """Every named thing of the game as ((benua, bagian, n), code): continents (bagian 0),
    regions (n 0) and countries, in catalogue order."""
    out = [((b, 0, 0), code) for b, code in sorted(catalogue.CONTINENT_CODES.items())]
    out += [((r.benua, r.bagian, 0), r.code) for r in catalogue.regions()]
    out += [((c.benua, c.bagian, c.n), c.iso.upper()) for c in catalogue.countries()]
    return out


_cache = {}


def shown_names(cldr_dir=DEFAULT_CLDR):
    """{lang: {(benua, bagian, n): name}} for every language of the game."""
    if cldr_dir in _cache:
        return _cache[cldr_dir]
    exc = exceptions()
    out = {}
    for lang in languages.codes():
        cldr = territories(cldr_dir, languages.cldr_locale(lang))
        names = {}
        for key, code in keys():
            if (lang, code) in exc:
                name = exc[(lang, code)][0]
                if name.startswith("="):
                    if code + name not in cldr:
                        raise SystemExit("name_exceptions.tsv: CLDR %s has no %s form of %s"
                                         % (languages.cldr_locale(lang), name[1:], code))
                    name = cldr[code + name]
                names[key] = name
            elif code in cldr:
                names[key] = cldr[code]
            else:
                raise SystemExit("names: CLDR %s has no name for %s and name_exceptions.tsv gives none"
                                 % (languages.cldr_locale(lang), code))
        out[lang] = names
    used = {c for _, c in keys()}
    unused = [k for k in exc if k[0] not in out or k[1] not in used]
    if unused:
        raise SystemExit("name_exceptions.tsv: %s names nothing the game shows" % (unused[0],))
    _cache[cldr_dir] = out
    return out


def say_as(shown=None):
    """{(lang, shown name): text given to the speech engine} from say_as.tsv. Every row must
    name a name the game shows in that language, or it would quietly stop applying."""
    shown = shown or shown_names()
    out = {}
    for lineno, cols in catalogue.rows("say_as.tsv"):
        if len(cols) != 4 or not cols[3].strip():
            raise SystemExit("say_as.tsv:%d: expected lang, shown name, what to say and why" % lineno)
        lang, name, say, _ = cols
        if lang not in shown or name not in shown[lang].values():
            raise SystemExit("say_as.tsv:%d: %s does not show %r" % (lineno, lang, name))
        out[(lang, name)] = say
    return out


def _cpp_string(text):
    # UTF-8 bytes as they are; only the quote and the backslash need escaping.
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def questions():
    """The quiz question of each language: its spoken prompt, then the name, then "?"."""
    quest = [p for p in catalogue.prompts() if p.name == "sfx/quest"][0]
    return [quest.spoken[lang] + " %s?" for lang in languages.codes()]


def write_inc(names, path):
    codes = languages.codes()
    lines = ["// Generated by assets/tools/names.py from CLDR and assets/catalogue: edit those, not this file.",
             "constexpr int kJumlahBahasa = %d;" % len(codes),
             "constexpr Nama kNama[] = {"]
    for li, lang in enumerate(codes):
        for (b, g, n), name in sorted(names[lang].items()):
            lines.append("    {%d, %d, %d, %d, %s}," % (li, b, g, n, _cpp_string(name)))
    lines.append("};")
    lines.append("constexpr const char* kPertanyaan[kJumlahBahasa] = {")
    lines += ["    %s," % _cpp_string(q) for q in questions()]
    lines.append("};")
    text = "\n".join(lines) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:  # written only when it changes, so nothing recompiles for nothing
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def write_tsv(names, path):
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write("# lang\tbenua\tbagian\tn\tname\n")
        for lang in languages.codes():
            for (b, g, n), name in sorted(names[lang].items()):
                f.write("%s\t%d\t%d\t%d\t%s\n" % (lang, b, g, n, name))
    os.replace(path + ".part", path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cldr", default=DEFAULT_CLDR)
    ap.add_argument("--out-tsv")
    ap.add_argument("--out-inc")
    a = ap.parse_args()
    names = shown_names(a.cldr)
    if a.out_tsv:
        write_tsv(names, a.out_tsv)
    if a.out_inc:
        write_inc(names, a.out_inc)


if __name__ == "__main__":
    main()
