#!/usr/bin/env python3
"""A recorded session of the game's sound: the soak's player (random taps, back presses and
sighted moves that reach every scene) runs the game headless with --mixer, paced so that the
game's clock keeps up with real time, while SDL's disk audio driver records the mixed output
of each process. Afterwards it counts the clipped samples (|x| >= 1.0 in the float output, what
a device would clip), measures the level over time and draws it with every spoken name marked.

    session.py BINARY ASSETS [--minutes 20] [--seed N] [--out DIR] [--png FILE]
    session.py --again DIR [--png FILE]      (measures and draws a recorded session again)

Prints one summary line per measure; the PNG shows the whole session (top) and a minute of it
with each name written out (bottom). Real time: a 20-minute session takes 20 minutes.
"""
import argparse
import array
import bisect
import json
import math
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "soak"))
import soak  # noqa: E402

RATE = 22050  # the mixer's rate (SdlAudioPlayer::kMixRate), one channel of floats
BLOCK = RATE // 10  # level blocks of 0.1 s
PACE_STEP = 0.05  # the clock moves in steps this long, each no earlier than real time


class RecordedSoak(soak.Soak):
    extra_args = ["--mixer"]

    def __init__(self, binary, assets, minutes, seed, out):
        # memory is not the question here: judged as a sanitizer build would be (not at all)
        super().__init__(binary, assets, minutes, seed, allowance_mb=1e6, sanitized=True,
                         log=lambda line: print(line, flush=True), keep=False)
        self.out = out
        self.raws = []
        self.marks = []  # (process, clock time, seconds recorded)
        self.sounds = []  # (process, clock time, sound event)
        self.began_wall = 0.0

    def recorded(self):
        try:
            return os.path.getsize(self.raws[-1]) / 4.0 / RATE
        except OSError:
            return 0.0

    def start(self):
        raw = os.path.join(self.out, "session-%d.raw" % len(self.processes))
        if os.path.exists(raw):
            os.remove(raw)
        os.environ["SDL_AUDIODRIVER"] = "disk"
        os.environ["SDL_DISKAUDIOFILE"] = raw
        os.environ.pop("SDL_DISKAUDIODELAY", None)  # real time
        self.raws.append(raw)
        self.began_wall = time.monotonic()
        self.clock = 0.0  # the process's clock, counted here: not every step brings an event
        super().start()

    def take(self, events):
        for ev in events:
            if ev.get("ev") == "sound":
                self.sounds.append((self.proc.index, ev.get("t", 0.0), ev))
        super().take(events)

    def advance(self, seconds):
        self.clock += seconds
        self.proc.last_t = max(self.proc.last_t, self.clock)

    def command(self, line):
        if not line.startswith("wait "):
            index = self.proc.index
            events = super().command(line)
            if line.split()[0] in ("tap", "down", "up", "key") and self.proc.index == index:
                self.advance(1.0 / 60)  # each of them runs one frame
            return events
        left = float(line.split()[1])
        out = []
        while left > 1e-9:
            step = min(PACE_STEP, left)
            # no further ahead than the sound: the clock waits for real time
            ahead = self.clock - (time.monotonic() - self.began_wall)
            if ahead > 0:
                time.sleep(ahead)
            index = self.proc.index
            events = super().command("wait %.4f" % step)
            if events is None:  # the game ended itself; a new process runs now
                return None
            if self.proc.index == index:
                self.advance(step)
                self.marks.append((index, self.clock, self.recorded()))
            out += events
            left -= step
        return out


