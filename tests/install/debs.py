#!/usr/bin/env python3
"""Builds the Debian packages the way a maintainer does: the tracked files of the tree copied
into a clean folder of their own (no build folder, no local leftovers), then
`dpkg-buildpackage -us -uc` there: the source package (which lintian checks too) and the binary
packages, as `-b` alone builds them. The packages land in OUT, with SHA256SUMS of the .deb files.

    debs.py --source TREE --out OUT [--jobs N]
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys


def tracked_files(source):
    """The files git tracks, plus those not yet committed but not ignored (a change under test);
    without git, every file outside the build folders."""
    if os.path.isdir(os.path.join(source, ".git")) or os.path.isfile(os.path.join(source, ".git")):
        r = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                           stdout=subprocess.PIPE, check=True)
        return [p for p in r.stdout.decode().split("\0") if p and os.path.lexists(os.path.join(source, p))]
    files = []
    for top, dirs, names in os.walk(source):
        dirs[:] = [d for d in dirs if not (top == source and (d.startswith("build") or d.startswith(".")))]
        files += [os.path.relpath(os.path.join(top, n), source) for n in names]
    return files


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def build(source, out, jobs, log):
    """Returns {file name: sha256} of the .deb files built into `out`."""
    shutil.rmtree(out, ignore_errors=True)
    src = os.path.join(out, "kipra-bendera")
    for rel in tracked_files(source):
        dst = os.path.join(src, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(os.path.join(source, rel), dst, follow_symlinks=False)
    env = dict(os.environ)
    env["DEB_BUILD_OPTIONS"] = "parallel=%d" % jobs
    with open(log, "w") as f:
        r = subprocess.run(["dpkg-buildpackage", "-us", "-uc"], cwd=src, stdout=f, stderr=subprocess.STDOUT,
                           env=env)
    if r.returncode != 0:
        with open(log) as f:
            sys.stderr.write(f.read()[-6000:])
        raise SystemExit("dpkg-buildpackage failed (exit %d); the whole log is %s" % (r.returncode, log))
    sums = {n: sha256(os.path.join(out, n)) for n in sorted(os.listdir(out)) if n.endswith(".deb")}
    with open(os.path.join(out, "SHA256SUMS"), "w") as f:
        f.writelines("%s  %s\n" % (h, n) for n, h in sums.items())
    return sums


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args()
    out = os.path.abspath(a.out)
    sums = build(os.path.abspath(a.source), out, a.jobs, out + ".log")
    for n, h in sums.items():
        print("%s  %s" % (h, n))


if __name__ == "__main__":
    main()
