"""Effects, the splash jingle and the two looping tunes, all synthesised with sox.

Every sox call runs with -R so that the noise generators give the same samples on every
build. Effects use sine, pluck and filtered noise with soft attacks: the players are small
children and nothing here should sound harsh.
"""

import os
import shutil
import subprocess

RATE = 22050  # what ships
GEN_RATE = 44100  # what sox synthesises at (its plucked string needs 44.1 kHz or more)
OGG_QUALITY = "3"


def _sox(*args):
    subprocess.run(["sox", "-R", "-V1"] + [str(a) for a in args], check=True)


def _gen(path, *effects):
    """Generates a sound from nothing. The rate and channel count are set on the null input:
    synth lengths in samples count at that rate. A synth with two wave types makes two
    channels, which the effects mix down with remix."""
    args = [str(a) for a in effects]
    channels = 1
    if args and args[0] == "synth":
        channels = max(1, sum(1 for a in args[1:args.index("remix")] if a in _WAVES)
                       if "remix" in args else 1)
    _sox("-r", GEN_RATE, "-c", channels, "-n", path, *effects)


_WAVES = {"sine", "square", "triangle", "sawtooth", "trapezium", "exp", "pluck", "whitenoise",
          "pinknoise", "brownnoise", "noise", "tpdfnoise"}


def _encode(wav, out, norm="-3"):
    """Final step shared by every sound: mono, 22.05 kHz, normalised, OGG Vorbis quality 3."""
    os.makedirs(os.path.dirname(out), exist_ok=True)
    _sox(wav, "-r", RATE, "-c", 1, "-C", OGG_QUALITY, out, "norm", norm)


