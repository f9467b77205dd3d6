#!/usr/bin/env python3
"""The window monkey: the real game window under a virtual X server, played by random taps and
back keys sent through the X server (xdotool), with now and then a tap on a button of the scene
it is in or a walk through the buttons with Tab and Return, for a stretch of real time; the
process's memory (RSS and PSS, and the RSS of the processes it started, e.g. the web view's) is
written every few seconds to a CSV file.

The buttons of each scene are learnt first from a short headless run of the same game (its
driver's dumps), so taps land on them in the window too; the window is the game's design size,
so a place is the same in both but for the direction of y (design y grows upwards, the window's
downwards). The window says which scene it shows through
KB_EVENT_FILE. A promotion catalogue service on 127.0.0.1 fills the menu's strip and the
more-apps page; addresses the game opens go to a stand-in opener that opens nothing.

    bench/window_monkey.py BINARY ASSETS --minutes 60 --out memory.csv [--no-web-view] [--host JAR]

--no-web-view keeps the monkey out of the more-apps page (its taps never reach the tab), for the
figure without the web view.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "soak"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import kbdriver  # noqa: E402
import promo_service  # noqa: E402
import soak  # noqa: E402

WIDTH, HEIGHT = 1024, 768
SIGHT = 0.35
# Share of the steps that go through the buttons with the keyboard instead.
KEYS = 0.15
MORE_TAB = "internal/MoreButton/PanelMoreGames"


def memory(pid):
    """(rss kB, pss kB) of one process, or None once it has gone."""
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line and not line.startswith(" "))
        return int(fields["Rss"].split()[0]), int(fields["Pss"].split()[0])
    except (OSError, KeyError, ValueError):
        return None


def descendants(pid):
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(name))
    out, stack = [], list(children.get(pid, []))
    while stack:
        p = stack.pop()
        out.append(p)
        stack.extend(children.get(p, []))
    return out


class Buttons(soak.Soak):
    """A short headless soak that notes the centre of every shown button of every scene."""

    def __init__(self, binary, assets, minutes, seed):
        super().__init__(binary, assets, minutes, seed, allowance_mb=1 << 20, sanitized=True, log=lambda _l: None)
        self.buttons = {}
        self.tab = None

    def observe(self):
        super().observe()
        s = self.screen
        if s is None:
            return
        places = self.buttons.setdefault(s.scene, set())
        for n in s.nodes():
            if n["class"] == "ImageButton" and s.shown(n):
                x, y = kbdriver.centre(n)
                if 0 <= x <= WIDTH and 0 <= y <= HEIGHT:
                    places.add((round(x), round(HEIGHT - y)))
                    if any(c.get("picture", "").startswith(MORE_TAB) for c in n.get("children", [])):
                        bx, by, bw, bh = n["box"]
                        self.tab = (bx, HEIGHT - by - bh, bw, bh)


class Monkey:
    def __init__(self, a):
        self.a = a
        self.rng = random.Random(a.seed)
        self.scene = None
        self.visits = {}
        self.webviews = {}
        self.done = threading.Event()
        self.rows = []
        self.processes = 0
        self.game = None
        self.began = time.monotonic()

    def x(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)

    def read_events(self):
        """Follows the window's event file: the scene shown, web views opened."""
        pos, path = 0, None
        while not self.done.is_set():
            if path != self.events:
                pos, path = 0, self.events
            try:
                with open(path) as f:
                    f.seek(pos)
                    for line in f:
                        if not line.endswith("\n"):
                            break
                        pos += len(line.encode())
                        try:
                            ev = json.loads(line)
                        except ValueError:
                            continue
                        if ev.get("ev") == "scene" and ev.get("name"):
                            self.scene = ev["name"]
                            self.visits[self.scene] = self.visits.get(self.scene, 0) + 1
                        elif ev.get("ev") == "webview":
                            self.webviews[ev.get("op")] = self.webviews.get(ev.get("op"), 0) + 1
            except OSError:
                pass
            self.done.wait(0.2)

    def sample(self, out):
        began = time.monotonic()
        with open(out, "w") as f:
            f.write("seconds,process,rss_kb,pss_kb,children_rss_kb,scene\n")
            while not self.done.is_set():
                pid = self.game.pid
                m = memory(pid)
                if m is not None:
                    kids = sum((memory(p) or (0, 0))[0] for p in descendants(pid))
                    row = (time.monotonic() - began, self.processes, m[0], m[1], kids, self.scene or "-")
                    self.rows.append(row)
                    f.write("%.1f,%d,%d,%d,%d,%s\n" % row)
                f.flush()
                self.done.wait(self.a.every)

    def in_tab(self, x, y):
        b = self.tab
        return self.scene == "SceneMenu" and b and b[0] - 20 <= x <= b[0] + b[2] + 20 and \
            b[1] - 20 <= y <= b[1] + b[3] + 20

    def step(self):
        # (Not in the menu without the web view: Return may press the more-apps tab.)
        keys_ok = not (self.a.no_web_view and self.scene == "SceneMenu")
        if keys_ok and self.rng.random() < KEYS:
            # The keyboard's way through the buttons: Tab to one, Return to press it.
            for _ in range(self.rng.randrange(1, 5)):
                self.x("key", "Tab")
            self.x("key", "Return")
            time.sleep(0.1 + self.rng.random() * 1.0)
            return
        r = self.rng.random()
        places = sorted(self.buttons.get(self.scene, ()))
        if r < SIGHT and places:
            x, y = self.rng.choice(places)
        elif r < 0.88:
            x, y = self.rng.uniform(0, WIDTH), self.rng.uniform(0, HEIGHT)
        else:
            x = None
        if x is None:
            # Not in the menu, whose back key offers the farewell (which ends the process).
            if self.scene != "SceneMenu":
                self.x("key", "Escape")
        elif not (self.a.no_web_view and self.in_tab(x, y)):
            self.x("mousemove", "--window", self.window, str(int(x)), str(int(y)), "click", "1")
        if self.rng.random() < 0.95:
            time.sleep(0.1 + self.rng.random() * 1.0)
        else:
            time.sleep(5 + self.rng.random() * 25)

    def start(self, args, err):
        self.processes += 1
        self.scene = None
        self.events = os.path.join(self.work, "events-%d.jsonl" % self.processes)
        self.game = subprocess.Popen(args, env=dict(self.env, KB_EVENT_FILE=self.events),
                                     stdout=subprocess.DEVNULL, stderr=err)
        for _ in range(300):
            r = subprocess.run(["xdotool", "search", "--pid", str(self.game.pid)], env=self.env,
                               capture_output=True, text=True)
            if r.stdout.split():
                self.window = r.stdout.split()[-1]
                return
            time.sleep(0.1)
        raise RuntimeError("the game's window did not appear")

    def run(self):
        a = self.a
        work = self.work = tempfile.mkdtemp(prefix="kb_window_monkey_")
        probe = Buttons(a.binary, a.assets, a.probe_minutes, a.seed)
        probe.run()
        self.buttons, self.tab = probe.buttons, probe.tab
        if a.no_web_view:
            # Buttons of the more-apps page are useless without it; the tab itself is kept out.
            self.buttons.pop("SceneMore", None)
        print("window_monkey: buttons learnt in %s" % ", ".join(
            "%s %d" % (s, len(b)) for s, b in sorted(self.buttons.items())), flush=True)

        # Addresses the game opens go nowhere: no browser starts beside the game.
        bin_dir = os.path.join(work, "bin")
        os.makedirs(bin_dir)
        with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        display = ":" + xvfb.stdout.readline().strip()
        self.env = dict(os.environ, DISPLAY=display, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        # A sound device that plays nothing but mixes as a real one does: without any device
        # the game only keeps the sounds' time and never decodes them.
        self.env.setdefault("SDL_AUDIODRIVER", "dummy")
        service = promo_service.PromoService()
        args = [a.binary, "--assets", a.assets, "--data-dir", os.path.join(work, "data"), "--window",
                "%dx%d" % (WIDTH, HEIGHT), "--seed", str(a.seed)]
        for key, value in service.settings().items():
            args += ["--set", "%s=%s" % (key, value)]
        if a.host:
            args += ["--jvm-host", a.host]
        err = open(os.path.join(work, "stderr.txt"), "w")
        readers = [threading.Thread(target=self.read_events, daemon=True),
                   threading.Thread(target=self.sample, args=(a.out,), daemon=True)]
        end = time.monotonic() + a.minutes * 60
        try:
            while time.monotonic() < end:
                self.start(args, err)
                if self.processes == 1:
                    for t in readers:
                        t.start()
                while time.monotonic() < end and self.game.poll() is None:
                    self.step()
                if self.game.poll() is not None:
                    # The farewell (or a crash): a fresh process on the same folder, as a child
                    # would start the game again; the samples say which process they are of.
                    print("window_monkey: process %d ended by itself (code %s) after %.0f s" %
                          (self.processes, self.game.returncode, time.monotonic() - self.began), flush=True)
        finally:
            self.done.set()
            if self.game and self.game.poll() is None:
                self.game.terminate()
                self.game.wait(timeout=60)
            xvfb.terminate()
            xvfb.wait(timeout=30)
            service.stop()
            err.close()
        rss = [r[2] for r in self.rows]
        print("window_monkey: %d samples, RSS start %.1f MB, peak %.1f MB, end %.1f MB; web view events %s" %
              (len(rss), rss[0] / 1024 if rss else 0, max(rss or [0]) / 1024, rss[-1] / 1024 if rss else 0,
               self.webviews), flush=True)
        print("window_monkey: scenes: " + ", ".join("%s %d" % kv for kv in sorted(self.visits.items())), flush=True)
        if a.keep:
            print("window_monkey: kept %s" % work, flush=True)
        else:
            shutil.rmtree(work, ignore_errors=True)
        return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary")
    ap.add_argument("assets")
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--out", required=True, help="CSV file of the samples")
    ap.add_argument("--every", type=float, default=5, help="seconds between samples")
    ap.add_argument("--seed", type=int, default=20270103)
    ap.add_argument("--probe-minutes", type=float, default=6, help="virtual minutes of the headless button probe")
    ap.add_argument("--no-web-view", action="store_true")
    ap.add_argument("--host", metavar="JAR", help="start the Java host from JAR (--jvm-host)")
    ap.add_argument("--keep", action="store_true")
    # Ended from outside: the game and the X server still go (the run's finally).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    return Monkey(ap.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
