"""The asset build's cache outside the build folder (build_assets.py --cache DIR; CI keeps it
in KB_CACHE/assets). A fresh checkout then copies a tree built before instead of speaking,
drawing and measuring everything again.

    DIR/tree/KEY/out/     a whole built tree (the asset folders and manifest.tsv)
    DIR/tree/KEY/work/    the files the build leaves in its work folder for the asset checks
    DIR/steps/TOOLS/      the per-file caches of the voices and the loudness stage

KEY covers everything the tree is built from: every file under assets/ and the word
catalogues po/*.po, the archive settings, the picture rewriting tool, and the tools with the
Debian packages they come from and everything those packages depend on (with versions).
TOOLS covers only the tools and packages: the per-file entries carry their own inputs in their
names, but a newer speech engine or encoder must not reuse what an older one made.
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys

KEEP_TREES = 3  # the most recently used trees kept; older ones are removed


def _file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def source_files(assets_src, po_dir):
    """(name, path) of every file the tree is built from, in a fixed order."""
    found = []
    for dirpath, dirnames, filenames in os.walk(assets_src):
        dirnames[:] = sorted(d for d in dirnames if d not in ("__pycache__", "node_modules"))
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            found.append(("assets/" + os.path.relpath(path, assets_src), path))
    if os.path.isdir(po_dir):
        for name in sorted(os.listdir(po_dir)):
            if name.endswith(".po"):
                found.append(("po/" + name, os.path.join(po_dir, name)))
    return found


def _installed_packages():
    """{name: (version, [dependency groups], [provided names])} from dpkg, or None."""
    fmt = "${Package}\t${Version}\t${db:Status-Abbrev}\t${Provides}\t${Pre-Depends}, ${Depends}\n"
    try:
        r = subprocess.run(["dpkg-query", "-W", "-f", fmt], capture_output=True, text=True)
    except OSError:
        return None
    if r.returncode != 0:
        return None
    packages = {}
    for line in r.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) != 5 or not parts[2].startswith("ii"):
            continue
        name, version, _, provides, depends = parts
        groups = [[re.sub(r"[\s(:].*", "", alt.strip()) for alt in group.split("|")]
                  for group in depends.split(",") if group.strip()]
        provided = [re.sub(r"[\s(:].*", "", p.strip()) for p in provides.split(",") if p.strip()]
        packages[name] = (version, groups, provided)
    return packages


def _owners(paths):
    """{path: package} for the paths dpkg knows."""
    if not paths:
        return {}
    r = subprocess.run(["dpkg-query", "-S"] + paths, capture_output=True, text=True)
    owners = {}
    for line in r.stdout.splitlines():
        if line.startswith("diversion "):
            continue
        pkgs, sep, path = line.partition(": ")
        if sep and path in paths:
            owners[path] = pkgs.split(",")[0].strip().split(":")[0]
    return owners


def tools_fingerprint(tool_paths):
    """Lines naming each tool (a program, font or data file the build reads from the system)
    by the Debian package it comes from, and every package those depend on, with versions.
    A file no package owns is named by its bytes."""
    real = sorted({os.path.realpath(p) for p in tool_paths if p})
    packages = _installed_packages()
    owners = _owners(real) if packages is not None else {}
    lines = []
    roots = []
    for path in real:
        if path in owners:
            roots.append(owners[path])
        elif os.path.isfile(path):
            # by name and bytes only: a tool built in the checkout lies in another folder in each
            lines.append("file %s %s" % (os.path.basename(path), _file_digest(path)))
        else:
            lines.append("path %s" % path)
    if packages:
        providers = {}
        for name, (_, _, provided) in packages.items():
            for p in provided:
                providers.setdefault(p, []).append(name)
        seen = set()
        todo = list(roots)
        while todo:
            name = todo.pop()
            for real_name in [name] if name in packages else providers.get(name, []):
                if real_name in seen:
                    continue
                seen.add(real_name)
                for group in packages[real_name][1]:
                    todo.extend(group)
        lines += ["package %s %s" % (n, packages[n][0]) for n in sorted(seen)]
    lines.append("python %s" % sys.version.split()[0])
    return lines


def tree_key(sources, settings, tool_lines, options):
    """The name of a tree built from these sources, settings files, tools and options."""
    h = hashlib.sha256()
    h.update(b"kipra-bendera asset tree 1\n")
    for name, path in sources:
        h.update(("source %s %s\n" % (name, _file_digest(path))).encode())
    for path in settings:
        h.update(("setting %s\n" % _file_digest(path)).encode())
    for line in tool_lines:
        h.update((line + "\n").encode())
    for option in options:
        h.update(("option %s\n" % option).encode())
    return h.hexdigest()[:32]


def steps_key(tool_lines):
    h = hashlib.sha256()
    h.update(b"kipra-bendera asset steps 1\n")
    for line in tool_lines:
        h.update((line + "\n").encode())
    return h.hexdigest()[:32]


def _copy_into(src_dir, dst_dir, names):
    for name in names:
        src = os.path.join(src_dir, name)
        dst = os.path.join(dst_dir, name)
        if os.path.isdir(src):
            shutil.copytree(src, dst, dirs_exist_ok=True)
        elif os.path.exists(src):
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(src, dst)


def fetch(cache_dir, key, out, work, tops):
    """Copies a cached tree into out (its asset folders and manifest.tsv) and its work files
    into work. False when the cache has no such tree."""
    entry = os.path.join(cache_dir, "tree", key)
    if not os.path.exists(os.path.join(entry, "out", "manifest.tsv")):
        return False
    _copy_into(os.path.join(entry, "out"), out, [t for t in tops if t != "manifest.tsv"])
    work_src = os.path.join(entry, "work")
    _copy_into(work_src, work, sorted(os.listdir(work_src)))
    # the manifest last: a copy cut short leaves none, so the build runs again
    _copy_into(os.path.join(entry, "out"), out, ["manifest.tsv"])
    os.utime(entry)
    return True


def store(cache_dir, key, out, work, tops, work_files):
    """Keeps the tree just built (and the named files of its work folder) under its key. A
    tree another build stored meanwhile is kept as it is."""
    trees = os.path.join(cache_dir, "tree")
    entry = os.path.join(trees, key)
    if os.path.exists(entry):
        return
    os.makedirs(trees, exist_ok=True)
    part = "%s.part-%d" % (entry, os.getpid())
    shutil.rmtree(part, ignore_errors=True)
    _copy_into(out, os.path.join(part, "out"), tops)
    os.makedirs(os.path.join(part, "work"), exist_ok=True)
    _copy_into(work, os.path.join(part, "work"), [n for n in work_files if os.path.isfile(os.path.join(work, n))])
    try:
        os.rename(part, entry)
    except OSError:
        shutil.rmtree(part, ignore_errors=True)
    _prune(trees)


def _prune(trees):
    entries = [os.path.join(trees, n) for n in os.listdir(trees) if ".part-" not in n]
    entries.sort(key=os.path.getmtime, reverse=True)
    for old in entries[KEEP_TREES:]:
        shutil.rmtree(old, ignore_errors=True)
