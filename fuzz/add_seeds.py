#!/usr/bin/env python3
"""Adds a few inputs of a grown work corpus to a target's committed corpus: those that reach the
most code the committed corpus does not (greedily, smallest first among equals), so that the
committed corpus, which CTest replays, stays small.

  fuzz/add_seeds.py TARGET [COUNT] [MIN_NEW_EDGES]     defaults: 8 files, 3 new edges each

Reads build-asan/fuzz/work/TARGET (KB_FUZZ_BUILD changes the build folder) through libFuzzer's
merge pass, which records the coverage edges of every input in a control file.
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    target = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    min_gain = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.join(root, os.environ.get("KB_FUZZ_BUILD", "build-asan"))
    binary = os.path.join(build, "fuzz", "fuzz_" + target)
    committed = os.path.join(root, "fuzz", "corpus", target)
    work = os.path.join(build, "fuzz", "work", target)

    with tempfile.TemporaryDirectory() as scratch:
        control = os.path.join(scratch, "control")
        out = os.path.join(scratch, "out")
        os.mkdir(out)
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        subprocess.run([binary, "-merge=1", "-merge_control_file=" + control, "-rss_limit_mb=512",
                        "-timeout=5", out, committed, work],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, check=True)
        with open(control) as f:
            lines = f.read().splitlines()
        files = int(lines[0])
        paths = lines[2:2 + files]
        edges = {}
        for line in lines[2 + files:]:
            if line.startswith("COV "):
                parts = line.split()
                edges[int(parts[1])] = set(map(int, parts[2:]))

    def digest(path):
        with open(path, "rb") as f:
            return hashlib.sha1(f.read()).hexdigest()

    # The merge lists an input once however many folders hold it: a committed input may appear
    # under the work corpus's path.
    committed_digests = {digest(os.path.join(committed, n)) for n in os.listdir(committed)}
    known = set()
    candidates = []
    for i, path in enumerate(paths):
        if os.path.dirname(path) == committed or digest(path) in committed_digests:
            known |= edges.get(i, set())
        else:
            candidates.append(i)
    picked = []
    while len(picked) < count:
        best, best_gain = None, 0
        for i in candidates:
            gain = len(edges.get(i, set()) - known)
            size = os.path.getsize(paths[i])
            if gain > best_gain or (gain == best_gain and best is not None and gain > 0
                                    and size < os.path.getsize(paths[best])):
                best, best_gain = i, gain
        if best is None or best_gain < min_gain:
            break
        known |= edges[best]
        candidates.remove(best)
        picked.append((best, best_gain))
    for i, gain in picked:
        with open(paths[i], "rb") as f:
            data = f.read()
        name = "grown-" + hashlib.sha1(data).hexdigest()[:12]
        shutil.copyfile(paths[i], os.path.join(committed, name))
        print(f"{target}: {name} ({len(data)} bytes, {gain} new edges)")
    if not picked:
        print(f"{target}: nothing reaches {min_gain} or more new edges")
    return 0


if __name__ == "__main__":
    sys.exit(main())
