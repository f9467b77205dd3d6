#!/usr/bin/python3
"""Draws memory curves as a PNG: resident size (MB) over minutes, one line per CSV file, from the
samples of bench/window_monkey.py (seconds, rss_kb, ...) or tests/soak/soak.py --samples
(virtual_seconds, ..., rss_kb). A dashed line marks a limit when given. Needs Debian's
python3-pil (run with the system's python3).

    bench/plot_memory.py OUT.png LABEL=FILE.csv [LABEL=FILE.csv ...] [--limit 150] [--title T]
"""
import argparse
import csv
import sys

from PIL import Image, ImageDraw, ImageFont

COLOURS = [(31, 119, 180), (214, 39, 40), (44, 160, 44), (148, 103, 189), (255, 127, 14)]


def series(path):
    """(minutes, MB) pairs of one file; a soak's file is plotted against its virtual time."""
    points = []
    with open(path) as f:
        rows = csv.DictReader(f)
        for r in rows:
            t = float(r.get("virtual_seconds") or r.get("seconds"))
            points.append((t / 60.0, int(r["rss_kb"]) / 1024.0))
    return points


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("out")
    ap.add_argument("curves", nargs="+", metavar="LABEL=FILE")
    ap.add_argument("--limit", type=float, help="a limit in MB, drawn dashed")
    ap.add_argument("--title", default="Resident memory")
    a = ap.parse_args()
    data = []
    for c in a.curves:
        label, _, path = c.partition("=")
        data.append((label, series(path)))
    w, h, left, right, top, bottom = 1000, 560, 70, 20, 40, 90
    tmax = max([p[0] for _l, s in data for p in s] + [1])
    mmax = max([p[1] for _l, s in data for p in s] + [a.limit or 0, 1]) * 1.1
    tstep = 10 if tmax > 30 else 5 if tmax > 10 else 1
    mstep = 50 if mmax > 200 else 25 if mmax > 80 else 10
    img = Image.new("RGB", (w, h), "white")
    d = ImageDraw.Draw(img)
    font = ImageFont.load_default()
    x = lambda t: left + (w - left - right) * t / tmax  # noqa: E731
    y = lambda m: h - bottom - (h - top - bottom) * m / mmax  # noqa: E731
    t = 0.0
    while t <= tmax + 1e-9:
        d.line([(x(t), top), (x(t), h - bottom)], fill=(225, 225, 225))
        d.text((x(t) - 6, h - bottom + 6), "%g" % t, fill="black", font=font)
        t += tstep
    m = 0.0
    while m <= mmax:
        d.line([(left, y(m)), (w - right, y(m))], fill=(225, 225, 225))
        d.text((8, y(m) - 6), "%g MB" % m, fill="black", font=font)
        m += mstep
    d.rectangle([left, top, w - right, h - bottom], outline="black")
    d.text((left, 12), a.title, fill="black", font=font)
    d.text(((w - left) // 2, h - bottom + 24), "minutes", fill="black", font=font)
    if a.limit:
        xx = left
        while xx < w - right:
            d.line([(xx, y(a.limit)), (min(xx + 8, w - right), y(a.limit))], fill=(120, 120, 120), width=2)
            xx += 16
        d.text((w - right - 90, y(a.limit) - 16), "limit %g MB" % a.limit, fill=(90, 90, 90), font=font)
    for i, (label, pts) in enumerate(data):
        colour = COLOURS[i % len(COLOURS)]
        if len(pts) > 1:
            d.line([(x(t), y(m)) for t, m in pts], fill=colour, width=2)
        ly = h - bottom + 42 + 14 * (i % 3)
        lx = left + 460 * (i // 3)
        d.line([(lx, ly + 6), (lx + 24, ly + 6)], fill=colour, width=3)
        last = pts[-1][1] if pts else 0
        peak = max([p[1] for p in pts] or [0])
        d.text((lx + 30, ly), "%s (peak %.0f MB, end %.0f MB)" % (label, peak, last), fill="black", font=font)
    img.save(a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
