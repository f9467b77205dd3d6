#!/usr/bin/env python3
"""Builds the game's asset tree.

    build_assets.py --out DIR --work DIR --password-file F --marker-file F [--jobs N]
                    [--python-cairo PY] [--contact-sheet PNG]

Flags (rsvg-convert from svg-country-flags), voices (espeak-ng, Festival), effects and music
(sox), every sound then brought to its kind's loudness (ffmpeg's EBU R128 meter), fonts
(Debian font packages), the data files of internal/data/ and, when the pictures script is there,
every drawn picture. Ends with manifest.tsv (every file and its size).
Intermediate files and caches live in the work folder; the source tree is never written.
With --cache DIR a tree built before from the same sources, settings and tools is copied from
DIR instead, and the per-file caches of the voices and the loudness stage live there too
(treecache.py).
"""

import argparse
import concurrent.futures
import glob
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS_SRC = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import catalogue  # noqa: E402
import datafiles  # noqa: E402
import fonts  # noqa: E402
import flags  # noqa: E402
import languages  # noqa: E402
import loudness  # noqa: E402
import names  # noqa: E402
import readings  # noqa: E402
import words  # noqa: E402
import sounds  # noqa: E402
import treecache  # noqa: E402
import voices  # noqa: E402

# (command, what to install when it is missing)
TOOLS = [
    ("rsvg-convert", "the Debian package librsvg2-bin"),
    ("espeak-ng", "the Debian package espeak-ng"),
    ("festival", "the Debian packages festival and festvox-us-slt-hts"),
    ("sox", "the Debian packages sox and libsox-fmt-all"),
    ("npm", "the Debian package npm"),
    ("zip", "the Debian package zip"),
    ("msgfmt", "the Debian package gettext"),
    ("ffmpeg", "the Debian package ffmpeg"),
    ("kakasi", "the Debian package kakasi"),
]

# The top folders of the tree; everything the game reads lies under one of them.
ASSET_TOP = ["gfx", "sfx", "fonts", "splash", "internal", "locale"]

FONTS = [
    # (shipped name, Debian file, package)
    ("fonts/Dimbo.ttf", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
     "fonts-comic-neue"),
    ("splash/fonts/glenbold.ttf", "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
     "fonts-quicksand"),
]


def fail(sentence):
    sys.stderr.write("asset build: %s\n" % sentence)
    sys.exit(1)


def check_tools():
    for tool, package in TOOLS:
        if shutil.which(tool) is None:
            fail("%s is missing: install %s (scripts/setup.sh does)." % (tool, package))
    voice_dirs = ["/usr/share/festival/voices/us/cmu_us_slt_arctic_hts"]
    if not any(os.path.isdir(d) for d in voice_dirs):
        fail("Festival's voice cmu_us_slt_arctic_hts is missing: install the Debian package "
             "festvox-us-slt-hts (scripts/setup.sh does).")
    for _, path, package in FONTS:
        if not os.path.exists(path):
            fail("%s is missing: install the Debian package %s (scripts/setup.sh does)."
                 % (path, package))
    probe = subprocess.run(["sox", "-h"], capture_output=True, text=True).stdout
    if " vorbis" not in probe and " ogg" not in probe:
        fail("sox cannot write OGG Vorbis: install the Debian package libsox-fmt-all.")


def npm_modules(work):
    """npm ci in a copy under the build folder, redone only when the lock file changes."""
    npm_dir = os.path.join(work, "npm")
    os.makedirs(npm_dir, exist_ok=True)
    lock_src = os.path.join(ASSETS_SRC, "package-lock.json")
    stamp = os.path.join(npm_dir, "node_modules", ".kb-lock")
    with open(lock_src, "rb") as f:
        lock = f.read()
    if os.path.exists(stamp):
        with open(stamp, "rb") as f:
            if f.read() == lock:
                return os.path.join(npm_dir, "node_modules")
    for name in ("package.json", "package-lock.json"):
        shutil.copyfile(os.path.join(ASSETS_SRC, name), os.path.join(npm_dir, name))
    r = subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--ignore-scripts",
                        "--loglevel=error"], cwd=npm_dir)
    if r.returncode != 0:
        fail("npm ci failed for assets/package-lock.json: the npm registry must be reachable "
             "(packages svg-country-flags and fluentui-emoji).")
    with open(stamp, "wb") as f:
        f.write(lock)
    return os.path.join(npm_dir, "node_modules")


def build_flags(out, work, node_modules, pool):
    fitted = os.path.join(work, "flags")
    os.makedirs(fitted, exist_ok=True)
    jobs = []
    for c in catalogue.countries():
        svg = flags.source_svg(node_modules, c.iso)
        if not os.path.exists(svg):
            fail("no flag drawing for %d/%d/%d (%s)" % (c.benua, c.bagian, c.n, c.iso))
        jobs.append(pool.submit(flags.render, svg, os.path.join(out, c.flag), fitted))
    for j in jobs:
        j.result()