def read_raw(path):
    a = array.array("f")
    with open(path, "rb") as f:
        data = f.read()
    a.frombytes(data[:len(data) // 4 * 4])
    return a


def display_names(assets_src):
    """'b/g/n' -> the name the Indonesian game shows (the asset build's own table)."""
    sys.path.insert(0, os.path.join(assets_src, "tools"))
    sys.dont_write_bytecode = True
    try:
        import names  # noqa: E402
        shown = names.shown_names().get("id", {})
    except (ImportError, SystemExit, OSError):
        return {}
    return {"%d/%d/%d" % key: name for key, name in shown.items()}


def analyse(run, assets_src):
    samples, offsets = array.array("f"), []
    for raw in run.raws:
        offsets.append(len(samples) / RATE)
        samples.extend(read_raw(raw) if os.path.exists(raw) else array.array("f"))
    clipped = sum(1 for x in samples if x >= 1.0 or x <= -1.0)
    peak = max((abs(x) for x in samples), default=0.0)
    levels = []  # (rms dBFS, peak dBFS) per block
    for i in range(0, len(samples) - BLOCK + 1, BLOCK):
        block = samples[i:i + BLOCK]
        rms = math.sqrt(sum(x * x for x in block) / BLOCK)
        p = max(abs(x) for x in block)
        levels.append((20 * math.log10(max(rms, 1e-6)), 20 * math.log10(max(p, 1e-6))))

    # clock time -> seconds of recording, per process, from the marks taken while pacing
    marks = {}
    for index, t, rec in run.marks:
        marks.setdefault(index, []).append((t, rec))
    names = display_names(assets_src)

    def at(index, t):
        m = marks.get(index)
        if not m:
            return None
        ts = [x[0] for x in m]
        k = bisect.bisect_left(ts, t)
        k = min(max(k, 0), len(m) - 1)
        return offsets[index] + m[k][1] - (m[k][0] - t)

    # when each sound ended (by itself or stopped)
    ended = {}
    for index, t, ev in run.sounds:
        if ev.get("op") in ("finish", "stop"):
            ended.setdefault((index, ev.get("id")), t)
    voices = []  # (seconds in the whole recording, until, label, is a country's or region's name)
    for index, t, ev in run.sounds:
        path = ev.get("path", "")
        if ev.get("op") != "play" or ev.get("id", -1) == -1 or "/voices_" not in path:
            continue
        when = at(index, t)
        until = at(index, ended.get((index, ev.get("id")), t + 1.0))
        if when is None:
            continue
        rel = path.split("/voices_", 1)[1].split("/", 1)[1][:-4]  # bendera/1/2/3, quest, ...
        key = rel[len("bendera/"):] if rel.startswith("bendera/") else ""
        if key.endswith("/nama-bagian"):  # a region's name: the table keys it b/g/0
            key = key[:-len("nama-bagian")] + "0"
        country = key in names
        voices.append((when, until, names.get(key, rel.split("/")[-1]), country))
    return {
        "seconds": len(samples) / RATE, "clipped": clipped,
        "peak_dbfs": 20 * math.log10(max(peak, 1e-9)), "levels": levels, "voices": voices,
        "processes": len(run.raws),
    }


def draw(result, png, minutes_shown=1.0):
    import cairo  # Debian python3-cairo (run this with /usr/bin/python3)

    w, h = 1800, 900
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    levels, voices = result["levels"], result["voices"]
    total = max(result["seconds"], 1.0)
    left, right = 80, w - 30

    def panel(top, height, t0, t1, title, labels):
        lo, hi = -60.0, 0.0
        y = lambda db: top + (hi - min(max(db, lo), hi)) / (hi - lo) * height  # noqa: E731
        x = lambda t: left + (t - t0) / (t1 - t0) * (right - left)  # noqa: E731
        cr.set_source_rgb(0, 0, 0)
        cr.select_font_face("DejaVu Sans", 0, 0)
        cr.set_font_size(16)
        cr.move_to(left, top - 12)
        cr.show_text(title)
        cr.set_font_size(12)
        cr.set_line_width(1)
        for db in range(-60, 1, 10):
            cr.set_source_rgb(0.85, 0.85, 0.85)
            cr.move_to(left, y(db))
            cr.line_to(right, y(db))
            cr.stroke()
            cr.set_source_rgb(0.3, 0.3, 0.3)
            cr.move_to(20, y(db) + 4)
            cr.show_text("%d dB" % db)
        # voices first, under the level: a band for each name (green) or prompt (grey)
        for when, until, label, country in voices:
            if t0 <= when <= t1:
                cr.set_source_rgba(*((0.2, 0.7, 0.3, 0.35) if country else (0.5, 0.5, 0.5, 0.25)))
                cr.rectangle(x(when), top, max(1.5, x(min(until, t1)) - x(when)), height)
                cr.fill()
                if labels and country:
                    cr.save()
                    cr.set_source_rgb(0.1, 0.45, 0.2)
                    cr.move_to(x(when) + 2, top + 14)
                    cr.rotate(math.pi / 2)
                    cr.show_text(label)
                    cr.restore()
        # level: peak (light) and RMS (dark) of each 0.1 s block, at most per pixel column
        for which, colour in ((1, (0.55, 0.7, 0.95)), (0, (0.1, 0.25, 0.6))):
            cr.set_source_rgb(*colour)
            first = True
            cols = {}
            for i, lv in enumerate(levels):
                t = i * BLOCK / RATE
                if t0 <= t <= t1:
                    c = int(x(t))
                    cols[c] = max(cols.get(c, -200.0), lv[which])
            for c in sorted(cols):
                if first:
                    cr.move_to(c, y(cols[c]))
                    first = False
                else:
                    cr.line_to(c, y(cols[c]))
            cr.stroke()
        # the limiter's ceiling and full scale
        for db, colour in ((-1.0, (0.9, 0.5, 0.0)), (0.0, (0.85, 0.0, 0.0))):
            cr.set_source_rgb(*colour)
            cr.set_dash([6, 4])
            cr.move_to(left, y(db))
            cr.line_to(right, y(db))
            cr.stroke()
            cr.set_dash([])
        cr.set_source_rgb(0.3, 0.3, 0.3)
        step = 60 if t1 - t0 > 300 else 5
        t = math.ceil(t0 / step) * step
        while t <= t1:
            cr.move_to(x(t) - 10, top + height + 16)
            cr.show_text("%d:%02d" % (int(t) // 60, int(t) % 60))
            t += step

    summary = ("%.1f min recorded, %d clipped samples, highest sample %.2f dBFS, %d names and %d prompts "
               "spoken (green: a country's or region's name, grey: a prompt or title; dark: RMS, light: peak per 0.1 s; "
               "orange: the limiter's ceiling, red: full scale)"
               % (result["seconds"] / 60, result["clipped"], result["peak_dbfs"],
                  sum(1 for v in voices if v[3]), sum(1 for v in voices if not v[3])))
    panel(60, 330, 0, total, "The whole session: " + summary[:summary.index(" (")], False)
    # the busiest minute for names, written out
    names_at = [v[0] for v in voices if v[3]]
    best, start = -1, 0.0
    for i, t in enumerate(names_at):
        n = bisect.bisect_right(names_at, t + 60 * minutes_shown) - i
        if n > best:
            best, start = n, max(0.0, t - 3)
    panel(480, 330, start, min(total, start + 60 * minutes_shown),
          "One minute of it, each name written where it is spoken: the music steps back under it", True)
    cr.set_source_rgb(0.2, 0.2, 0.2)
    cr.set_font_size(13)
    cr.move_to(left, h - 20)
    cr.show_text(summary[summary.index(" (") + 2:-1])
    surface.write_to_png(png)


class Recorded:
    """A session recorded before, read back from its folder (run.json and the recordings)."""

    def __init__(self, folder):
        with open(os.path.join(folder, "run.json")) as f:
            run = json.load(f)
        self.raws = [os.path.join(folder, os.path.basename(r)) for r in run["raws"]]
        self.marks = [tuple(m) for m in run["marks"]]
        self.sounds = [tuple(s) for s in run["sounds"]]
        self.visits = run["visits"]


def report(run, result, out, png):
    scenes = ", ".join("%s %d" % (s, run.visits.get(s, 0)) for s in soak.SCENES)
    print("session: %.1f min recorded in %d processes; scenes: %s" % (result["seconds"] / 60, result["processes"], scenes))
    print("session: clipped samples %d, highest sample %.2f dBFS" % (result["clipped"], result["peak_dbfs"]))
    print("session: %d names (countries, regions) and %d prompts spoken" %
          (sum(1 for v in result["voices"] if v[3]), sum(1 for v in result["voices"] if not v[3])))
    with open(os.path.join(out, "session.json"), "w") as f:
        json.dump({k: v for k, v in result.items() if k != "levels"}, f)
    if png:
        draw(result, png)
        print("session: level picture in %s" % png)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary", nargs="?")
    ap.add_argument("assets", nargs="?")
    ap.add_argument("--again", metavar="DIR", help="measure and draw the session recorded in DIR")
    ap.add_argument("--minutes", type=float, default=20)
    ap.add_argument("--seed", type=int, default=20270103)
    ap.add_argument("--out", default="session-out")
    ap.add_argument("--png", default="")
    ap.add_argument("--assets-source", default=os.path.join(HERE, "..", "..", "assets"))
    a = ap.parse_args()
    if a.again:
        run = Recorded(a.again)
        result = analyse(run, a.assets_source)
        report(run, result, a.again, a.png)
        return 1 if result["clipped"] else 0
    if not a.binary or not a.assets:
        ap.error("BINARY and ASSETS are needed (or --again DIR)")
    os.makedirs(a.out, exist_ok=True)
    run = RecordedSoak(a.binary, a.assets, a.minutes, a.seed, os.path.abspath(a.out))
    failures = run.run()
    with open(os.path.join(a.out, "run.json"), "w") as f:
        json.dump({"raws": run.raws, "marks": run.marks, "sounds": run.sounds,
                   "visits": dict(run.visits)}, f)
    result = analyse(run, a.assets_source)
    report(run, result, a.out, a.png)
    for f in failures:
        print("session: the player noted: %s" % f)
    return 1 if result["clipped"] else 0


if __name__ == "__main__":
    sys.exit(main())