def _freq(note):
    """Note name such as C5, F#4 or Bb3 to its frequency (A4 = 440 Hz)."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[note[0]]
    rest = note[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    semis += (int(rest) - 4) * 12
    return 440.0 * 2 ** (semis / 12.0)


# ---------------------------------------------------------------------------------------------
# Effects: (name, list of sox synth/effect argument lists mixed together)


def _chime(tmp, out, notes, step, ring):
    """Bell-like notes one after another: a sine with its octave, decaying over `ring` s."""
    parts = []
    for i, note in enumerate(notes):
        f = _freq(note)
        p = os.path.join(tmp, "%s_%d.wav" % (os.path.basename(out), i))
        _gen(p, "synth", ring, "sine", f, "sine", 2 * f, "remix", "-",
             "fade", "q", 0.004, ring, ring - 0.01, "pad", i * step, 0)
        parts.append(p)
    if len(parts) == 1:
        shutil.copy(parts[0], out)
    else:
        _sox("-m", *parts, out)


def make_effects(tmp, out_dir):
    os.makedirs(tmp, exist_ok=True)
    made = {}

    def wav(name):
        return os.path.join(tmp, name + ".wav")

    # touch: a short round pop, a quick upward sweep.
    _gen(wav("touch"), "synth", 0.09, "sine", "420:1100",
         "fade", "h", 0.006, 0.09, 0.07)
    # star (right answer): a rising three-note chime.
    _chime(tmp, wav("star"), ["C6", "E6", "G6"], 0.09, 0.55)
    # star1..3: one bell each, climbing as the stars fill in.
    _chime(tmp, wav("star1"), ["E6", "G6"], 0.07, 0.6)
    _chime(tmp, wav("star2"), ["G6", "C7"], 0.07, 0.6)
    _chime(tmp, wav("star3"), ["C7", "E7"], 0.07, 0.7)
    # wrong: a soft low bonk, falling pitch with a quick decay.
    _gen(wav("wrong"), "synth", 0.35, "sine", "260:120",
         "sine", "130:60", "remix", "-", "fade", "q", 0.01, 0.35, 0.3)
    # timetick: a wood-block click, far shorter than the one-second tick it marks.
    _gen(wav("timetick"), "synth", 0.07, "sine", 1750,
         "sine", 2620, "remix", "-", "fade", "h", 0.002, 0.07, 0.065)
    # timering: an alarm-clock bell: two bright tones with a fast tremolo, ringing out.
    _gen(wav("timering"), "synth", 1.3, "sine", 1318.5,
         "sine", 1975.5, "remix", "-", "tremolo", 22, 70, "fade", "q", 0.01, 1.3, 0.6)
    # kartu01 / kartu02: a card turning over and back: a short swish of filtered noise.
    _gen(wav("kartu01"), "synth", 0.12, "pinknoise",
         "highpass", 1800, "bandpass", 3500, 2500, "fade", "h", 0.02, 0.12, 0.08)
    _gen(wav("kartu02"), "synth", 0.1, "pinknoise",
         "highpass", 900, "bandpass", 2200, 1800, "fade", "h", 0.015, 0.1, 0.07)
    # applause: bursts of band-passed noise at two clapping rates, swelling and fading.
    _gen(wav("clap_a"), "synth", 2.6, "whitenoise",
         "bandpass", 1400, 1200, "tremolo", 9.3, 95)
    _gen(wav("clap_b"), "synth", 2.6, "pinknoise",
         "bandpass", 2300, 1500, "tremolo", 13.7, 90)
    _sox("-m", wav("clap_a"), wav("clap_b"), wav("applause"), "fade", "q", 0.25, 2.6, 1.0)

    for name in ["touch", "star", "star1", "star2", "star3", "wrong", "timetick", "timering",
                 "kartu01", "kartu02", "applause"]:
        out = os.path.join(out_dir, "sfx", name + ".ogg")
        _encode(wav(name), out, norm="-4" if name == "applause" else "-3")
        made["sfx/" + name + ".ogg"] = out
    return made


def make_jingle(tmp, out_dir):
    """The maker's logo jingle: a plucked arpeggio up to a held major chord, about 3 s."""
    os.makedirs(tmp, exist_ok=True)
    parts = []
    for i, note in enumerate(["C5", "E5", "G5", "C6"]):
        p = os.path.join(tmp, "jingle_%d.wav" % i)
        _gen(p, "synth", 1.2, "pluck", _freq(note), "pad", i * 0.16, 0)
        parts.append(p)
    for i, note in enumerate(["C5", "E5", "G5", "C6", "E6"]):
        p = os.path.join(tmp, "jingle_chord_%d.wav" % i)
        f = _freq(note)
        _gen(p, "synth", 2.2, "sine", f, "sine", f * 2.0, "remix", "-",
             "fade", "q", 0.03, 2.2, 1.6, "pad", 0.68, 0)
        parts.append(p)
    wav = os.path.join(tmp, "jingle.wav")
    _sox("-m", *parts, wav, "reverb", 40, 50, 60, "trim", 0, 3.0, "fade", "q", 0, 3.0, 0.5)
    out = os.path.join(out_dir, "splash", "sfx", "nuvikworks.ogg")
    _encode(wav, out)
    return {"splash/sfx/nuvikworks.ogg": out}


# ---------------------------------------------------------------------------------------------
# Music: two major-key loops. Every note lasts a whole number of samples, so the loop is
# exactly the length of its bars; the reverb is applied to two copies in a row and the second
# copy kept, so the start of the loop already carries the tail of its own end and the seam
# does not click.

THEME = {
    "unit": 11200,  # samples (at GEN_RATE) per eighth note, about 118 beats a minute
    "melody": [("C5", 2), ("E5", 2), ("G5", 2), ("E5", 2), ("F5", 2), ("A5", 2), ("G5", 4),
               ("E5", 2), ("G5", 2), ("C6", 2), ("G5", 2), ("F5", 2), ("E5", 2), ("D5", 4),
               ("C5", 2), ("E5", 2), ("G5", 2), ("A5", 2), ("G5", 2), ("F5", 2), ("E5", 4),
               ("D5", 2), ("F5", 2), ("E5", 2), ("D5", 2), ("C5", 6), (None, 2)],
    "chords": ["C", "F", "C", "G", "C", "F", "G", "C"],
    "bass_pattern": [(0, 2), (7, 2), (12, 2), (7, 2)],  # semitones above the root, eighths
}

