#!/usr/bin/env python3
"""The upgrade path in a clean minimal Debian 12 root (debootstrap --variant=minbase), with the
packages served by a local apt repository (apt-ftparchive):

1. apt-get install kipra-bendera (without Recommends; the package list and installed size are
   measured, and what Recommends would add is measured from apt's simulation);
2. the installed game played headless in the root by the quiz bot to a high score;
3. a newer version into the repository, apt-get update and upgrade: every package at the new
   version, the high score kept, the game starts;
4. apt-get purge and autoremove: nothing of the game left under /usr, and /usr as it was.

The newer version is the same build repacked as VERSION+b1 (the form of a rebuild of unchanged
source): the upgrade is dpkg's and apt's work on the packages' files and dependencies, which is
what this exercises. The minimal root is made once and kept as a tar outside the tree
(KB_MINBASE_CACHE, default /var/cache/kb-minbase), under a name made of what it was made from.

    upgrade_test.py --debs DIR --version V [--skip-unless-env VAR]
"""

import argparse
import glob
import hashlib
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import kbdriver  # noqa: E402
import quiz_bot  # noqa: E402

SUITE = "bookworm"
MIRROR = "http://deb.debian.org/debian"
PACKAGES = ("kipra-bendera", "kipra-bendera-data", "kipra-bendera-webview")
LIMIT_KB = 150 * 1000 * 1000 // 1024  # 150 MB without Recommends
DATA = "/root/.local/share/kipra-bendera"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
    return ok


def sh(cmd, **kw):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)
    if r.returncode != 0:
        raise RuntimeError("%s failed (exit %d):\n%s" % (" ".join(cmd), r.returncode, r.stdout[-4000:]))
    return r.stdout


class Root:
    def __init__(self, path):
        self.path = path
        self.mounts = []

    def run(self, *cmd):
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LC_ALL": "C.UTF-8",
               "DEBIAN_FRONTEND": "noninteractive"}
        return sh(["chroot", self.path] + list(cmd), env=env)

    def mount(self):
        # The program finds its tree from /proc/self/exe. The device nodes are the root's own
        # (debootstrap makes them): nothing of the machine's /dev is bound in.
        target = os.path.join(self.path, "proc")
        sh(["mount", "-t", "proc", "proc", target])
        self.mounts.append(target)

    def unmount(self):
        for target in reversed(self.mounts):
            subprocess.run(["umount", target])
        self.mounts = []

    def still_mounted(self):
        with open("/proc/mounts") as f:
            return [l.split()[1] for l in f if l.split()[1].startswith(self.path + "/")]

    def usr_tree(self):
        out = set()
        top = os.path.join(self.path, "usr")
        for d, dirs, names in os.walk(top):
            for n in dirs + names:
                out.add(os.path.relpath(os.path.join(d, n), self.path))
        return out

    def installed(self):
        rows = self.run("dpkg-query", "-W", "-f", "${Package} ${Version} ${Installed-Size} ${db:Status-Abbrev}\n")
        out = {}
        for line in rows.splitlines():
            cols = line.split()
            if len(cols) >= 4 and cols[3].startswith("ii"):
                out[cols[0]] = (cols[1], int(cols[2] or 0))
        return out


def minbase_tar():
    version = sh(["dpkg-query", "-W", "-f", "${Version}", "debootstrap"]).strip()
    arch = sh(["dpkg", "--print-architecture"]).strip()
    made_from = json.dumps([SUITE, "minbase", MIRROR, arch, "debootstrap " + version])
    key = hashlib.sha256(made_from.encode()).hexdigest()[:16]
    cache = os.environ.get("KB_MINBASE_CACHE", "/var/cache/kb-minbase")
    tar = os.path.join(cache, "%s-minbase-%s-%s.tar" % (SUITE, arch, key))
    if os.path.isfile(tar):
        print("minimal root: %s (cached; made from %s)" % (tar, made_from))
        return tar
    os.makedirs(cache, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=cache) as tmp:
        root = os.path.join(tmp, "root")
        sh(["debootstrap", "--variant=minbase", SUITE, root, MIRROR])
        sh(["tar", "-C", root, "-cf", tar + ".part", "."])
        os.replace(tar + ".part", tar)
    print("minimal root: %s (made now from %s)" % (tar, made_from))
    return tar


