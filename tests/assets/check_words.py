#!/usr/bin/env python3
"""Checks the word catalogues under po/: the template is what the sources say today, every
language's catalogue holds exactly the template's texts, po/LINGUAS names the languages of
assets/catalogue/languages.tsv, every language but Indonesian (whose words are the source)
translates every caption, prompt and page sentence, and a translation keeps the "%s" of the
text it translates.

    check_words.py --source ROOT [unittest arguments]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def tools():
    sys.path.insert(0, os.path.join(ARGS.source, "assets", "tools"))
    import languages
    import words
    return languages, words


class Catalogues(unittest.TestCase):
    def test_template_is_what_the_sources_say(self):
        _, words = tools()
        with tempfile.TemporaryDirectory() as tmp:
            fresh = os.path.join(tmp, "kipra.pot")
            words.template(fresh)
            self.assertEqual(words.read_po(fresh), words.read_po(words.TEMPLATE),
                             "po/kipra.pot is out of date: run python3 assets/tools/words.py template")

    def test_every_catalogue_holds_the_templates_texts(self):
        _, words = tools()
        self.assertEqual(words.check(), [])

    def test_linguas_names_the_games_languages(self):
        languages, words = tools()
        with open(os.path.join(words.PO_DIR, "LINGUAS"), encoding="utf-8") as f:
            listed = [l.strip() for l in f if l.strip() and not l.startswith("#")]
        self.assertEqual(listed, languages.codes())

    def test_each_language_translates_what_a_child_sees_and_hears(self):
        languages, words = tools()
        missing = []
        for code in languages.codes():
            if code == "id":
                continue
            entries = words.read_po(os.path.join(words.PO_DIR, code + ".po"))
            for (ctx, mid), t in sorted(entries.items()):
                if ctx in (words.VOICE, words.PICTURE) and not t:
                    missing.append("%s: %s %r" % (code, ctx, mid))
                if "%s" in mid and t and t.count("%s") != 1:
                    missing.append("%s: %r lost its %%s" % (code, mid))
        self.assertEqual(missing, [])

    def test_catalogues_compile(self):
        languages, words = tools()
        for code in languages.codes():
            r = subprocess.run(["msgfmt", "--check", "-o", os.devnull,
                                os.path.join(words.PO_DIR, code + ".po")], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)

    def test_every_catalogue_says_who_to_ask_for_a_review(self):
        languages, words = tools()
        for code in languages.codes():
            with open(os.path.join(words.PO_DIR, code + ".po"), encoding="utf-8") as f:
                head = f.read(2000)
            self.assertRegex(head, r"(?m)^# Review: \S.{10,}", code)
            self.assertRegex(head, r'"Language: %s\\n"' % re.escape(code), code)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