GAMEPLAY = {
    "unit": 9800,  # faster: about 135 beats a minute
    "melody": [("G4", 1), ("C5", 1), ("E5", 1), ("G5", 1), ("E5", 1), ("C5", 1), ("E5", 2),
               ("F5", 1), ("A5", 1), ("F5", 1), ("D5", 1), ("F5", 2), ("A5", 2),
               ("G5", 1), ("E5", 1), ("C5", 1), ("E5", 1), ("G5", 2), ("C6", 2),
               ("B5", 1), ("A5", 1), ("G5", 1), ("F5", 1), ("E5", 2), ("D5", 2),
               ("C5", 1), ("E5", 1), ("G5", 1), ("C6", 1), ("G5", 1), ("E5", 1), ("G5", 2),
               ("A5", 1), ("F5", 1), ("D5", 1), ("F5", 1), ("A5", 2), ("F5", 2),
               ("G5", 1), ("F5", 1), ("E5", 1), ("D5", 1), ("C5", 1), ("D5", 1), ("B4", 2),
               ("C5", 2), ("G4", 2), ("C5", 4)],
    "chords": ["C", "F", "C", "G", "C", "F", "G", "C"],
    "bass_pattern": [(0, 1), (12, 1), (7, 1), (12, 1), (0, 1), (12, 1), (7, 1), (12, 1)],
}

ROOTS = {"C": "C3", "F": "F2", "G": "G2"}


def _note_wav(path, freq, samples, voice):
    secs = samples / float(GEN_RATE)
    if freq is None:
        _gen(path, "trim", 0, "%ds" % samples)
        return
    if voice == "lead":
        # a marimba-like tone: a plucked string over a soft sine
        _gen(path, "synth", "%ds" % samples, "pluck", freq,
             "sine", freq, "remix", "1v0.6,2v0.4", "fade", "q", 0.004, "%ds" % samples,
             min(0.12, secs * 0.5))
    else:
        _gen(path, "synth", "%ds" % samples, "sine", freq,
             "sine", freq * 2, "remix", "1v0.8,2v0.2", "fade", "q", 0.01, "%ds" % samples,
             min(0.08, secs * 0.4))


def _tune(tmp, name, tune):
    unit = tune["unit"]
    work = os.path.join(tmp, name)
    os.makedirs(work, exist_ok=True)
    lead = []
    for i, (note, length) in enumerate(tune["melody"]):
        p = os.path.join(work, "m%03d.wav" % i)
        _note_wav(p, _freq(note) if note else None, unit * length, "lead")
        lead.append(p)
    bar = 8 * unit
    assert sum(l for _, l in tune["melody"]) * unit == bar * len(tune["chords"]), name
    bass = []
    for b, chord in enumerate(tune["chords"]):
        root = _freq(ROOTS[chord])
        for j, (semis, length) in enumerate(tune["bass_pattern"]):
            p = os.path.join(work, "b%02d_%d.wav" % (b, j))
            _note_wav(p, root * 2 ** (semis / 12.0), unit * length, "bass")
            bass.append(p)
    lead_wav = os.path.join(work, "lead.wav")
    bass_wav = os.path.join(work, "bass.wav")
    _sox(*lead, lead_wav)
    _sox(*bass, bass_wav)
    loop_wav = os.path.join(work, "loop.wav")
    _sox("-m", "-v", 0.75, lead_wav, "-v", 0.45, bass_wav, loop_wav)
    total = bar * len(tune["chords"])
    twice = os.path.join(work, "twice.wav")
    _sox(loop_wav, loop_wav, twice, "reverb", 35, 50, 70, "trim", "%ds" % total, "%ds" % total)
    return twice


def make_music(tmp, out_dir):
    made = {}
    for name, tune in (("theme", THEME), ("gameplay", GAMEPLAY)):
        wav = _tune(tmp, name, tune)
        out = os.path.join(out_dir, "sfx", name + ".ogg")
        _encode(wav, out, norm="-4")
        made["sfx/%s.ogg" % name] = out
    # The numbered form of the game theme: track 1 is the same loop.
    numbered = os.path.join(out_dir, "sfx", "gameplay1.ogg")
    shutil.copyfile(made["sfx/gameplay.ogg"], numbered)
    made["sfx/gameplay1.ogg"] = numbered
    return made
