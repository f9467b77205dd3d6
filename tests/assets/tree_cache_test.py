#!/usr/bin/env python3
"""The asset build's cache kept between checkouts: a tree's key changes with anything it is
built from and with nothing else (another checkout folder, files the build never reads), a
stored tree comes back byte for byte, and a tree cut short or never stored is not used."""
import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "tools")
sys.path.insert(0, TOOLS)
import treecache  # noqa: E402

TOPS = ["gfx", "sfx", "manifest.tsv"]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read_tree(root):
    found = {}
    for dirpath, _, names in os.walk(root):
        for name in names:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


class TreeKey(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kb_treekey_")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def checkout(self, name, change=None):
        """A checkout's asset sources, catalogues and settings; change(root) alters it."""
        root = os.path.join(self.tmp, name)
        write(os.path.join(root, "assets/tools/voices.py"), b"SPEAK = 1\n")
        write(os.path.join(root, "assets/data/countries.tsv"), b"1\t1\t1\tid\n")
        write(os.path.join(root, "po/en.po"), b'msgid "Bendera"\nmsgstr "Flag"\n')
        write(os.path.join(root, "po/kipra.pot"), b'msgid "Bendera"\nmsgstr ""\n')
        write(os.path.join(root, "settings/archive_password"), b"piece")
        if change:
            change(root)
        return root

    def key(self, root, tools=("package sox 14.4.2",)):
        sources = treecache.source_files(os.path.join(root, "assets"), os.path.join(root, "po"))
        return treecache.tree_key(sources, [os.path.join(root, "settings/archive_password")], list(tools),
                                  ["contact-sheet"])

    def test_the_key_follows_what_the_tree_is_built_from(self):
        base = self.key(self.checkout("base"))
        cases = [
            # (what differs, change to the checkout, same key?)
            ("the same sources in another folder", None, True),
            ("a template the build does not read", lambda r: write(os.path.join(r, "po/kipra.pot"), b"x"), True),
            ("byte code left by a tool run", lambda r: write(os.path.join(r, "assets/tools/__pycache__/v.pyc"), b"x"),
             True),
            ("a tool's source", lambda r: write(os.path.join(r, "assets/tools/voices.py"), b"SPEAK = 2\n"), False),
            ("a new data file", lambda r: write(os.path.join(r, "assets/data/regions.tsv"), b"1\n"), False),
            ("a renamed data file", lambda r: os.rename(os.path.join(r, "assets/data/countries.tsv"),
                                                        os.path.join(r, "assets/data/negara.tsv")), False),
            ("a catalogue's words", lambda r: write(os.path.join(r, "po/en.po"), b'msgid "Bendera"\nmsgstr "Flags"\n'),
             False),
            ("a new catalogue", lambda r: write(os.path.join(r, "po/de.po"), b""), False),
            ("the archive setting", lambda r: write(os.path.join(r, "settings/archive_password"), b"other"), False),
        ]
        for i, (what, change, same) in enumerate(cases):
            with self.subTest(what):
                key = self.key(self.checkout("case%d" % i, change))
                self.assertEqual(key == base, same, what)
        with self.subTest("a newer tool"):
            self.assertNotEqual(self.key(self.checkout("tool"), tools=("package sox 14.4.3",)), base)

    def test_a_tool_no_package_owns_is_named_by_its_bytes_not_its_folder(self):
        a = os.path.join(self.tmp, "one/build/kb_png_refilter")
        b = os.path.join(self.tmp, "two/build/kb_png_refilter")
        write(a, b"\x7fELF same")
        write(b, b"\x7fELF same")
        self.assertEqual(treecache.tools_fingerprint([a]), treecache.tools_fingerprint([b]))
        write(b, b"\x7fELF rebuilt")
        self.assertNotEqual(treecache.tools_fingerprint([a]), treecache.tools_fingerprint([b]))

    @unittest.skipUnless(shutil.which("dpkg-query") and shutil.which("sox"), "needs dpkg and sox")
    def test_a_packaged_tool_brings_its_package_and_what_it_depends_on(self):
        lines = treecache.tools_fingerprint([shutil.which("sox")])
        packages = {line.split()[1] for line in lines if line.startswith("package ")}
        self.assertIn("sox", packages)
        # sox's encoders live in its libraries, another package it depends on
        self.assertTrue(any(p.startswith("libsox") for p in packages), packages)
        self.assertIn("libc6", packages)


class TreeStore(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kb_treestore_")
        self.cache = os.path.join(self.tmp, "cache")
        self.out = os.path.join(self.tmp, "build/assets")
        self.work = os.path.join(self.tmp, "build/assets-work")
        write(os.path.join(self.out, "gfx/Bendera/1.png"), b"png")
        write(os.path.join(self.out, "sfx/voices_id/1.ogg"), b"ogg")
        write(os.path.join(self.out, "manifest.tsv"), b"# path\tbytes\ngfx/Bendera/1.png\t3\nsfx/voices_id/1.ogg\t3\n")
        write(os.path.join(self.out, "CMakeFiles/rule"), b"not the tree's")
        write(os.path.join(self.work, "pictures_captions.tsv"), b"caption\n")
        write(os.path.join(self.work, "voices/abc.ogg"), b"per-file cache")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def fresh(self, name):
        return os.path.join(self.tmp, name, "assets"), os.path.join(self.tmp, name, "assets-work")

    def test_a_stored_tree_comes_back_byte_for_byte_with_its_work_files(self):
        treecache.store(self.cache, "k1", self.out, self.work, TOPS, ["pictures_captions.tsv"])
        out, work = self.fresh("other")
        self.assertTrue(treecache.fetch(self.cache, "k1", out, work, TOPS))
        want = read_tree(self.out)
        del want["CMakeFiles/rule"]
        self.assertEqual(read_tree(out), want)
        self.assertEqual(read_tree(work), {"pictures_captions.tsv": b"caption\n"})

    def test_a_tree_never_stored_or_cut_short_is_not_used(self):
        treecache.store(self.cache, "k1", self.out, self.work, TOPS, [])
        out, work = self.fresh("other")
        self.assertFalse(treecache.fetch(self.cache, "k2", out, work, TOPS))
        os.remove(os.path.join(self.cache, "tree/k1/out/manifest.tsv"))
        self.assertFalse(treecache.fetch(self.cache, "k1", out, work, TOPS))
        self.assertFalse(os.path.exists(os.path.join(out, "manifest.tsv")))

    def test_a_tree_stored_first_stays_and_only_the_newest_trees_are_kept(self):
        treecache.store(self.cache, "k0", self.out, self.work, TOPS, [])
        write(os.path.join(self.out, "gfx/Bendera/1.png"), b"changed")
        treecache.store(self.cache, "k0", self.out, self.work, TOPS, [])
        out, work = self.fresh("other")
        treecache.fetch(self.cache, "k0", out, work, TOPS)
        self.assertEqual(read_tree(out)["gfx/Bendera/1.png"], b"png")
        for i in range(1, treecache.KEEP_TREES + 2):
            os.utime(os.path.join(self.cache, "tree", "k%d" % (i - 1)), (i, i))
            treecache.store(self.cache, "k%d" % i, self.out, self.work, TOPS, [])
        kept = sorted(os.listdir(os.path.join(self.cache, "tree")))
        self.assertEqual(len(kept), treecache.KEEP_TREES)
        self.assertIn("k%d" % (treecache.KEEP_TREES + 1), kept)
        self.assertNotIn("k0", kept)


if __name__ == "__main__":
    unittest.main()
