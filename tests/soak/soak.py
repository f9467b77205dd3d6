#!/usr/bin/env python3
"""The soak: the game binary played through its headless driver for a long stretch of virtual
time, from a fixed seed. Mostly taps at random places, back presses at random moments and
random waits (mostly short, sometimes long); now and then the monkey acts with sight so that the
run gets everywhere: it answers the parental gate (sometimes wrongly), uses the settings' links,
taps the promotion strip and the more-games tab, starts the games. A promotion catalogue service
runs on 127.0.0.1 so that the side panel really shows units.

It fails when the program crashes, exits with another code than 0, prints a sanitizer report,
when the nodes of a scene or the playing effects keep growing, when memory keeps growing once
every scene has been through (plain builds only: sanitizer builds hold freed memory back), or
when the run misses a scene or the promotions. When the game ends itself (the farewell), a fresh
process starts on the same folder and the run goes on.

    soak.py BINARY ASSETS [--minutes 20] [--seed 20261222] [--allowance-mb 16] [--samples CSV]

--samples writes every memory sample (virtual and real seconds, process, RSS) to a CSV file,
for a curve of the run (bench/plot_memory.py).
"""
import argparse
import collections
import os
import random
import re
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import kbdriver  # noqa: E402
import promo_service  # noqa: E402

SCENES = ["SceneSplash", "SceneLoading", "SceneMenu", "ScenePersetujuan", "SceneSettings", "SceneMore",
          "SceneBye", "ScenePilihBenua", "SceneBelajar", "ScenePilihPermainan", "SceneTebakCepat",
          "SceneGameTebakGambar", "SceneResult"]
# The farewell ends the process: a process has settled once it has seen all the others.
SETTLE_SCENES = set(SCENES) - {"SceneBye"}
SANITIZER_REPORT = re.compile(r"ERROR: AddressSanitizer|runtime error:|LeakSanitizer|ThreadSanitizer")
# The gate's items: question picture n is answered by this button.
GATE_ITEMS = {1: "gfx/ButtonPen1.png", 2: "gfx/ButtonDasi1.png", 3: "gfx/ButtonTopi1.png",
              4: "gfx/ButtonKacaMata1.png", 5: "gfx/ButtonJam1.png"}
QUEST = re.compile(r"gfx/Quest(\d)\.png$")
SETTINGS_LINKS = ["gfx/ButtonRate1.png", "gfx/ButtonMore1.png", "gfx/ButtonMail1.png",
                  "gfx/ButtonFacebook1.png", "gfx/ButtonTwitter1.png"]
ICON_PICTURE = re.compile(r"internal/unit_(icon_ads\d)_ads\.png$")
MAX_EFFECTS = 12
# Share of the steps in which the monkey looks at the screen before it acts.
SIGHT = 0.12
# A program that answers no command for this long (real seconds) is taken as hung.
HANG_SECONDS = 120


def count_nodes(nodes):
    total, stack = 0, list(nodes)
    while stack:
        n = stack.pop()
        total += 1
        stack.extend(n.get("children", []))
    return total


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Process:
    """What one run of the binary saw."""

    def __init__(self, index):
        self.index = index
        self.scenes = set()
        self.promo_seen = False
        self.effects = set()  # ids of playing effects
        self.music = set()
        self.rss_start = None
        self.rss_high = 0  # the most so far
        self.rss_settle = None
        self.rss_peak_after = None
        self.rss_end = None
        self.settle_t = None
        self.last_t = 0.0
        self.finished = False

    @property
    def settled(self):
        return self.rss_settle is not None


