#!/usr/bin/env python3
"""Makes the folder a web server hosts (build-web/web/) from the linker's output and the asset tree.

- The asset tree is split into packs: one a language (the folders and files that belong to that
  language, after the patterns given with --language-path, "{L}" standing for the code) and one
  shared by all, so that a visit fetches only its own language's voices and pictures.
- Every file that changes with the build gets its content's hash in its name (versioned names):
  a server may let browsers keep them for ever, and a new build never meets a stale copy.
- index.html is the page template with the list of those files (names, sizes, the languages and
  the words of each) filled in; one web app manifest a language; the icons from icon.svg.
- Every file that gains from it is stored beside itself compressed, as NAME.br and NAME.gz, for a
  server that sends those as they are.

A pack is a 4-byte little-endian length N, N bytes of JSON [[path, size], ...] and the files'
bytes one after another in that order.

  web_dist.py --link DIR --name NAME --page DIR --assets DIR --out DIR [--language-path P ...]
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys

# Versioned names look like "name.0123456789.ext"; the page and the service worker know them so.
HASH_LEN = 10
# Files the browser keeps under their own name (revalidated on each visit, never versioned).
PAGE_FILES = ["play.svg", "sw.js"]
COMPRESSED_EXT = {".html", ".js", ".wasm", ".pack", ".svg", ".webmanifest", ".json"}


def fail(message):
    print(f"web_dist: {message}", file=sys.stderr)
    sys.exit(1)


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:HASH_LEN]


def versioned(name, data):
    stem, dot, ext = name.partition(".")
    return f"{stem}.{content_hash(data)}.{ext}"


def asset_files(root):
    files = []
    for base, dirs, names in os.walk(root):
        dirs.sort()
        for n in sorted(names):
            full = os.path.join(base, n)
            files.append(os.path.relpath(full, root).replace(os.sep, "/"))
    return files


def language_of(path, patterns, languages):
    """The language whose pattern matches the path, or None for a file every language shares."""
    for lang in languages:
        for p in patterns:
            q = p.replace("{L}", lang)
            if path == q or (q.endswith("/") and path.startswith(q)):
                return lang
    return None


def find_languages(files, patterns):
    """Language codes the tree holds: what stands for {L} in the paths that match the first
    pattern (a language is there when its voices are)."""
    found = set()
    for p in patterns[:1]:
        head, _, tail = p.partition("{L}")
        rx = re.compile(re.escape(head) + r"([a-z]{2,3})" + re.escape(tail) + ("" if tail.endswith("/") else "$"))
        for f in files:
            m = rx.match(f)
            if m:
                found.add(m.group(1))
    return found


def make_pack(root, paths):
    index = []
    body = bytearray()
    for p in paths:
        with open(os.path.join(root, p), "rb") as f:
            data = f.read()
        index.append([p, len(data)])
        body += data
    head = json.dumps(index, separators=(",", ":")).encode()
    return struct.pack("<I", len(head)) + head + bytes(body)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def compress(path, brotli):
    """NAME.br and NAME.gz beside NAME, when they are older than it."""
    mtime = os.path.getmtime(path)
    gz = path + ".gz"
    if not os.path.exists(gz) or os.path.getmtime(gz) < mtime:
        with open(path, "rb") as f:
            data = f.read()
        # mtime=0: the same input gives the same bytes.
        write_if_changed(gz, gzip.compress(data, 9, mtime=0))
    br = path + ".br"
    if not os.path.exists(br) or os.path.getmtime(br) < mtime:
        subprocess.run([brotli, "-q", "11", "-f", "-o", br, path], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--link", required=True, help="the linker's output folder")
    ap.add_argument("--name", required=True, help="the program's name (NAME.js, NAME.wasm, NAME.worker.js)")
    ap.add_argument("--page", required=True, help="the page's sources (index.html, words.json, ...)")
    ap.add_argument("--assets", required=True, help="the asset tree")
    ap.add_argument("--out", required=True)
    ap.add_argument("--language-path", action="append", default=[],
                    help='a path of one language, "{L}" for its code; a trailing / for a folder')
    ap.add_argument("--default-language", default="id")
    ap.add_argument("--keep", action="append", default=[], help="a file of the folder another step makes")
    ap.add_argument("--brotli", default="brotli")
    ap.add_argument("--rsvg", default="rsvg-convert")
    a = ap.parse_args()

    os.makedirs(a.out, exist_ok=True)
    with open(os.path.join(a.page, "words.json"), encoding="utf-8") as f:
        words = json.load(f)

    files = asset_files(a.assets)
    if "manifest.tsv" not in files:
        fail(f"{a.assets} holds no manifest.tsv: not an asset tree")
    languages = sorted(find_languages(files, a.language_path) | {a.default_language},
                       key=lambda l: (l != a.default_language, l))
    if a.default_language not in words:
        fail(f"{os.path.join(a.page, 'words.json')} has no words for the language \"{a.default_language}\"")
    # A language without its own loading words and manifest names borrows English's (else the
    # first language's), as the page does.
    fallback = words.get("en", words[a.default_language])
    words = {lang: words.get(lang, fallback) for lang in languages}

    made = {}  # key -> (versioned name, bytes)

    def put(key, name, data):
        vname = versioned(name, data)
        write_if_changed(os.path.join(a.out, vname), data)
        made[key] = {"url": vname, "size": len(data)}

    by_lang = {None: []}
    for lang in languages:
        by_lang[lang] = []
    for p in files:
        by_lang[language_of(p, a.language_path, languages)].append(p)
    put("assets", "assets.pack", make_pack(a.assets, by_lang[None]))
    for lang in languages:
        put(f"assets-{lang}", f"assets-{lang}.pack", make_pack(a.assets, by_lang[lang]))

    for key, suffix in (("script", ".js"), ("wasm", ".wasm"), ("worker", ".worker.js")):
        src = os.path.join(a.link, a.name + suffix)
        try:
            with open(src, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            fail(f"{src} is missing: link the program first")
        put(key, a.name + suffix, data)

    # Icons: square, full-bleed, the picture inside the middle 80% (a maskable icon's safe zone).
    icons = []
    for size in (192, 512):
        png = subprocess.run([a.rsvg, "-w", str(size), "-h", str(size), os.path.join(a.page, "icon.svg")],
                             check=True, stdout=subprocess.PIPE).stdout
        put(f"icon{size}", f"icon-{size}.png", png)
        icons.append({"src": made[f"icon{size}"]["url"], "sizes": f"{size}x{size}", "type": "image/png",
                      "purpose": "any maskable"})

    for lang in languages:
        w = words[lang]
        manifest = {
            "name": w["appName"],
            "short_name": w["appShortName"],
            "description": w["appDescription"],
            "lang": lang,
            "start_url": f"./?lang={lang}",
            "scope": "./",
            "id": f"./?lang={lang}",
            "display": "fullscreen",
            "orientation": "landscape",
            "background_color": "#1d6fb8",
            "theme_color": "#1d6fb8",
            "icons": icons,
        }
        name = f"manifest-{lang}.webmanifest"
        write_if_changed(os.path.join(a.out, name), (json.dumps(manifest, ensure_ascii=False, indent=1) + "\n").encode())

    build = {
        "files": {k: v for k, v in made.items() if not k.startswith("icon")},
        "languages": languages,
        "words": {lang: words[lang] for lang in languages},
    }
    with open(os.path.join(a.page, "index.html"), encoding="utf-8") as f:
        page = f.read()
    marker = "/*@BUILD@*/null"
    if marker not in page:
        fail(f"{os.path.join(a.page, 'index.html')} has no {marker} to fill in")
    page = page.replace(marker, json.dumps(build, ensure_ascii=False, separators=(",", ":")))
    write_if_changed(os.path.join(a.out, "index.html"), page.encode())
    for name in PAGE_FILES:
        with open(os.path.join(a.page, name), "rb") as f:
            write_if_changed(os.path.join(a.out, name), f.read())

    # What this build did not make goes: old versions, and files of earlier layouts.
    keep = {v["url"] for v in made.values()} | {"index.html"} | set(PAGE_FILES) | set(a.keep)
    keep |= {f"manifest-{lang}.webmanifest" for lang in languages}
    for n in os.listdir(a.out):
        base = n[:-3] if n.endswith((".br", ".gz")) else n
        if base not in keep:
            os.remove(os.path.join(a.out, n))
    for n in sorted(keep):
        if os.path.splitext(n)[1] in COMPRESSED_EXT:
            compress(os.path.join(a.out, n), a.brotli)


if __name__ == "__main__":
    main()
