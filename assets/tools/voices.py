"""Spoken names and prompts: each language with the speech engine and voice that
assets/catalogue/languages.tsv names for it (espeak-ng for most; English with Festival's
cmu_us_slt_arctic_hts voice, which sounds better than espeak-ng's English); then trimmed,
normalised, mono 22.05 kHz OGG Vorbis q3.

Festival takes a while to load its voice, so each English worker is one Festival process that
speaks a whole batch of texts; espeak-ng starts fast enough to run once per text.
"""

import hashlib
import os
import shutil
import subprocess

# Slower than espeak-ng's default 175 words a minute and a little higher: for children.
def espeak_args(voice):
    return ["-v", voice, "-s", "135", "-p", "62"]


ESPEAK_ARGS = espeak_args("id")
FESTIVAL_VOICE = "cmu_us_slt_arctic_hts"
# The HTS voice's speaking rate (its engine option -r; Festival's Duration_Stretch does not
# reach HTS voices): a touch slower than its default, for small listeners.
FESTIVAL_RATE = "0.85"

# Trim below 0.2 % of full scale at both ends (5 ms above it counts as sound: a final "t" is
# short), pad 30 ms of lead-in and tail so no word starts or ends abruptly; then mono,
# 22.05 kHz, normalised to -3 dBFS, Vorbis quality 3.
_FINISH = ["silence", "1", "0.005", "0.2%", "reverse", "silence", "1", "0.005", "0.2%", "reverse",
           "rate", "22050", "norm", "-3", "pad", "0.03", "0.03"]


def recipe_key(lang, text, voice=None):
    """Names the cached result of one text, so that an unchanged text is not spoken again."""
    h = hashlib.sha1()
    recipe = (lang, text, ESPEAK_ARGS, FESTIVAL_VOICE, FESTIVAL_RATE, _FINISH)
    if lang not in ("id", "en"):
        recipe += (voice,)
    h.update(repr(recipe).encode())
    return h.hexdigest()[:20]


def _finish(raw_wav, ogg):
    os.makedirs(os.path.dirname(ogg), exist_ok=True)
    tmp = "%s.%d.part.ogg" % (ogg, os.getpid())  # the cache may be shared by two builds
    subprocess.run(["sox", "-R", "-V1", raw_wav, "-c", "1", "-C", "3", tmp] + _FINISH, check=True)
    os.replace(tmp, ogg)


def speak_espeak(voice, text, raw_wav):
    subprocess.run(["espeak-ng"] + espeak_args(voice) + ["-w", raw_wav, text], check=True,
                   stdout=subprocess.DEVNULL)


def _scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def speak_en_batch(items, work_dir):
    """items: list of (text, raw_wav). One Festival process speaks them all."""
    script = os.path.join(work_dir, "batch_%s.%d.scm" % (hashlib.sha1(
        repr(items).encode()).hexdigest()[:12], os.getpid()))
    with open(script, "w", encoding="utf-8") as f:
        f.write("(voice_%s)\n" % FESTIVAL_VOICE)
        f.write("(set! hts_engine_params (append hts_engine_params (list (list \"-r\" %s))))\n"
                % FESTIVAL_RATE)
        for text, wav in items:
            f.write("(utt.save.wave (utt.synth (Utterance Text %s)) %s 'riff)\n"
                    % (_scheme_string(text), _scheme_string(wav)))
    subprocess.run(["festival", "-b", script], check=True, stdout=subprocess.DEVNULL)
    os.remove(script)


def build(jobs_by_lang, voices_by_lang, cache_dir, pool, batches):
    """jobs_by_lang: {"id": [(text, out_ogg)], "en": [...], ...}; voices_by_lang: {code:
    (engine, voice)}. Speaks what is not cached yet, finishes it into the cache, then copies
    every voice to its place. Festival speaks in batches (it loads its voice slowly); espeak-ng
    once per text."""
    os.makedirs(cache_dir, exist_ok=True)
    festival, espeak = [], []
    for lang, jobs in jobs_by_lang.items():
        engine, voice = voices_by_lang[lang]
        if engine == "festival" and voice != FESTIVAL_VOICE:
            raise SystemExit("voices: only the Festival voice %s is set up, not %s" % (FESTIVAL_VOICE, voice))
        for text, _ in jobs:
            key = recipe_key(lang, text, voice)
            if os.path.exists(os.path.join(cache_dir, key + ".ogg")):
                continue
            raw = os.path.join(cache_dir, "%s.%d.raw.wav" % (key, os.getpid()))
            entry = (text, raw, os.path.join(cache_dir, key + ".ogg"))
            todo = festival if engine == "festival" else espeak
            if engine not in ("festival", "espeak-ng"):
                raise SystemExit("voices: no speech engine %r (languages.tsv)" % engine)
            if (voice, entry) not in todo:
                todo.append((voice, entry))

    def one_espeak(item):
        voice, (text, raw, ogg) = item
        speak_espeak(voice, text, raw)
        _finish(raw, ogg)
        os.remove(raw)

    def one_festival_batch(entries):
        speak_en_batch([(t, raw) for t, raw, _ in entries], cache_dir)
        for _, raw, ogg in entries:
            _finish(raw, ogg)
            os.remove(raw)

    fest = [e for _, e in festival]
    n = max(1, min(batches, len(fest)))
    fest_batches = [fest[i::n] for i in range(n)] if fest else []
    futures = [pool.submit(one_festival_batch, b) for b in fest_batches]
    futures += [pool.submit(one_espeak, e) for e in espeak]
    for f in futures:
        f.result()

    made = {}
    for lang, jobs in jobs_by_lang.items():
        voice = voices_by_lang[lang][1]
        for text, out in jobs:
            os.makedirs(os.path.dirname(out), exist_ok=True)
            shutil.copyfile(os.path.join(cache_dir, recipe_key(lang, text, voice) + ".ogg"), out)
            made[out] = text
    return made