def build_voices(out, cache_dir, pool, jobs, shown):
    """Every name is spoken as it is shown (respelt for the engine only where say_as.tsv says);
    the prompts and titles as prompts.tsv writes them."""
    say_as = names.say_as()
    per_lang = {}
    for lang in languages.codes():
        def say(text):
            return say_as.get((lang, text), text)
        jobs_ = per_lang.setdefault(lang, [])
        for c in catalogue.countries():
            jobs_.append((say(shown[lang][c.key]), os.path.join(out, catalogue.voice_file(c.sound, lang))))
        for r in catalogue.regions():
            jobs_.append((say(shown[lang][r.key]), os.path.join(out, catalogue.voice_file(r.sound, lang))))
        for b, word in catalogue.CONTINENTS.items():
            jobs_.append((say(shown[lang][(b, 0, 0)]),
                          os.path.join(out, catalogue.voice_file("sfx/benua_" + word.lower(), lang))))
        cat = words.catalogue_of(lang)
        for p in catalogue.prompts():
            jobs_.append((cat.get(p.spoken["id"], words.VOICE), os.path.join(out, catalogue.voice_file(p.name, lang))))
    engines = {l.code: (l.engine, l.voice) for l in languages.all()}
    # Chinese and Japanese are given to the engine in the letters it reads (readings.py).
    for lang, items in per_lang.items():
        said = readings.for_engine(lang, engines[lang][1], [t for t, _ in items])
        per_lang[lang] = [(t, path) for t, (_, path) in zip(said, items)]
    voices.build(per_lang, engines, cache_dir, pool, batches=max(1, jobs))


