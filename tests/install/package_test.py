#!/usr/bin/env python3
"""Builds the .deb with cpack, unpacks it into a scratch root (dpkg-deb -x), checks its control
fields, file list and validators, then runs the installed binary headless from the scratch root
to the main menu and a screenshot of it. The run must read its assets from the scratch root, never
from the build tree."""

import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cpack", required=True)
    ap.add_argument("--config", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--build-assets", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--source-dir", required=True)
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="kb-package-")
    try:
        out = os.path.join(work, "out")
        r = run([a.cpack, "-G", "DEB", "--config", a.config, "-B", out])
        if r.returncode != 0:
            print(r.stdout, r.stderr)
            check(False, "cpack failed")
            return
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        check(len(debs) == 1, "one .deb, got %s" % debs)
        deb = os.path.join(out, debs[0])

        fields = {}
        for key in ("Package", "Version", "Section", "Depends", "Architecture"):
            fields[key] = run(["dpkg-deb", "-f", deb, key]).stdout.strip()
        check(fields["Package"] == "kipra-bendera", "package name %r" % fields["Package"])
        check(fields["Version"] == a.version, "package version %r, project %r" % (fields["Version"], a.version))
        check(fields["Section"] == "games", "section %r" % fields["Section"])
        # Computed from the binary: the libraries it links, with versions.
        for lib in ("libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libsqlite3-0", "libc6"):
            check(lib + " (>=" in fields["Depends"], "Depends names %s: %r" % (lib, fields["Depends"]))

        root = os.path.join(work, "root")
        r = run(["dpkg-deb", "-x", deb, root])
        check(r.returncode == 0, "dpkg-deb -x: " + r.stderr)
        usr = os.path.join(root, "usr")
        binary = os.path.join(usr, "bin", "kipra-bendera")
        expected = [
            "bin/kipra-bendera",
            "share/kipra-bendera/manifest.tsv",
            "share/kipra-bendera/java/kb_host.jar",
            "share/applications/%s.desktop" % a.app_id,
            "share/metainfo/%s.metainfo.xml" % a.app_id,
            "share/icons/hicolor/scalable/apps/kipra-bendera.svg",
            "share/man/man6/kipra-bendera.6.gz",
        ] + ["share/icons/hicolor/%dx%d/apps/kipra-bendera.png" % (n, n) for n in (16, 22, 24, 32, 48, 64, 128, 256, 512)]
        for rel in expected:
            check(os.path.isfile(os.path.join(usr, rel)), "installed file " + rel)
        for n in (16, 22, 24, 32, 48, 64, 128, 256, 512):
            p = os.path.join(usr, "share/icons/hicolor/%dx%d/apps/kipra-bendera.png" % (n, n))
            if os.path.isfile(p):
                check(png_size(p) == (n, n), "icon %d is %s" % (n, png_size(p)))
        # Every file of the built tree is in the package.
        with open(os.path.join(a.build_assets, "manifest.tsv")) as f:
            listed = [line.split("\t")[0] for line in f if line.strip() and not line.startswith("#")]
        missing = [p for p in listed if not os.path.isfile(os.path.join(usr, "share/kipra-bendera", p))]
        check(not missing, "asset files missing from the package: %s" % missing[:5])

        for tool, args in (("desktop-file-validate", [os.path.join(usr, expected[3])]),
                           ("appstreamcli", ["validate", "--no-net", os.path.join(usr, expected[4])])):
            if shutil.which(tool) is None:
                check(False, "%s is not installed (scripts/apt/desktop.txt)" % tool)
                continue
            r = run([tool] + args)
            check(r.returncode == 0, "%s: %s%s" % (tool, r.stdout, r.stderr))
        with open(os.path.join(usr, expected[4])) as f:
            check('<release version="%s"' % a.version in f.read(), "metainfo release %s" % a.version)

        r = run([binary, "--version"])
        check(r.stdout.strip() == "kipra-bendera " + a.version, "--version printed %r" % r.stdout)

        # The installed binary, headless, from the scratch root, with its own data folder: the
        # splash, the loading scene, the menu, and a picture of it.
        data = os.path.join(work, "data")
        shot = os.path.join(work, "menu.png")
        env = dict(os.environ)
        env.pop("SDL_VIDEODRIVER", None)
        r = run([binary, "--headless", "--data-dir", data, "-e", "wait 12", "-e", "dump",
                 "-e", "screenshot " + shot, "-e", "quit"], env=env, timeout=300)
        check(r.returncode == 0, "installed run exit %d: %s" % (r.returncode, r.stderr[-2000:]))
        events = [json.loads(l) for l in r.stdout.splitlines() if l.startswith("{")]
        scenes = [e["name"] for e in events if e.get("ev") == "scene"]
        check(scenes[:3] == ["SceneSplash", "SceneLoading", "SceneMenu"], "scenes %s" % scenes)
        dumps = [e for e in events if e.get("ev") == "dump"]
        check(len(dumps) == 1 and dumps[0].get("scene") == "SceneMenu", "dump of the menu")
        check(png_size(shot) == (1024, 768), "screenshot %s" % (png_size(shot),))
        # The installed binary names no folder of this build or its sources: it can only find
        # its tree from its own place.
        with open(binary, "rb") as f:
            image = f.read()
        for tree in (a.build_dir, a.source_dir):
            check(os.path.realpath(tree).encode() not in image, "the binary names %s" % tree)
        played = [e["path"] for e in events if e.get("ev") == "sound" and e.get("op") == "play"]
        check("splash/sfx/nuvikworks.ogg" in played, "the jingle was not played: %s" % played[:3])
        missing = [e["text"] for e in events if e.get("ev") == "log" and e.get("text", "").startswith("HILANG")]
        check(not missing, "missing pictures: %s" % missing[:3])
        # Nothing is requested by a build without service addresses.
        http = [e["url"] for e in events if e.get("ev") == "http"]
        check(not http, "requests: %s" % http[:3])
        if os.environ.get("KB_KEEP_PACKAGE_RUN"):
            keep = os.environ["KB_KEEP_PACKAGE_RUN"]
            os.makedirs(keep, exist_ok=True)
            shutil.copy(shot, os.path.join(keep, "installed-menu.png"))
            shutil.copy(deb, keep)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("package test passed")
