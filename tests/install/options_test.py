#!/usr/bin/env python3
"""Every option the launcher takes is explained by --help and listed in the man page, and the
man page's FILES are absolute paths. The options are read from the parser itself
(LaunchOptions.cpp), so an option added there without its help line or man entry fails here."""

import argparse
import re
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--parser", required=True)
    ap.add_argument("--man", required=True, help="the configured man page (roff)")
    a = ap.parse_args()

    with open(a.parser) as f:
        parsed = sorted(set(re.findall(r'a == "(-[^"]+)"', f.read())))
    failures = []
    if len(parsed) < 10:
        failures.append("found only %s in %s" % (parsed, a.parser))
    r = subprocess.run([a.binary, "--help"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        failures.append("--help exit %d" % r.returncode)
    # An option line of --help: the option (and its value), then at least two spaces and words.
    helped = {}
    for line in r.stdout.splitlines():
        m = re.match(r"\s+((?:-[\w-]+)(?:, -[\w-]+)?)(?: \S+)?\s{2,}(\w.*)", line)
        if m:
            for name in m.group(1).split(", "):
                helped[name] = m.group(2)
    with open(a.man) as f:
        man = f.read()
    # roff writes a minus as \- in option names.
    man_text = man.replace("\\-", "-")
    for opt in parsed:
        if len(helped.get(opt, "").split()) < 3:
            failures.append("--help does not say what %s does" % opt)
        if not re.search(r"^\.(?:B|BI|BR|TP) .*?" + re.escape(opt) + r"(?![\w-])", man_text, re.M):
            failures.append("the man page lists no %s" % opt)
    for opt in helped:
        if opt not in parsed:
            failures.append("--help explains %s, which the launcher does not take" % opt)
    files = man[man.index(".SH FILES"):man.index(".SH", man.index(".SH FILES") + 1)]
    paths = re.findall(r"^\.I (\S+)", files, re.M)
    if not paths:
        failures.append("no FILES in the man page")
    for p in paths:
        if not (p.startswith("/") or p.startswith("$XDG_DATA_HOME/")):
            failures.append("FILES names %s, not an absolute path" % p)
    for f in failures:
        print("FAIL: " + f)
    print("%d options: %s" % (len(parsed), " ".join(parsed)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