class Soak:
    # More options for every process of the run (the recorded session adds --mixer).
    extra_args = []

    def __init__(self, binary, assets, minutes, seed, allowance_mb, sanitized, log=print, keep=False):
        self.keep = keep
        self.binary, self.assets = binary, assets
        self.limit = minutes * 60.0
        self.seed = seed
        self.rng = random.Random(seed)
        self.allowance_kb = allowance_mb * 1024
        self.sanitized = sanitized
        self.log = log
        self.failures = []
        self.visits = collections.Counter()
        self.first_nodes, self.peak_nodes = {}, {}
        self.counts = collections.Counter()
        self.peak_effects = self.peak_music = 0
        self.virtual_done = 0.0  # virtual time of the processes that have ended
        self.processes = []
        self.promo_clicks = 0
        self.webview = collections.Counter()
        self.data = tempfile.mkdtemp(prefix="kb_soak_")
        self.service = promo_service.PromoService()
        self.driver = None
        self.proc = None
        self.screen = None
        self.focus_until = 0.0
        self.strip_counted = None
        self.progress = time.monotonic()
        self.hung = False
        self.done = threading.Event()
        self.samples = None
        self.began = time.monotonic()

    # --- processes

    def start(self):
        self.proc = Process(len(self.processes))
        self.processes.append(self.proc)
        args = ["--seed", str(self.seed + self.proc.index)] + list(self.extra_args)
        for key, value in self.service.settings().items():
            args += ["--set", "%s=%s" % (key, value)]
        self.stderr = os.path.join(self.data, "stderr-%d.txt" % self.proc.index)
        self.driver = kbdriver.Driver(self.binary, self.assets, "soak", args=args, data=self.data,
                                      stderr=self.stderr, keep_events=False)
        if self.proc.index == 0:
            # The catalogue and its pictures come over the loopback in real time while the driver
            # runs the virtual clock: give them a moment so that the first menu has the strip.
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and not all(
                    os.path.exists(os.path.join(self.data, "internal", "unit_icon_ads%d_ads.png" % i))
                    for i in range(1, 5)):
                self.command("wait 0.05")
                time.sleep(0.02)
        self.command("wait 1")
        self.proc.rss_start = rss_kb(self.driver.proc.pid)

    def finish(self, ended_by_itself):
        """Checks the end of the running process: exit code and standard error."""
        p, d = self.proc, self.driver
        p.rss_end = p.rss_end or rss_kb(d.proc.pid)
        code = d.close(timeout=120)
        self.virtual_done += p.last_t
        p.finished = True
        where = "process %d" % p.index
        if code != 0:
            self.fail("%s exited with code %s%s" % (where, code, " (ended by itself)" if ended_by_itself else ""))
        with open(self.stderr, errors="replace") as f:
            err = f.read()
        m = SANITIZER_REPORT.search(err)
        if m:
            start = max(0, m.start() - 200)
            self.fail("%s printed a sanitizer report:\n%s" % (where, err[start:start + 3000]))
        if ended_by_itself and self.last_scene != "SceneBye":
            self.fail("%s ended by itself in %s, not through the farewell" % (where, self.last_scene))

    def watch(self):
        """Kills a program that stops answering, so that the run fails with a reason instead of
        hanging until the test's time-out."""
        while not self.done.wait(5):
            if time.monotonic() - self.progress > HANG_SECONDS and self.driver and self.driver.proc.poll() is None:
                self.hung = True
                self.driver.proc.kill()

    def command(self, line):
        """Runs one driver command and takes in its events; a process that ends by itself during
        it is checked and replaced by a fresh one."""
        self.progress = time.monotonic()
        if self.hung:
            raise RuntimeError("the program gave no answer for %d s (killed)" % HANG_SECONDS)
        try:
            events = self.driver.send(line)
            self.take(events)
            return events
        except kbdriver.GameEnded as e:
            if self.hung:
                raise RuntimeError("the program gave no answer to '%s' for %d s (killed)" % (line, HANG_SECONDS))
            self.take(e.events)
            self.counts["restarts"] += 1
            self.finish(ended_by_itself=True)
            self.screen = None
            self.focus_until = 0.0
            if self.virtual() < self.limit:
                self.start()
            return None

    def virtual(self):
        return self.virtual_done + (self.proc.last_t if self.proc and not self.proc.finished else 0.0)

    # --- what the program printed

    def take(self, events):
        p = self.proc
        for ev in events:
            kind = ev.get("ev")
            if "t" in ev:
                p.last_t = max(p.last_t, ev["t"])
            if kind == "scene":
                name = ev.get("name")
                if name:
                    self.visits[name] += 1
                    p.scenes.add(name)
                    self.last_scene = name
            elif kind == "sound":
                op, sid = ev.get("op"), ev.get("id", -1)
                group = p.music if ev.get("music") else p.effects
                if op == "play" and sid != -1:
                    group.add(sid)
                elif op in ("stop", "finish"):
                    group.discard(sid)
                self.peak_effects = max(self.peak_effects, len(p.effects))
                self.peak_music = max(self.peak_music, len(p.music))
            elif kind == "webview":
                self.webview[ev.get("op")] += 1
            elif kind == "alert":
                self.counts["alerts"] += 1
            elif kind == "url":
                if "/cross/v2/ads_click/" in ev.get("url", ""):
                    self.promo_clicks += 1
                self.counts["urls"] += 1

    def observe(self):
        """Dumps the running scene: its node count, whether the promotion strip shows."""
        for ev in self.command("dump") or []:
            if ev.get("ev") != "dump":
                continue
            self.screen = kbdriver.Screen(ev)
            name, n = ev["scene"], count_nodes(ev["nodes"])
            self.first_nodes.setdefault(name, n)
            self.peak_nodes[name] = max(self.peak_nodes.get(name, 0), n)
            if name == "SceneMenu" and self.strip_counted != (self.proc.index, self.visits["SceneMenu"]):
                icons = {ICON_PICTURE.search(x.get("picture", "")).group(1) for x in self.screen.nodes()
                         if ICON_PICTURE.search(x.get("picture", "")) and self.screen.shown(x)}
                if len(icons) == 4:
                    # Once per visit of the menu.
                    self.strip_counted = (self.proc.index, self.visits["SceneMenu"])
                    self.proc.promo_seen = True
                    self.counts["promo_strips"] += 1
        p = self.proc
        rss = rss_kb(self.driver.proc.pid)
        if rss is None:
            return
        p.rss_end = rss
        p.rss_high = max(p.rss_high, rss)
        if self.samples:
            self.samples.write("%.1f,%.1f,%d,%d,%s\n" % (self.virtual(), time.monotonic() - self.began, p.index, rss,
                                                       self.screen.scene if self.screen else "-"))
        if not p.settled and p.promo_seen and p.scenes >= SETTLE_SCENES:
            # The settle value is the most the process needed while it saw each scene once: a
            # sample taken in a small scene would make the next big one look like growth.
            p.rss_settle = p.rss_high
            p.settle_t = self.virtual()
        elif p.settled:
            p.rss_peak_after = max(p.rss_peak_after or 0, rss)

    # --- the monkey

    def tap(self, point):
        self.counts["taps"] += 1
        self.command("tap %g %g" % point)
        return True

    def tap_random(self):
        return self.tap((self.rng.uniform(0, 1024), self.rng.uniform(0, 768)))

    def tap_button(self, picture):
        at = self.screen.button(picture) if self.screen else None
        return self.tap(at) if at else False

    def back(self):
        self.counts["backs"] += 1
        self.command("key back")
        return True

    def wait_random(self):
        # Mostly short pauses as a child taps, sometimes long ones (a game left alone).
        if self.rng.random() < 0.95:
            seconds = 0.05 + self.rng.random() * 1.2
        else:
            seconds = 5 + self.rng.random() * 40
        self.command("wait %.3f" % seconds)

    def wanted(self):
        """The scenes sight heads for: those this process has not seen yet, else the least
        visited of the run."""
        places = SETTLE_SCENES - {"SceneSplash", "SceneLoading", "SceneMenu"}
        unseen = places - self.proc.scenes
        if unseen:
            return unseen
        least = min(self.visits[x] for x in places)
        return {x for x in places if self.visits[x] == least}

    def sighted(self):
        """Acts with sight on the screen last dumped; False when it saw nothing to do."""
        s = self.screen
        if s is None:
            return False
        self.counts["sighted"] += 1
        r = self.rng.random()
        want = self.wanted()
        if s.scene == "SceneMenu":
            # A long run must see the farewell. Random taps mostly find it; when they have not
            # by half-time, sight takes the way there (its end starts a fresh process).
            farewell_due = (self.limit >= 60 * 60 and not self.visits["SceneBye"]
                            and self.virtual() > self.limit / 2)
            if self.on_screen(s.button("gfx/ButtonNantiSaja1.png")):
                # The exit panel is up: sight closes it, unless the farewell is due.
                return self.tap_button("gfx/ButtonNantiSaja1.png" if farewell_due else "gfx/ButtonClose1.png")
            if farewell_due and r < 0.3:
                return self.back()  # the back key opens the exit panel
            icons = [c for c in s.nodes() if c["class"] == "ImageButton" and s.shown(c) and any(
                ICON_PICTURE.search(g.get("picture", "")) for g in s.nodes(c))]
            leads = {"settings": {"ScenePersetujuan", "SceneSettings"}, "tab": {"SceneMore"},
                     "play": {"ScenePilihPermainan", "SceneTebakCepat", "SceneGameTebakGambar", "SceneResult"},
                     "learn": {"ScenePilihBenua", "SceneBelajar"}}
            targets = sorted(t for t, scenes in leads.items() if scenes & want)
            if not targets or r < 0.3:
                targets = sorted(leads) + ["icon"] * 2
            target = self.rng.choice(targets)
            if target == "icon" and icons:
                self.counts["promo_taps"] += 1
                return self.tap(kbdriver.centre(self.rng.choice(icons)))
            if target == "tab" or target == "icon":
                self.counts["more_tab_taps"] += 1
                return self.tap(self.more_tab(s))
            if target == "settings":
                return self.tap_button("gfx/ButtonSettings1.png")
            return self.tap_button("gfx/ButtonBelajar1.png" if target == "learn" else "gfx/ButtonBermain1.png")
        if s.scene == "ScenePersetujuan":
            return self.solve_gate(s) if "SceneSettings" in want or r < 0.5 else self.back()
        if s.scene == "SceneSettings":
            return self.tap_button(self.rng.choice(SETTINGS_LINKS)) if r < 0.7 else self.back()
        if s.scene == "ScenePilihPermainan":
            games = [g for g in ("SceneTebakCepat", "SceneGameTebakGambar") if g in want]
            if not games and "SceneResult" in want:
                games = ["SceneTebakCepat", "SceneGameTebakGambar"]
            if not games:
                return self.back()
            game = self.rng.choice(games)
            return self.tap_button("gfx/ButtonTebakCepat1.png" if game == "SceneTebakCepat" else
                                   "gfx/ButtonTebakGambar1.png")
        if s.scene in ("SceneTebakCepat", "SceneGameTebakGambar"):
            face = s.sprite("gfx/Ekspresi1.png")
            if not face:
                return False
            if "SceneResult" not in want and r < 0.5:
                return self.back()
            # A child who starts a game keeps at it: no back key until its clock has run out
            # (60 s for the quiz, 120 s for the memory game), taps stay random.
            self.focus_until = self.virtual() + (65 if s.scene == "SceneTebakCepat" else 125)
            self.counts["games_started"] += 1
            return self.tap(kbdriver.centre(face))
        if s.scene in ("SceneResult", "SceneMore", "ScenePilihBenua", "SceneBelajar"):
            # Nothing new here for sight (random taps do the rest): back toward the menu.
            if s.scene == "ScenePilihBenua" and "SceneBelajar" in want:
                return False
            return self.back()
        self.counts["sighted"] -= 1
        return False

    @staticmethod
    def on_screen(point):
        return point and 0 <= point[0] <= 1024 and 0 <= point[1] <= 768

    @staticmethod
    def more_tab(s):
        for n in s.nodes():
            if n["class"] == "ImageButton" and any(
                    g.get("picture", "").startswith("internal/MoreButton/PanelMoreGames") for g in n["children"]):
                return kbdriver.centre(n)
        return (65, 693)

    def solve_gate(self, s):
        quests = sorted((n["box"][0], int(QUEST.search(n["picture"]).group(1))) for n in s.nodes()
                        if QUEST.search(n.get("picture", "")) and s.shown(n))
        items = {n: s.button(p) for n, p in GATE_ITEMS.items()}
        if len(quests) != 3 or not all(items.values()):
            return False
        # Items still growing in are left alone (their boxes are not where they end up).
        order = [q for _x, q in quests]
        # Places random taps have filled are cleared first.
        filled = [n for n in s.nodes() if n.get("picture", "").startswith("gfx/UserChoice") and s.shown(n)]
        for _ in filled:
            if not self.tap_button("gfx/ButtonUndo1.png"):
                break
        if self.rng.random() < 0.15:
            # A wrong answer: another item in one of the places, sometimes undone.
            wrong = self.rng.randrange(3)
            order[wrong] = self.rng.choice([n for n in GATE_ITEMS if n != order[wrong]])
        p = self.proc
        for item in order:
            self.tap(items[item])
            self.command("wait 0.1")
            if p is not self.proc:  # the program ended meanwhile
                return True
        self.counts["gate_answers"] += 1
        self.observe()
        if self.screen is None or self.screen.scene != "ScenePersetujuan":
            return True
        if self.screen.button("gfx/ButtonOpen1.png"):
            self.counts["gate_solved"] += 1
            return self.tap_button("gfx/ButtonOpen1.png")
        if self.rng.random() < 0.5:
            return self.tap_button("gfx/ButtonUndo1.png")
        return True

    def step(self):
        r = self.rng.random()
        focused = self.virtual() < self.focus_until and self.screen is not None and self.screen.scene in (
            "SceneTebakCepat", "SceneGameTebakGambar")
        if r < SIGHT and self.sighted():
            pass
        elif r < 0.80 or (focused and r < 0.87):
            self.tap_random()
        elif r < 0.87:
            self.back()
        self.wait_random()
        self.observe()

    # --- the run

    def run(self):
        began = time.monotonic()
        self.last_scene = None
        watchdog = threading.Thread(target=self.watch, daemon=True)
        watchdog.start()
        try:
            self.start()
            while self.virtual() < self.limit:
                self.step()
            if not self.proc.finished:  # (the last one may have ended itself right at the end)
                self.finish(ended_by_itself=False)
        except Exception as e:  # the run's own trouble is a failure with its reason
            self.fail("%s: %s" % (type(e).__name__, e))
            if self.driver and self.driver.proc.poll() is None:
                self.driver.proc.kill()
        finally:
            self.done.set()
            self.service.stop()
        self.real = time.monotonic() - began
        self.judge()
        self.report()
        if not self.failures and not self.keep:
            shutil.rmtree(self.data, ignore_errors=True)
        else:
            self.log("soak: data and standard error kept in %s" % self.data)
        return self.failures

    def fail(self, message):
        self.failures.append(message)

    def judge(self):
        # A long run must see everything; a short one everything but the farewell (which random
        # taps reach only now and then).
        long_run = self.limit >= 60 * 60
        for name, first in self.first_nodes.items():
            if self.peak_nodes[name] > 3 * first + 300:
                self.fail("%s grew from %d to %d nodes" % (name, first, self.peak_nodes[name]))
        if self.peak_effects > MAX_EFFECTS:
            self.fail("%d effects played at once (at most %d expected)" % (self.peak_effects, MAX_EFFECTS))
        if self.peak_music > 1:
            self.fail("%d music tracks played at once" % self.peak_music)
        missing = [s for s in SCENES if not self.visits[s] and (long_run or s != "SceneBye")]
        if missing:
            self.fail("scenes never visited: %s" % ", ".join(missing))
        if not self.counts["promo_strips"] or not self.promo_clicks or not self.service.views:
            self.fail("the promotions did not get through: %d strips, %d clicks, views %s" %
                      (self.counts["promo_strips"], self.promo_clicks, dict(self.service.views)))
        settled = [p for p in self.processes if p.settled and p.rss_peak_after is not None]
        if not self.sanitized:
            if not settled:
                self.fail("no process lived long enough to visit every scene: memory not judged")
            for p in settled:
                if p.rss_peak_after - p.rss_settle > self.allowance_kb:
                    self.fail("process %d: memory grew from %d kB at the settle point to %d kB (allowance %d kB)" %
                              (p.index, p.rss_settle, p.rss_peak_after, self.allowance_kb))

    def report(self):
        mb = lambda kb: "-" if kb is None else "%.1f MB" % (kb / 1024.0)  # noqa: E731
        c = self.counts
        self.log("soak: seed %d, %.0f s virtual in %.1f s real, %d taps, %d backs, %d restarts, %d sighted actions%s" %
                 (self.seed, self.virtual(), self.real, c["taps"], c["backs"], c["restarts"], c["sighted"],
                  " (sanitizer build: memory not judged)" if self.sanitized else ""))
        self.log("soak: scenes: " + ", ".join("%s %d" % (s, self.visits[s]) for s in SCENES) +
                 "".join(", %s %d (not in the list)" % (s, n) for s, n in self.visits.items() if s not in SCENES))
        self.log("soak: nodes first->peak: " + ", ".join(
            "%s %d->%d" % (s, self.first_nodes[s], self.peak_nodes[s]) for s in sorted(self.first_nodes)))
        self.log("soak: peak %d nodes, peak %d playing effects, peak %d music" %
                 (max(self.peak_nodes.values() or [0]), self.peak_effects, self.peak_music))
        self.log("soak: games started with sight %d" % c["games_started"])
        self.log("soak: gate answered %d times (%d solved), menus with the full promotion strip %d, icon taps %d, clicks %d, "
                 "more-games tab taps %d, views %s, web view %s, alerts %d, addresses opened %d" %
                 (c["gate_answers"], c["gate_solved"], c["promo_strips"], c["promo_taps"], self.promo_clicks,
                  c["more_tab_taps"], dict(sorted(self.service.views.items())), dict(self.webview), c["alerts"],
                  c["urls"]))
        self.log("soak: service asked %s" % dict(sorted(self.service.counts.items())))
        for p in self.processes:
            self.log("soak: process %d: %d scenes, memory start %s, settle %s%s, peak after %s, end %s" %
                     (p.index, len(p.scenes), mb(p.rss_start), mb(p.rss_settle),
                      " (at %.0f s)" % p.settle_t if p.settled else "", mb(p.rss_peak_after), mb(p.rss_end)))
        for f in self.failures:
            self.log("FAIL: " + f)
        self.log("soak: %s" % ("passed" if not self.failures else "%d failures" % len(self.failures)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary")
    ap.add_argument("assets")
    ap.add_argument("--minutes", type=float, default=20)
    ap.add_argument("--seed", type=int, default=20261222)
    ap.add_argument("--allowance-mb", type=float, default=16)
    ap.add_argument("--keep", action="store_true", help="keep the data folder and standard error files")
    ap.add_argument("--samples", metavar="CSV", help="write every memory sample to this CSV file")
    ap.add_argument("--skip-unless-env", metavar="VAR",
                    help="exit with code 77 (skipped) unless the environment variable VAR is 1")
    a = ap.parse_args()
    if a.skip_unless_env and os.environ.get(a.skip_unless_env) != "1":
        print("soak: skipped (set %s=1 to run it)" % a.skip_unless_env)
        return 77
    sanitized = os.environ.get("KB_SANITIZED") == "1"
    soak = Soak(a.binary, a.assets, a.minutes, a.seed, a.allowance_mb, sanitized,
                log=lambda line: print(line, flush=True), keep=a.keep)
    if a.samples:
        soak.samples = open(a.samples, "w", buffering=1)
        soak.samples.write("virtual_seconds,real_seconds,process,rss_kb,scene\n")
    return 1 if soak.run() else 0


if __name__ == "__main__":
    sys.exit(main())
