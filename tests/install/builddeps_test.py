#!/usr/bin/env python3
"""debian/control's Build-Depends against the package lists of scripts/apt/: every build
dependency is a package that `scripts/setup.sh --runtime` installs, and every package of those
lists that is not a build dependency is one of the few below, each with its reason. A package
added to scripts/apt for the build but not to Build-Depends (or the other way round) fails here
rather than in a maintainer's clean build."""

import argparse
import glob
import os
import re
import sys

# Packages of the lean lists that the package build does not need, and why.
NOT_BUILD_DEPENDS = {
    "build-essential": "dpkg-buildpackage requires it of every build",
    "dpkg-dev": "dpkg-buildpackage itself",
    "debhelper": "debhelper-compat (= 13) names it",
    "fakeroot": "for maintainers who build without Rules-Requires-Root",
    "git": "working on the tree, not building it",
    "gzip": "essential",
    "libsox-fmt-base": "libsox-fmt-all has every format",
    "fonts-dejavu-core": "the game's fallback face at run time (a Depends of the game)",
    "xdg-utils": "opening pages and mail at run time (a Recommends of the game)",
    "unzip": "the tests' archive checks",
    "emscripten": "the web build",
    "tcl": "the web build's libraries (scripts/web-deps.sh)",
    "chromium": "the web build's browser tests",
}


def words(paths):
    out = set()
    for p in paths:
        with open(p) as f:
            for line in f:
                out.update(line.split("#")[0].split())
    return out


def build_depends(control):
    with open(control) as f:
        text = f.read()
    m = re.search(r"^Build-Depends:(.*?)^\S", text, re.M | re.S)
    names = set()
    for item in m.group(1).split(","):
        name = re.sub(r"\s*[(\[].*", "", item.strip())
        if name:
            names.add("debhelper" if name == "debhelper-compat" else name)
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    a = ap.parse_args()
    lists = glob.glob(os.path.join(a.source, "scripts", "apt", "*.txt"))
    lean = words(lists) - words([os.path.join(a.source, "scripts", "apt", "tests.txt")])
    deps = build_depends(os.path.join(a.source, "debian", "control"))
    failures = []
    for name in sorted(deps - lean):
        failures.append("Build-Depends has %s, which scripts/setup.sh --runtime does not install" % name)
    for name in sorted(lean - deps - set(NOT_BUILD_DEPENDS)):
        failures.append("scripts/apt has %s, which Build-Depends lacks (or say here why the build "
                        "needs it not)" % name)
    for name in sorted(set(NOT_BUILD_DEPENDS) - lean):
        failures.append("%s is explained here but in no list of scripts/apt" % name)
    for f in failures:
        print("FAIL: " + f)
    print("%d build dependencies, all installed by scripts/setup.sh --runtime" % len(deps) if not failures
          else "%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
