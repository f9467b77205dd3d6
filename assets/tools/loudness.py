"""One loudness per kind of sound, measured with an EBU R128 meter (ffmpeg's ebur128 filter).

Runs over every OGG file the rest of the build left under the tree's sound folders, whoever
made it: a file's kind comes from where it lies (KINDS), so a voice that is spoken anew, or a
new language folder, goes through the same stage with no change here. Each file is brought to
its kind's integrated loudness by a gain, with a look-ahead limiter where the gain would push
its true peak over the kind's ceiling; the result is measured again and the gain or the
ceiling corrected until it is on target. The results are cached by the input's bytes and the
recipe, like the voices: an unchanged file costs one hash.

A sound shorter than the meter's 400 ms block is measured with silence padded to 0.5 s: its
energy counts over one block, which is how loud a short effect is heard.

The stage prints a table per kind (before and after) and fails when a file ends more than
TOLERANCE_LU from its target or above its ceiling.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import threading

# (kind, how a path relative to the tree starts or what it is, integrated LUFS, true-peak
# ceiling dBTP). First match wins. Voices are the names, prompts and titles in every language
# folder; the music lies well under them (and steps back further while a voice speaks).
KINDS = [
    ("voice", re.compile(r"^sfx/voices_[^/]+/"), -16.0, -1.0),
    ("music", re.compile(r"^sfx/(theme|gameplay\d*)\.ogg$"), -26.0, -3.0),
    ("effect", re.compile(r"^(sfx|splash/sfx)/"), -20.0, -1.0),
]
SOUND_TOPS = ["sfx", "splash/sfx"]
TOLERANCE_LU = 1.0
# What the stage settles for before it stops correcting, and how far under its ceiling it aims
# the limiter (the Vorbis encoder moves peaks by a few tenths of a dB).
SETTLE_LU = 0.4
PEAK_MARGIN_DB = 0.8
# The lowest limit ffmpeg's limiter takes (0.0625 of full scale).
LIMIT_FLOOR_DB = -24.0
MAX_PASSES = 6
RATE = 22050
OGG_QUALITY = "3"
# Changing how files are processed must miss the cache.
RECIPE = "loudness-4"

_I = re.compile(r"^\s*I:\s*(-?[\d.]+|-inf)\s*LUFS", re.M)
_TP = re.compile(r"True peak:\s*\n\s*Peak:\s*(-?[\d.]+|-inf)\s*dBFS", re.M)


def kind_of(rel):
    """(kind, target LUFS, ceiling dBTP) for a path relative to the tree, or None."""
    for kind, pattern, target, ceiling in KINDS:
        if pattern.search(rel):
            return kind, target, ceiling
    return None


def measure(path):
    """(integrated LUFS, true peak dBTP) of a sound file; -inf for silence."""
    r = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-v", "info", "-i", path, "-af",
                        "apad=whole_dur=0.5,ebur128=peak=true:framelog=verbose", "-f", "null", "-"],
                       capture_output=True, text=True)
    i, tp = _I.findall(r.stderr), _TP.findall(r.stderr)
    if r.returncode != 0 or not i or not tp:
        raise RuntimeError("ffmpeg could not measure %s: %s" % (path, r.stderr.strip()[-300:]))
    return float(i[-1]), float(tp[-1])


def _render(src, dst, gain_db, limit_db):
    """src with gain_db applied, limited to limit_db (None: gain only), as mono Vorbis."""
    chain = ["volume=%.2fdB" % gain_db]
    if limit_db is not None:
        # 4x oversampled so the limiter also catches peaks between the samples; latency
        # compensated so the sound keeps its place and length (the tunes' loop points).
        chain += ["aresample=%d" % (4 * RATE),
                  "alimiter=limit=%.5f:attack=2:release=80:level=false:latency=true"
                  % (10 ** (limit_db / 20.0)),
                  "aresample=%d" % RATE]
    # ffmpeg processes, sox encodes: ffmpeg's Vorbis encoder drops the last samples of a file,
    # which would break the tunes' exact loop length.
    wav = dst + ".part.wav"
    tmp = dst + ".part.ogg"
    r = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-v", "error", "-y", "-i", src,
                        "-af", ",".join(chain), "-ac", "1", "-ar", str(RATE), "-c:a", "pcm_f32le",
                        "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact", wav],
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("ffmpeg could not process %s: %s" % (src, r.stderr.strip()[-300:]))
    subprocess.run(["sox", "-R", "-V1", wav, "-C", OGG_QUALITY, tmp], check=True)
    os.remove(wav)
    os.replace(tmp, dst)


def normalise(src, dst, target, ceiling):
    """Writes src brought to `target` LUFS under `ceiling` dBTP into dst; returns the
    measurements before and after."""
    before = measure(src)
    i0, tp0 = before
    if i0 == float("-inf"):
        shutil.copyfile(src, dst)
        return before, before
    gain = target - i0
    limit = max(LIMIT_FLOOR_DB, ceiling - PEAK_MARGIN_DB)
    after = before
    for _ in range(MAX_PASSES):
        needs_limit = tp0 + gain > limit
        _render(src, dst, gain, limit if needs_limit else None)
        after = measure(dst)
        i, tp = after
        if abs(i - target) <= SETTLE_LU and tp <= ceiling:
            break
        gain += target - i
        if tp > ceiling:
            limit = max(LIMIT_FLOOR_DB, limit - (tp - ceiling + 0.3))
            tp0 = max(tp0, limit + 1.0)  # the next pass limits for sure
    return before, after


def _key(data, kind, target, ceiling):
    h = hashlib.sha1()
    h.update(repr((RECIPE, kind, target, ceiling, TOLERANCE_LU, SETTLE_LU, PEAK_MARGIN_DB,
                   RATE, OGG_QUALITY)).encode())
    h.update(data)
    return h.hexdigest()[:24]


def sound_files(out):
    rows = []
    for top in SOUND_TOPS:
        for d, _, names in os.walk(os.path.join(out, top)):
            for n in names:
                if n.endswith(".ogg"):
                    full = os.path.join(d, n)
                    rows.append(os.path.relpath(full, out))
    return sorted(set(rows))


def run(out, cache_dir, jobs, report_path=None, log=print):
    """Brings every sound of the tree to its kind's loudness in place. Returns the rows
    (rel, kind, target, ceiling, I before, TP before, I after, TP after); raises SystemExit
    with one sentence when a file is off target."""
    os.makedirs(cache_dir, exist_ok=True)

    def one(rel):
        k = kind_of(rel)
        if k is None:
            return None
        kind, target, ceiling = k
        path = os.path.join(out, rel)
        with open(path, "rb") as f:
            key = _key(f.read(), kind, target, ceiling)
        cached_ogg = os.path.join(cache_dir, key + ".ogg")
        cached_json = os.path.join(cache_dir, key + ".json")
        if os.path.exists(cached_ogg) and os.path.exists(cached_json):
            with open(cached_json) as f:
                m = json.load(f)
        else:
            # two equal files (the numbered game theme) may be worked on at once, and two
            # builds may share the cache
            work = os.path.join(cache_dir, "%s.%d.%d.work.ogg" % (key, os.getpid(), threading.get_ident()))
            before, after = normalise(path, work, target, ceiling)
            m = {"before": before, "after": after}
            os.replace(work, cached_ogg)
            part = "%s.%d.%d.part" % (cached_json, os.getpid(), threading.get_ident())
            with open(part, "w") as f:
                json.dump(m, f)
            os.replace(part, cached_json)
        shutil.copyfile(cached_ogg, path)
        return (rel, kind, target, ceiling) + tuple(m["before"]) + tuple(m["after"])

    def guarded(rel):
        try:
            return one(rel)
        except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
            raise SystemExit("asset build: the loudness stage failed on %s: %s" % (rel, e))

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        rows = [r for r in pool.map(guarded, sound_files(out)) if r is not None]

    off = [r for r in rows if abs(r[6] - r[2]) > TOLERANCE_LU or r[7] > r[3]]
    for line in table(rows):
        log(line)
    if report_path:
        with open(report_path + ".part", "w") as f:
            f.write("# path\tkind\ttarget_lufs\tceiling_dbtp\tbefore_lufs\tbefore_dbtp\t"
                    "after_lufs\tafter_dbtp\n")
            for r in rows:
                f.write("%s\t%s\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\n" % r)
        os.replace(report_path + ".part", report_path)
    if off:
        worst = max(off, key=lambda r: abs(r[6] - r[2]))
        raise SystemExit("asset build: %d sound(s) off their loudness target by more than %.0f LU "
                         "or over their peak ceiling, for example %s: %.1f LUFS, %.1f dBTP "
                         "(target %.1f LUFS, ceiling %.1f dBTP)."
                         % (len(off), TOLERANCE_LU, worst[0], worst[6], worst[7], worst[2], worst[3]))
    return rows


def table(rows):
    """One line per kind: the target, the files, and the spread before and after."""
    lines = ["loudness      files  target  before: LUFS min..max  dBTP max   after: LUFS min..max  dBTP max"]
    for kind, _, target, ceiling in KINDS:
        rs = [r for r in rows if r[1] == kind]
        if not rs:
            continue
        lines.append("  %-10s %6d  %5.1f   %19s  %8.1f   %19s  %8.1f" % (
            kind, len(rs), target,
            "%.1f..%.1f" % (min(r[4] for r in rs), max(r[4] for r in rs)), max(r[5] for r in rs),
            "%.1f..%.1f" % (min(r[6] for r in rs), max(r[6] for r in rs)), max(r[7] for r in rs)))
        if len(rs) <= 20:  # the few effects and tunes, one by one
            for r in rs:
                lines.append("    %-34s %5.1f LUFS %5.1f dBTP  ->  %5.1f LUFS %5.1f dBTP"
                             % (r[0], r[4], r[5], r[6], r[7]))
    return lines