def repack(deb, out_dir, version, newer):
    """The package at `newer`, its exact dependencies on its siblings moved along."""
    with tempfile.TemporaryDirectory() as tmp:
        tree = os.path.join(tmp, "p")
        sh(["dpkg-deb", "-R", deb, tree])
        control = os.path.join(tree, "DEBIAN", "control")
        with open(control) as f:
            text = f.read()
        text = re.sub(r"^Version: .*$", "Version: " + newer, text, flags=re.M)
        text = text.replace("(= %s)" % version, "(= %s)" % newer)
        with open(control, "w") as f:
            f.write(text)
        name = os.path.basename(deb).replace("_%s_" % version, "_%s_" % newer)
        sh(["dpkg-deb", "--build", "-Zxz", tree, os.path.join(out_dir, name)])


def publish(repo):
    packages = sh(["apt-ftparchive", "packages", "."], cwd=repo)
    with open(os.path.join(repo, "Packages"), "w") as f:
        f.write(packages)
    release = sh(["apt-ftparchive", "release", "."], cwd=repo)
    with open(os.path.join(repo, "Release"), "w") as f:
        f.write(release)


def simulated(root, *args):
    """Packages apt would install for `args`, and their installed size in KiB."""
    sim = root.run("apt-get", "install", "-s", *args)
    names = re.findall(r"^Inst (\S+) ", sim, re.M)
    size = 0
    if names:
        shown = root.run("apt-cache", "show", "--no-all-versions", *names)
        size = sum(int(v) for v in re.findall(r"^Installed-Size: (\d+)", shown, re.M))
    return names, size


def play_to_a_high_score(root, work):
    game = os.path.join(work, "game-in-root")
    with open(game, "w") as f:
        f.write("#!/bin/sh\nexec chroot '%s' env HOME=/root /usr/games/kipra-bendera \"$@\"\n" % root.path)
    os.chmod(game, 0o755)
    d = kbdriver.Driver(game, "/usr/share/kipra-bendera", "upgrade", args=["--seed", "7"], data=DATA)
    try:
        problems, score = quiz_bot.play_round(d)
    finally:
        d.close()
    for p in problems:
        check(False, "the quiz in the root: " + p)
    return score


def high_score(root):
    db = os.path.join(root.path, DATA.lstrip("/"), "settings.sqlite")
    if not os.path.isfile(db):
        return None
    con = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
    try:
        row = con.execute("SELECT value FROM settings WHERE key = 'HighTebakCepat'").fetchone()
    finally:
        con.close()
    return None if row is None else int(row[0])


