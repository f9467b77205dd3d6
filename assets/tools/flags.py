"""Flag pictures: each country's flag at its true proportions, centred on one transparent
4:3 canvas, rendered with rsvg-convert.

The flag SVGs come from the svg-country-flags package; a flag that has changed since the
package was drawn is replaced by our own corrected copy under assets/flags/ (see its README).
"""

import os
import re
import subprocess

CANVAS_W, CANVAS_H = 400, 300
HERE = os.path.dirname(os.path.abspath(__file__))
OWN_FLAGS_DIR = os.path.join(os.path.dirname(HERE), "flags")

_ROOT_TAG = re.compile(rb"<svg\b[^>]*>", re.S)
_SIZE_ATTR = re.compile(rb"\s(width|height|preserveAspectRatio)\s*=\s*(\"[^\"]*\"|'[^']*')")
_VIEWBOX = re.compile(rb"\sviewBox\s*=\s*[\"']([^\"']*)[\"']")


def source_svg(node_modules, iso):
    own = os.path.join(OWN_FLAGS_DIR, iso + ".svg")
    if os.path.exists(own):
        return own
    return os.path.join(node_modules, "svg-country-flags", "svg", iso + ".svg")


def view_box(svg_bytes):
    """(x, y, w, h) of the root element's view box; a root without one uses its size."""
    m = _ROOT_TAG.search(svg_bytes)
    if not m:
        raise ValueError("no <svg> root element")
    tag = m.group(0)
    vb = _VIEWBOX.search(tag)
    if vb:
        parts = [float(p) for p in re.split(rb"[\s,]+", vb.group(1).strip())]
        if len(parts) == 4 and parts[2] > 0 and parts[3] > 0:
            return tuple(parts)
    w = re.search(rb"\swidth\s*=\s*[\"']([0-9.]+)", tag)
    h = re.search(rb"\sheight\s*=\s*[\"']([0-9.]+)", tag)
    if not (w and h):
        raise ValueError("the root element has neither a view box nor a size")
    return (0.0, 0.0, float(w.group(1)), float(h.group(1)))


def fit_on_canvas(svg_bytes, canvas_w=CANVAS_W, canvas_h=CANVAS_H):
    """The drawing placed on the canvas at the largest size its own proportions allow,
    centred, the rest transparent. The flag's root becomes a nested viewport: a nested
    viewport clips, so parts a drawing paints outside its view box stay out of the picture."""
    x, y, w, h = view_box(svg_bytes)
    scale = min(canvas_w / w, canvas_h / h)
    fw, fh = w * scale, h * scale
    body = re.sub(rb"^\s*<\?xml[^>]*\?>", b"", svg_bytes)
    m = _ROOT_TAG.search(body)
    tag = _SIZE_ATTR.sub(b"", m.group(0))
    tag = _VIEWBOX.sub(b"", tag)
    tag = tag[:4] + (' x="%r" y="%r" width="%r" height="%r" viewBox="%r %r %r %r"'
                     ' preserveAspectRatio="none"'
                     % ((canvas_w - fw) / 2.0, (canvas_h - fh) / 2.0, fw, fh, x, y, w, h)
                     ).encode() + tag[4:]
    outer = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (canvas_w, canvas_h, canvas_w, canvas_h)).encode()
    return outer + body[:m.start()] + tag + body[m.end():] + b"</svg>"


def render(svg_path, png_path, work_dir, canvas_w=CANVAS_W, canvas_h=CANVAS_H):
    with open(svg_path, "rb") as f:
        data = f.read()
    # one fitted copy per output picture, so parallel renders never share a file
    fitted = os.path.join(work_dir, os.path.relpath(png_path, "/").replace("/", "_") + ".svg")
    with open(fitted, "wb") as f:
        f.write(fit_on_canvas(data, canvas_w, canvas_h))
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(canvas_w), "-h", str(canvas_h), "-f", "png",
                    "-o", png_path, fitted], check=True)
