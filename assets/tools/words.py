"""The game's words in every language: the gettext catalogues under po/.

Every text a child or a parent reads is written once where it is used (the game's sources with
Words::tr, the pictures' captions, the spoken prompts, the web page's sentences, the menu entry
and the software-centre description) and translated in po/<code>.po, one file per language.
Texts are written as they first read (mostly Indonesian); a language's catalogue leaves a text
untranslated where it reads the same (Indonesian keeps its own words).

    words.py template            writes po/kipra.pot from the sources (run after adding a text)
    words.py compile --out DIR   compiles every po/<code>.po to DIR/locale/<code>.mo (msgfmt)
    words.py check               every catalogue holds exactly the template's texts
    words.py page --out FILE     the web page's sentences in every language (words.js)
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PO_DIR = os.path.join(ROOT, "po")
TEMPLATE = os.path.join(PO_DIR, "kipra.pot")
PAGE = os.path.join(ROOT, "engine", "backends", "web", "page", "index.html")
sys.path.insert(0, HERE)
import catalogue  # noqa: E402
import languages  # noqa: E402

# Contexts of texts that are not plain screen words.
VOICE = "voice"        # a spoken prompt (assets/catalogue/prompts.tsv)
PICTURE = "picture"    # a caption drawn into a picture (assets/pictures/make_pictures.py)
PAGE_CTX = "web page"  # a sentence of the web page


def _unquote(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(n, "\\" + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_po(path):
    """{(context, msgid): msgstr} of a .po or .pot file (the header entry left out; plural
    entries keep their first form)."""
    entries, cur, field = {}, {}, None

    def flush():
        if "msgid" in cur and cur["msgid"]:
            entries[(cur.get("msgctxt", ""), cur["msgid"])] = cur.get("msgstr", cur.get("msgstr[0]", ""))
        cur.clear()

    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                if not line and cur:
                    flush()
                    field = None
                continue
            m = re.match(r'^(msgctxt|msgid|msgid_plural|msgstr(?:\[\d+\])?)\s+"(.*)"$', line)
            if m:
                if m.group(1) in ("msgctxt",) or (m.group(1) == "msgid" and "msgid" in cur):
                    if "msgid" in cur:
                        flush()
                field = m.group(1)
                cur[field] = _unquote(m.group(2))
            elif line.startswith('"') and field:
                cur[field] += _unquote(line[1:-1])
    flush()
    return entries


class Catalogue:
    """The translations of one language, as the pictures and voices build reads them."""

    def __init__(self, code):
        self.code = code
        path = os.path.join(PO_DIR, code + ".po")
        self.entries = read_po(path) if os.path.exists(path) else {}

    def get(self, text, context=""):
        """The translation, or the text itself where the catalogue leaves it as written."""
        return self.entries.get((context, text)) or text

    def has(self, text, context=""):
        return bool(self.entries.get((context, text)))

    def translations(self):
        """Every text as this language shows it (the text as written where untranslated)."""
        return [v or k[1] for k, v in self.entries.items()]


_catalogues = {}


def catalogue_of(code):
    if code not in _catalogues:
        _catalogues[code] = Catalogue(code)
    return _catalogues[code]


# --- the template -------------------------------------------------------------------------------

def _pot_entry(ctx, msgid, comments):
    def q(s):
        return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'
    lines = ["#. " + c for c in comments]
    if ctx:
        lines.append("msgctxt " + q(ctx))
    lines += ["msgid " + q(msgid), 'msgstr ""', ""]
    return "\n".join(lines) + "\n"


def _page_sentences():
    with open(PAGE, encoding="utf-8") as f:
        text = f.read()
    return re.findall(r'\bt\("((?:[^"\\]|\\.)*)"\)', text)


def _picture_captions():
    """The captions the pictures script draws (its list, read without drawing anything)."""
    src = os.path.join(ROOT, "assets", "pictures", "make_pictures.py")
    with open(src, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^CAPTIONS = \[(.*?)^\]", text, re.S | re.M)
    if not m:
        raise SystemExit("words: make_pictures.py has no CAPTIONS list")
    return [_unquote(s) for s in re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1))]


def template(out):
    with tempfile.TemporaryDirectory() as tmp:
        sources = sorted(glob.glob(os.path.join(ROOT, "game", "**", "*.cpp"), recursive=True))
        code_pot = os.path.join(tmp, "code.pot")
        subprocess.run(["xgettext", "--from-code=UTF-8", "-L", "C++", "-k", "-ktr:1", "-ktrc:1c,2",
                        "--add-comments=TRANSLATORS", "--omit-header", "--no-location",
                        "-o", code_pot] + [os.path.relpath(s, ROOT) for s in sources],
                       check=True, cwd=ROOT)
        desktop_pot = os.path.join(tmp, "desktop.pot")
        subprocess.run(["xgettext", "-L", "Desktop", "-k", "-kName", "-kGenericName", "-kComment", "-kKeywords",
                        "--omit-header", "--no-location", "-o", desktop_pot,
                        "dist/kipra-bendera.desktop.in"], check=True, cwd=ROOT)
        meta_pot = os.path.join(tmp, "metainfo.pot")
        subprocess.run(["xgettext", "--its=/usr/share/gettext/its/metainfo.its",
                        "--omit-header", "--no-location", "-o", meta_pot, "dist/metainfo.xml.in"],
                       check=True, cwd=ROOT)
        own = os.path.join(tmp, "own.pot")
        with open(own, "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            for p in catalogue.prompts():
                limit = "" if p.max_s is None else ", at most %.1f s when spoken" % p.max_s
                f.write(_pot_entry(VOICE, p.spoken["id"], ["spoken: %s%s" % (p.name, limit)]))
            for c in _picture_captions():
                f.write(_pot_entry(PICTURE, c, ["drawn on a picture: keep it short, it must fit its plate"]))
            for s in dict.fromkeys(_page_sentences()):  # once each, in page order
                f.write(_pot_entry(PAGE_CTX, _unquote(s), ["a sentence of the web page"]))
        parts = [p for p in (code_pot, desktop_pot, meta_pot, own) if os.path.exists(p)]
        r = subprocess.run(["msgcat", "--no-location", "-s", "--to-code=UTF-8"] + parts,
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit("words: msgcat failed: " + r.stderr)
        body = r.stdout
    header = ('# The words of Kipra Bendera, extracted from the sources by assets/tools/words.py.\n'
              '# Do not edit: run "python3 assets/tools/words.py template" after adding a text.\n'
              'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
              '"Content-Transfer-Encoding: 8bit\\n"\n\n')
    # msgcat's own header goes (ours replaces it), and so do the build's placeholders
    # ("@KB_DEVELOPER_NAME@"), which are names, not words.
    blocks = [b for b in body.split("\n\n") if b.strip()]
    blocks = [b for b in blocks if "Content-Type:" not in b and not re.search(r'msgid "@\w+@"', b)]
    text = header + "\n\n".join(blocks) + "\n"
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def compile_all(out_dir):
    """po/<code>.po -> out_dir/locale/<code>.mo for every language that has a catalogue."""
    made = []
    os.makedirs(os.path.join(out_dir, "locale"), exist_ok=True)
    for code in languages.codes():
        po = os.path.join(PO_DIR, code + ".po")
        if not os.path.exists(po):
            continue
        mo = os.path.join(out_dir, "locale", code + ".mo")
        subprocess.run(["msgfmt", "--check", "-o", mo, po], check=True)
        made.append(mo)
    return made


def page_words(out):
    """words.js for the web page: {code: {sentence: translation}} of its sentences (context "web
    page"), for every language whose catalogue translates one."""
    import json
    table = {}
    for code in languages.codes():
        cat = catalogue_of(code)
        own = {mid: t for (ctx, mid), t in cat.entries.items() if ctx == PAGE_CTX and t}
        table[code] = own
    text = ("// Generated by assets/tools/words.py from po/<code>.po: edit those, not this file.\n"
            "window.kbWords = " + json.dumps(table, ensure_ascii=False, sort_keys=True, indent=1) + ";\n")
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def check():
    """Every catalogue holds the template's texts and no others (msgmerge has been run)."""
    want = set(read_po(TEMPLATE))
    problems = []
    for code in languages.codes():
        po = os.path.join(PO_DIR, code + ".po")
        if not os.path.exists(po):
            problems.append("%s: no catalogue" % code)
            continue
        have = set(read_po(po))
        for k in sorted(want - have):
            problems.append("%s: missing %r" % (code, k))
        for k in sorted(have - want):
            problems.append("%s: not in the template %r" % (code, k))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=["template", "compile", "check", "page"])
    ap.add_argument("--out")
    a = ap.parse_args()
    if a.what == "template":
        template(a.out or TEMPLATE)
    elif a.what == "compile":
        compile_all(a.out)
    elif a.what == "page":
        page_words(a.out)
    else:
        problems = check()
        for p in problems:
            print(p)
        sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
