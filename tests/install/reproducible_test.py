#!/usr/bin/env python3
"""Reproducible packages: the tree built a second time, in another folder, later, under another
time zone, locale and umask, gives .deb files byte for byte the same as the first build
(install.debs). On a difference it names the files inside the packages that differ.

    reproducible_test.py --source TREE --debs FIRST_BUILD [--skip-unless-env VAR]
"""

import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import debs  # noqa: E402


def read_sums(folder):
    sums = {}
    with open(os.path.join(folder, "SHA256SUMS")) as f:
        for line in f:
            h, name = line.split()
            sums[name] = h
    return sums


def differing_members(a, b):
    with tempfile.TemporaryDirectory() as tmp:
        out = []
        for side, deb in (("a", a), ("b", b)):
            subprocess.run(["dpkg-deb", "-R", deb, os.path.join(tmp, side)], check=True)
        for top, _, names in os.walk(os.path.join(tmp, "a")):
            for n in names:
                pa = os.path.join(top, n)
                pb = os.path.join(tmp, "b", os.path.relpath(pa, os.path.join(tmp, "a")))
                if os.path.islink(pa) or os.path.islink(pb):
                    same = os.path.islink(pb) and os.readlink(pa) == os.readlink(pb)
                else:
                    same = os.path.isfile(pb) and filecmp.cmp(pa, pb, shallow=False)
                if not same:
                    out.append(os.path.relpath(pa, os.path.join(tmp, "a")))
        return out or ["(the members are the same: the archive's own metadata differs)"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--debs", required=True)
    ap.add_argument("--skip-unless-env")
    a = ap.parse_args()
    if a.skip_unless_env and not os.environ.get(a.skip_unless_env):
        print("skipped: set %s=1 to build the packages a second time" % a.skip_unless_env)
        return 77
    first = read_sums(a.debs)
    time.sleep(2)  # a later clock than the first build's
    again = os.path.join(os.path.dirname(os.path.abspath(a.debs)), "debs-again", "elsewhere")
    os.environ.update(TZ="Pacific/Auckland", LC_ALL="C.UTF-8", LANG="C.UTF-8")
    # This build makes its asset tree itself: one copied from the asset cache (CI's KB_ASSET_CACHE)
    # would be the first build's tree compared with itself.
    os.environ.pop("KB_ASSET_CACHE", None)
    old = os.umask(0o002)
    try:
        second = debs.build(os.path.abspath(a.source), again, os.cpu_count() or 2, again + ".log")
    finally:
        os.umask(old)
    bad = 0
    for name in sorted(set(first) | set(second)):
        same = first.get(name) == second.get(name)
        print("%s %s  %s" % ("same" if same else "DIFFERS", first.get(name, "-" * 64), name))
        if not same:
            bad += 1
            if name in first and name in second:
                for m in differing_members(os.path.join(a.debs, name), os.path.join(again, name)):
                    print("    differs: " + m)
    if not bad:
        shutil.rmtree(os.path.dirname(again), ignore_errors=True)
    print("%d passed, %d failed" % (len(first) - bad, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