def build_fonts(out):
    for name, path, _ in FONTS:
        target = os.path.join(out, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(path, target)


def add_to_language_list(out, code, paths):
    """Appends paths to internal/data/pictures_<code>.txt, the files with a form of their own in
    that language (the list is started when the language has no pictures of its own)."""
    path = os.path.join(out, "internal", "data", "pictures_%s.txt" % code)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    start = not os.path.exists(path)
    with open(path, "a", encoding="utf-8") as f:
        if start:
            f.write("# Files with a form in this language (%s): each lies at the same path with\n"
                    "# \"%s/\" after its top folder.\n" % (code, code))
        for p in paths:
            f.write(p.replace("/%s/" % code, "/", 1) + "\n")


def start_pictures(out, work, node_modules, python_cairo, jobs):
    """The drawn pictures come from their own script (assets/pictures/), which runs beside
    the rest of the build; no script there yet means no drawn pictures. The captions it drew
    (with their sizes and plates) are left in the work folder for the asset checks."""
    script = os.path.join(ASSETS_SRC, "pictures", "make_pictures.py")
    if not os.path.exists(script):
        return None
    return subprocess.Popen([python_cairo, script, "--out", out, "--node-modules", node_modules,
                             "--jobs", str(jobs),
                             "--captions", os.path.join(work, "pictures_captions.tsv")])


def write_manifest(out):
    rows = []
    for top in ASSET_TOP:
        for dirpath, _, filenames in os.walk(os.path.join(out, top)):
            for name in filenames:
                full = os.path.join(dirpath, name)
                rows.append((os.path.relpath(full, out), os.path.getsize(full)))
    rows.sort()
    total = sum(s for _, s in rows)
    tmp = os.path.join(out, "manifest.tsv.part")
    with open(tmp, "w") as f:
        f.write("# path\tbytes  (%d files, %d bytes in all)\n" % (len(rows), total))
        for rel, size in rows:
            f.write("%s\t%d\n" % (rel, size))
    os.replace(tmp, os.path.join(out, "manifest.tsv"))
    return len(rows), total


def cache_tools(python_cairo, refilter):
    """Everything from the system the tree is built with, for the cache's keys."""
    paths = [shutil.which(tool) for tool, _ in TOOLS]
    paths += [path for _, path, _ in FONTS]
    paths += ["/usr/share/festival/voices/us/cmu_us_slt_arctic_hts", names.DEFAULT_CLDR,
              shutil.which(python_cairo) or python_cairo, refilter]
    # the faces of the other scripts, the readings given to the voices, the caption shaper and
    # the font subsetter
    paths += [f.path for f in fonts.faces().values()] + [fonts.LATIN_FILE, readings.UNIHAN]
    paths += glob.glob("/usr/lib/*/girepository-1.0/Pango*-1.0.typelib")
    for module in ("cairo", "fontTools", "gi"):
        r = subprocess.run([python_cairo, "-c", "import %s; print(%s.__file__)" % (module, module)],
                           capture_output=True, text=True)
        if r.returncode == 0:
            paths.append(r.stdout.strip())
    return treecache.tools_fingerprint(paths)


def read_manifest_totals(out):
    """(files, bytes) of a tree, from its manifest."""
    with open(os.path.join(out, "manifest.tsv")) as f:
        sizes = [int(line.rsplit("\t", 1)[1]) for line in f if not line.startswith("#")]
    return len(sizes), sum(sizes)


def refilter_pictures(out, tool, jobs):
    """Every PNG of the tree rewritten without row filters (faster to decode), in batches."""
    pngs = sorted(os.path.join(d, n) for top in ASSET_TOP for d, _, names in os.walk(os.path.join(out, top))
                  for n in names if n.endswith(".png"))
    batches = [pngs[i::jobs] for i in range(jobs) if pngs[i::jobs]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda b: subprocess.run([tool] + b).returncode, batches))
    if any(results):
        fail("some pictures could not be rewritten (see above).")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--password-file", required=True)
    ap.add_argument("--marker-file", required=True)
    ap.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    ap.add_argument("--python-cairo", default="/usr/bin/python3")
    ap.add_argument("--contact-sheet", default="")
    ap.add_argument("--refilter", default="", help="tool that rewrites PNG files without row filters")
    ap.add_argument("--cache", default="", help="folder kept between builds: whole trees by what they "
                    "were built from, and the voices' and loudness stage's per-file caches")
    args = ap.parse_args()

    started = time.monotonic()
    check_tools()
    out = os.path.abspath(args.out)
    work = os.path.abspath(args.work)
    # The asset folders start empty, so nothing stale survives a renamed or removed asset.
    # Only they are emptied: the same folder also holds the build system's own files.
    for top in ASSET_TOP:
        shutil.rmtree(os.path.join(out, top), ignore_errors=True)
    if os.path.exists(os.path.join(out, "manifest.tsv")):
        os.remove(os.path.join(out, "manifest.tsv"))
    os.makedirs(out, exist_ok=True)
    os.makedirs(work, exist_ok=True)
    jobs = max(1, args.jobs)
    voices_cache = os.path.join(work, "voices")
    loudness_cache = os.path.join(work, "loudness")
    if args.cache:
        cache = os.path.abspath(args.cache)
        tools = cache_tools(args.python_cairo, args.refilter)
        key = treecache.tree_key(treecache.source_files(ASSETS_SRC, words.PO_DIR),
                                 [args.password_file, args.marker_file], tools,
                                 ["contact-sheet" if args.contact_sheet else "no-contact-sheet"])
        if treecache.fetch(cache, key, out, work, ASSET_TOP + ["manifest.tsv"]):
            npm_modules(work)  # the asset checks read the drawings' sources
            files, total = read_manifest_totals(out)
            print("asset build: %d files, %.2f MB, copied from %s in %.1f s"
                  % (files, total / 1e6, os.path.join(cache, "tree", key), time.monotonic() - started))
            return
        steps = os.path.join(cache, "steps", treecache.steps_key(tools))
        voices_cache = os.path.join(steps, "voices")
        loudness_cache = os.path.join(steps, "loudness")

    shown = names.shown_names()
    names.write_tsv(shown, os.path.join(work, "names.tsv"))
    node_modules = npm_modules(work)
    pictures = start_pictures(out, work, node_modules, args.python_cairo, jobs)
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool, \
                concurrent.futures.ThreadPoolExecutor(max_workers=1) as coordinator:
            # The voices are the longest part; start them first and do the rest beside them.
            # Their coordinator waits on the pool, so it must not take one of the pool's workers.
            voice_job = coordinator.submit(build_voices, out, voices_cache, pool, jobs, shown)
            build_flags(out, work, node_modules, pool)
            sounds.make_effects(os.path.join(work, "sounds"), out)
            sounds.make_jingle(os.path.join(work, "sounds"), out)
            sounds.make_music(os.path.join(work, "sounds"), out)
            build_fonts(out)
            words.compile_all(out)
            datafiles.build(out, work, args.password_file, args.marker_file)
            voice_job.result()
        # Every sound made above, by whichever part, goes through the loudness stage.
        loudness.run(out, loudness_cache, jobs,
                     report_path=os.path.join(work, "loudness.tsv"))
    except BaseException:
        # a failed build leaves no drawing process behind and no manifest, so it runs again
        if pictures is not None:
            pictures.kill()
            pictures.wait()
        raise
    if pictures is not None and pictures.wait() != 0:
        fail("the pictures script failed (see above).")
    # The faces of the scripts Comic Neue lacks; each is listed with the language's pictures,
    # so the game takes it in that language (after the pictures script wrote the lists).
    for code, paths in fonts.build(out, os.path.join(work, "fonts"), shown).items():
        add_to_language_list(out, code, paths)
    if args.contact_sheet:
        r = subprocess.run([args.python_cairo, os.path.join(HERE, "contact_sheet.py"),
                            "--assets", out, "--out", args.contact_sheet])
        if r.returncode != 0:
            fail("the flag contact sheet could not be drawn (see above).")
    if args.refilter:
        refilter_pictures(out, args.refilter, jobs)
    files, total = write_manifest(out)
    if args.cache:
        treecache.store(cache, key, out, work, ASSET_TOP + ["manifest.tsv"],
                        sorted(n for n in os.listdir(work) if os.path.isfile(os.path.join(work, n))))
    print("asset build: %d files, %.2f MB, %.1f s with %d jobs"
          % (files, total / 1e6, time.monotonic() - started, jobs))


if __name__ == "__main__":
    main()