def megabytes(kib):
    return "%.1f MB" % (kib * 1024 / 1e6)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--debs", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--skip-unless-env")
    a = ap.parse_args()
    if a.skip_unless_env and not os.environ.get(a.skip_unless_env):
        print("skipped: set %s=1 to run the upgrade in a minimal Debian root" % a.skip_unless_env)
        return 77
    if os.geteuid() != 0:
        print("skipped: the minimal root needs root (debootstrap, chroot, mount)")
        return 77
    newer = a.version + "+b1"
    tar = minbase_tar()
    work = tempfile.mkdtemp(prefix="kb-upgrade-")
    root = Root(os.path.join(work, "root"))
    try:
        os.makedirs(root.path)
        sh(["tar", "-C", root.path, "-xf", tar])
        shutil.copy("/etc/resolv.conf", os.path.join(root.path, "etc/resolv.conf"))
        repo = os.path.join(root.path, "srv/kb")
        os.makedirs(repo)
        for name in PACKAGES:
            for deb in glob.glob(os.path.join(a.debs, "%s_%s_*.deb" % (name, a.version))):
                shutil.copy(deb, repo)
        publish(repo)
        with open(os.path.join(root.path, "etc/apt/sources.list.d/kb.list"), "w") as f:
            f.write("deb [trusted=yes] file:/srv/kb ./\n")
        root.mount()
        root.run("apt-get", "update", "-q")
        base = root.installed()
        base_usr = root.usr_tree()

        with_recs, with_size = simulated(root, "kipra-bendera")
        without_recs, without_size = simulated(root, "--no-install-recommends", "kipra-bendera")
        print("apt-get install kipra-bendera on %s minbase (%d packages):" % (SUITE, len(base)))
        print("  with Recommends: %d packages, %s" % (len(with_recs), megabytes(with_size)))
        print("  without Recommends: %d packages, %s" % (len(without_recs), megabytes(without_size)))
        root.run("apt-get", "install", "-y", "-q", "--no-install-recommends", "kipra-bendera")
        now = root.installed()
        added = sorted(set(now) - set(base))
        added_kib = sum(now[p][1] for p in added)
        print("  installed: %d packages, %s: %s" % (len(added), megabytes(added_kib), " ".join(added)))
        check(set(added) == set(without_recs), "apt installed %s, its simulation said %s"
              % (sorted(set(added) ^ set(without_recs)), "the rest"))
        check(added_kib <= LIMIT_KB, "%s installed without Recommends, more than 150 MB" % megabytes(added_kib))
        for heavy in ("kipra-bendera-webview", "libwebkit2gtk-4.1-0", "openjdk-17-jre-headless"):
            check(heavy not in now, "%s came without Recommends" % heavy)
        check("kipra-bendera-webview" in with_recs, "Recommends bring the web view: %s" % with_recs[:5])

        score = play_to_a_high_score(root, work)
        kept = high_score(root)
        print("high score after the quiz: %s (the bot counted %d)" % (kept, score))
        check(score > 0 and kept == score, "stored high score %s, the bot scored %d" % (kept, score))

        for deb in glob.glob(os.path.join(repo, "*_%s_*.deb" % a.version)):
            repack(deb, repo, a.version, newer)
        publish(repo)
        root.run("apt-get", "update", "-q")
        print(root.run("apt-get", "upgrade", "-y", "-q").strip().splitlines()[-1])
        now = root.installed()
        for name in ("kipra-bendera", "kipra-bendera-data"):
            check(now.get(name, ("-",))[0] == newer, "%s at %s after the upgrade" % (name, now.get(name)))
        after = high_score(root)
        print("high score after the upgrade to %s: %s" % (newer, after))
        check(after == score, "the upgrade left the high score at %s, it was %d" % (after, score))
        root.run("/usr/games/kipra-bendera", "--headless", "--data-dir", DATA, "-e", "wait 10", "-e", "quit")
        check(high_score(root) == score, "a start after the upgrade changed the high score")

        root.run("apt-get", "purge", "-y", "-q", "kipra-bendera", "kipra-bendera-data")
        root.run("apt-get", "autoremove", "--purge", "-y", "-q")
        left = sorted(p for p in root.usr_tree() if "kipra" in p)
        check(not left, "left under /usr after the purge: %s" % left[:10])
        changed = sorted(root.usr_tree() ^ base_usr)
        check(not changed, "/usr differs from before the install: %s" % changed[:10])
        check(set(root.installed()) == set(base), "packages left after the purge: %s"
              % sorted(set(root.installed()) ^ set(base)))
        print("after the purge: nothing of the game under /usr; /usr as before the install")
    finally:
        root.unmount()
        busy = root.still_mounted()
        if busy:
            print("left %s in place: %s still mounted" % (work, busy))
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
