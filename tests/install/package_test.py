#!/usr/bin/env python3
"""The Debian packages as debian/ builds them (tests/install/debs.py, the install.debs fixture):
their control fields, lintian, hardening, the file list of each package, the validators, and
the installed binary run from a scratch root (dpkg-deb -x of the three packages, with the font
packages' files the data package links to): headless to the main menu and a screenshot of it,
then as a window under Xvfb, where it must start no Java VM although Java is installed. The run
must read its assets from the scratch root, never from the build tree."""

import argparse
import glob
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

failures = []
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
# The data package's links to the font packages' files (debian/rules).
FONT_LINKS = {
    "usr/share/kipra-bendera/fonts/Dimbo.ttf": "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
    "usr/share/kipra-bendera/splash/fonts/glenbold.ttf": "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
}


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def field(deb, key):
    return run(["dpkg-deb", "-f", deb, key]).stdout.strip()


def contents(deb):
    """Paths (without the leading ./) of a package, and its symbolic links with their targets."""
    paths, links = set(), {}
    for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines():
        cols = line.split(None, 5)
        name = cols[5]
        if " -> " in name:
            name, target = name.split(" -> ", 1)
            links[name[2:]] = target
        paths.add(name[2:].rstrip("/"))
    return paths, links


def check_packages(debs, version, arch):
    names = {"game": "kipra-bendera_%s_%s.deb" % (version, arch),
             "data": "kipra-bendera-data_%s_all.deb" % version,
             "webview": "kipra-bendera-webview_%s_%s.deb" % (version, arch),
             "dbgsym": "kipra-bendera-dbgsym_%s_%s.deb" % (version, arch)}
    found = {k: os.path.join(debs, v) for k, v in names.items()}
    for k, p in found.items():
        check(os.path.isfile(p), "package %s" % os.path.basename(p))
    if failures:
        return None
    game, data, web = found["game"], found["data"], found["webview"]
    for p in (game, data, web):
        check(field(p, "Version") == version, "%s version %r" % (p, field(p, "Version")))
        check(field(p, "Section") == "games", "%s section" % p)
    check(field(data, "Architecture") == "all", "the data package is for every architecture")
    depends = field(game, "Depends")
    # Computed from the binary (dpkg-shlibdeps), with versions.
    for lib in ("libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libsqlite3-0", "libc6"):
        check(lib + " (>=" in depends, "Depends names %s: %r" % (lib, depends))
    check("kipra-bendera-data (= %s)" % version in depends, "the game depends on its data: %r" % depends)
    # The web view and Java are optional: nothing of WebKit, GTK or a JVM is needed by the game.
    for heavy in ("webkit", "gtk", "openjdk", "kipra-bendera-webview", "default-jre"):
        check(heavy not in depends, "the game depends on %s: %r" % (heavy, depends))
    check("kipra-bendera-webview" in field(game, "Recommends"), "the game recommends the web view")
    check("libwebkit2gtk-4.1-0" in field(web, "Depends"), "the web view depends on WebKitGTK")
    for font in ("fonts-comic-neue", "fonts-quicksand"):
        check(font in field(data, "Depends"), "the data package depends on %s" % font)
    check(field(found["dbgsym"], "Depends").startswith("kipra-bendera (= %s)" % version), "dbgsym package")
    return found


def check_lintian(debs):
    changes = glob.glob(os.path.join(debs, "*.changes"))
    if not check(len(changes) == 1, "one .changes in %s" % debs):
        return
    # The upload: the source package and every binary package.
    with open(changes[0]) as f:
        listed = f.read()
    for part in (".dsc", ".tar.xz", "_all.deb", "-dbgsym_"):
        check(part in listed, "the .changes lists no %s" % part)
    r = run(["lintian", "-i", "--pedantic", "--profile", "debian", changes[0]])
    tags = [l for l in r.stdout.splitlines() if re.match(r"^[EWIPX]: ", l)]
    # Every pedantic tag is overridden with its reason (debian/*.lintian-overrides); none is left.
    check(not tags, "lintian: %s" % tags[:10])
    check(r.returncode == 0, "lintian exit %d: %s" % (r.returncode, r.stderr[-500:]))


