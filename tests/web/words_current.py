#!/usr/bin/env python3
"""The hosted folder's words.js says what the word catalogues (po/) say now: a catalogue added
or changed after the web tree was configured reaches the page with a plain build.

    words_current.py WEB_DIR     exit 0 current, 1 stale, 77 no web build (1 with KB_WEB_REQUIRED=1)
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
web = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "web"))
built = os.path.join(web, "words.js")
if not os.path.exists(built):
    print("words check skipped: no web build at %s (cmake --preset web)" % web)
    sys.exit(1 if os.environ.get("KB_WEB_REQUIRED") == "1" else 77)
with tempfile.TemporaryDirectory() as tmp:
    fresh = os.path.join(tmp, "words.js")
    subprocess.run([sys.executable, "-B", os.path.join(ROOT, "assets", "tools", "words.py"), "page", "--out", fresh],
                   check=True)
    with open(fresh, encoding="utf-8") as f:
        want = f.read()
with open(built, encoding="utf-8") as f:
    have = f.read()
if have != want:
    print("%s is stale: it is not what po/ gives now (build the web tree again: cmake --build --preset web)" % built)
    sys.exit(1)
print("%s matches the catalogues" % built)
