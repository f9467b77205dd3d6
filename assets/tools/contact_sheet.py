#!/usr/bin/env python3
"""Draws one sheet of every built flag with its display name and place in the catalogue, to
look over the flags at a glance (proportions, the right flag for the name).

    contact_sheet.py --assets DIR --out PNG
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402
import names  # noqa: E402

try:
    import cairo
except ImportError:
    sys.stderr.write("contact sheet: install the Debian package python3-cairo "
                     "and run this with /usr/bin/python3\n")
    sys.exit(1)

COLS = 12
CELL_W, CELL_H = 170, 168
FLAG_W, FLAG_H = 160, 120
INK = (0x4E / 255.0, 0x2A / 255.0, 0x0A / 255.0)
CREAM = (1.0, 0xF8 / 255.0, 0xE1 / 255.0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    countries = catalogue.countries()
    rows = (len(countries) + COLS - 1) // COLS
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, COLS * CELL_W, rows * CELL_H + 40)
    cr = cairo.Context(surface)
    cr.set_source_rgb(*CREAM)
    cr.paint()
    cr.select_font_face("Comic Neue", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_source_rgb(*INK)
    cr.set_font_size(22)
    cr.move_to(10, 28)
    cr.show_text("Kipra Bendera: the %d flags as built (gfx/Bendera/benua/bagian/n.png), "
                 "on a grey checker so the transparent canvas shows" % len(countries))
    shown = names.shown_names()["id"]
    for i, c in enumerate(countries):
        x0 = (i % COLS) * CELL_W + (CELL_W - FLAG_W) / 2.0
        y0 = (i // COLS) * CELL_H + 40 + 4
        # checker behind the flag: the transparent part of the 4:3 canvas stays visible
        for cy in range(0, FLAG_H, 10):
            for cx in range(0, FLAG_W, 10):
                shade = 0.85 if ((cx + cy) // 10) % 2 else 0.75
                cr.set_source_rgb(shade, shade, shade)
                cr.rectangle(x0 + cx, y0 + cy, 10, 10)
                cr.fill()
        img = cairo.ImageSurface.create_from_png(os.path.join(args.assets, c.flag))
        cr.save()
        cr.translate(x0, y0)
        cr.scale(FLAG_W / float(img.get_width()), FLAG_H / float(img.get_height()))
        cr.set_source_surface(img, 0, 0)
        cr.get_source().set_filter(cairo.FILTER_GOOD)
        cr.paint()
        cr.restore()
        cr.set_source_rgb(*INK)
        label = shown[c.key]
        size = 15
        cr.set_font_size(size)
        while cr.text_extents(label).width > CELL_W - 6 and size > 9:
            size -= 1
            cr.set_font_size(size)
        ext = cr.text_extents(label)
        cr.move_to(x0 + FLAG_W / 2.0 - ext.width / 2.0 - ext.x_bearing, y0 + FLAG_H + 17)
        cr.show_text(label)
        tag = "%d/%d/%d %s" % (c.benua, c.bagian, c.n, c.iso)
        cr.set_font_size(11)
        ext = cr.text_extents(tag)
        cr.move_to(x0 + FLAG_W / 2.0 - ext.width / 2.0 - ext.x_bearing, y0 + FLAG_H + 32)
        cr.show_text(tag)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    surface.write_to_png(args.out)


if __name__ == "__main__":
    main()