def check_files(found, root, build_assets, app_id):
    game, _ = contents(found["game"])
    data, links = contents(found["data"])
    web, _ = contents(found["webview"])
    expected_game = ["usr/games/kipra-bendera",
                     "usr/share/applications/%s.desktop" % app_id,
                     "usr/share/metainfo/%s.metainfo.xml" % app_id,
                     "usr/share/icons/hicolor/scalable/apps/kipra-bendera.svg",
                     "usr/share/man/man6/kipra-bendera.6.gz"]
    expected_game += ["usr/share/icons/hicolor/%dx%d/apps/kipra-bendera.png" % (n, n) for n in ICON_SIZES]
    for rel in expected_game:
        check(rel in game, "the game package has " + rel)
    check(not any(p.startswith("usr/bin") for p in game), "nothing in /usr/bin")
    check(web & {"usr/lib/kipra-bendera/kipra-bendera-webview.so"}, "the web view package has its module")
    check(not any(p.startswith("usr/share/kipra-bendera/") for p in game | web), "assets only in the data package")
    check("usr/share/kipra-bendera/java/kb_host.jar" in data, "the data package has the Java host")
    for n in ICON_SIZES:
        p = os.path.join(root, "usr/share/icons/hicolor/%dx%d/apps/kipra-bendera.png" % (n, n))
        if os.path.isfile(p):
            check(png_size(p) == (n, n), "icon %d is %s" % (n, png_size(p)))
    with open(os.path.join(build_assets, "manifest.tsv")) as f:
        listed = [line.split("\t")[0] for line in f if line.strip() and not line.startswith("#")]
    missing = [p for p in listed if "usr/share/kipra-bendera/" + p not in data]
    check(not missing, "asset files missing from the data package: %s" % missing[:5])
    for link, target in FONT_LINKS.items():
        check(link in links, "%s is a link to the font package's file" % link)
        if link in links:
            resolved = os.path.normpath(os.path.join("/", os.path.dirname(link), links[link]))
            check(resolved == target, "%s points at %s, not %s" % (link, resolved, target))
            # The file it stands for in the build tree is the font package's, byte for byte.
            with open(os.path.join(build_assets, link[len("usr/share/kipra-bendera/"):]), "rb") as a, \
                    open(target, "rb") as b:
                check(a.read() == b.read(), "%s is not the build's %s" % (target, link))


# hardening-check's control-flow check looks for the IBT/SHSTK property of the whole program,
# which the linker sets only when every object has it; Debian 12's own start files (crt1.o,
# crti.o) have not, so no program linked on Debian 12 gets it (/usr/bin/ls fails the same way).
# The game's own code is built with -fcf-protection, checked below by its endbr64 landing pads.
# The module's memcpy and memmove calls are the standard library's string, vector and JSON code
# inlined into it, copying heap buffers whose sizes the compiler cannot know, so level 3 of
# _FORTIFY_SOURCE has nothing to check there and hardening-check finds no protected call.
HARDENING = {"usr/games/kipra-bendera": ["--nocfprotection"],
             "usr/lib/kipra-bendera/kipra-bendera-webview.so": ["--nocfprotection", "--nofortify"]}


def check_hardening(root):
    for elf, skip in HARDENING.items():
        path = os.path.join(root, elf)
        r = run(["hardening-check"] + skip + [path])
        check(r.returncode == 0, "hardening-check %s:\n%s" % (elf, r.stdout))
        code = run(["objdump", "-d", "--no-show-raw-insn", path]).stdout
        check(code.count("endbr64") > 100, "%s is not built with -fcf-protection" % elf)
        print(r.stdout.strip())


def with_fonts(root):
    """What the data package's Depends bring: the font packages' files at their places."""
    for target in FONT_LINKS.values():
        dst = os.path.join(root, target.lstrip("/"))
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy(target, dst)


def headless_run(root, work, a):
    binary = os.path.join(root, "usr/games/kipra-bendera")
    r = run([binary, "--version"])
    check(r.stdout.strip() == "kipra-bendera " + a.version, "--version printed %r" % r.stdout)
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
    with open(binary, "rb") as f:
        image = f.read()
    for tree in (a.build_dir, a.source_dir):
        check(os.path.realpath(tree).encode() not in image, "the binary names %s" % tree)
    played = [e["path"] for e in events if e.get("ev") == "sound" and e.get("op") == "play"]
    check("splash/sfx/nuvikworks.ogg" in played, "the jingle was not played: %s" % played[:3])
    logs = [e.get("text", "") for e in events if e.get("ev") == "log"]
    missing = [t for t in logs if t.startswith("HILANG")]
    check(not missing, "missing pictures: %s" % missing[:3])
    check(not [t for t in logs if "font" in t.lower() and ("cannot" in t or "missing" in t)],
          "font trouble: %s" % [t for t in logs if "font" in t.lower()][:3])
    http = [e["url"] for e in events if e.get("ev") == "http"]
    check(not http, "requests: %s" % http[:3])
    return shot


def window_run(root, work, xvfb):
    """The installed game as a user starts it, in a window, with Java installed on the machine:
    no Java VM in the process, and the one line that says the host is off."""
    binary = os.path.join(root, "usr/games/kipra-bendera")
    data = os.path.join(work, "window-data")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    p = subprocess.Popen([xvfb, "1024x768x24", binary, "--data-dir", data], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    pid, maps, threads = None, "", 0
    try:
        deadline = time.time() + 60
        while time.time() < deadline and p.poll() is None:
            for d in os.listdir("/proc"):
                if d.isdigit():
                    try:
                        if os.readlink("/proc/%s/exe" % d) == binary:
                            pid = d
                    except OSError:
                        pass
            if pid and os.path.exists(os.path.join(data, "kipra-bendera.log")):
                time.sleep(3)  # past the start-up, where the host used to start
                with open("/proc/%s/maps" % pid) as f:
                    maps = f.read()
                threads = len(os.listdir("/proc/%s/task" % pid))
                break
            time.sleep(0.2)
    finally:
        if pid:
            subprocess.run(["kill", pid])
        try:
            _, err = p.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            p.kill()
            _, err = p.communicate()
    if not check(pid is not None and maps, "the window run did not come up: %s" % err[-1500:]):
        return
    check("libjvm" not in maps, "the installed game loaded a Java VM")
    with open(os.path.join(data, "kipra-bendera.log")) as f:
        log = f.read()
    check("running without the Java host" in log, "the log does not say the host is off: %s" % log[-500:])
    print("window run: %d threads, no libjvm" % threads)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--debs", required=True, help="the folder debs.py built into")
    ap.add_argument("--version", required=True)
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--build-assets", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--source-dir", required=True)
    ap.add_argument("--xvfb", help="tests/xvfb-run.sh, for the window run")
    a = ap.parse_args()

    r = run(["dpkg-parsechangelog", "-l", os.path.join(a.source_dir, "debian/changelog"), "-S", "Version"])
    check(r.stdout.strip() == a.version, "debian/changelog is at %r, the project at %r" % (r.stdout.strip(), a.version))
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    found = check_packages(a.debs, a.version, arch)
    if not found:
        return
    check_lintian(a.debs)
    work = tempfile.mkdtemp(prefix="kb-package-")
    try:
        root = os.path.join(work, "root")
        for k in ("game", "data", "webview"):
            r = run(["dpkg-deb", "-x", found[k], root])
            check(r.returncode == 0, "dpkg-deb -x: " + r.stderr)
        check_files(found, root, a.build_assets, a.app_id)
        check_hardening(root)
        usr = os.path.join(root, "usr/share")
        for tool, args in (("desktop-file-validate", [os.path.join(usr, "applications/%s.desktop" % a.app_id)]),
                           ("appstreamcli", ["validate", "--no-net",
                                             os.path.join(usr, "metainfo/%s.metainfo.xml" % a.app_id)])):
            if not check(shutil.which(tool) is not None, "%s is not installed (scripts/apt/tests.txt)" % tool):
                continue
            r = run([tool] + args)
            check(r.returncode == 0, "%s: %s%s" % (tool, r.stdout, r.stderr))
        with_fonts(root)
        shot = headless_run(root, work, a)
        if a.xvfb:
            window_run(root, work, a.xvfb)
        if os.environ.get("KB_KEEP_PACKAGE_RUN"):
            keep = os.environ["KB_KEEP_PACKAGE_RUN"]
            os.makedirs(keep, exist_ok=True)
            shutil.copy(shot, os.path.join(keep, "installed-menu.png"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("package test passed")
