#!/usr/bin/env python3
"""Window start to first present, on the display in DISPLAY: the bare SDL window showing one
picture (bench_bare_window), the game, the game started again on the folder its first start
made (as every later start of a child's game is), and the game with its Java host (--java-host).
Each run is a fresh process (the game with a fresh data folder), timed from just before its
start to the mark it writes at its first present (KB_FIRST_PRESENT_FILE), then ended.

    window_start.py BUILD [RUNS]      prints: name  median_ms  worst_ms
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def once(cmd, env, work):
    mark = os.path.join(work, "first-present")
    if os.path.exists(mark):
        os.remove(mark)
    env = dict(env, KB_FIRST_PRESENT_FILE=mark)
    t0 = time.monotonic_ns()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and p.poll() is None:
            if os.path.exists(mark):
                with open(mark) as f:
                    text = f.read().strip()
                if text:
                    return (int(text) - t0) / 1e6
            time.sleep(0.002)
        return None
    finally:
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    picture = os.path.join(build, "assets", "gfx", "LogoNuvik.png")
    game = os.path.join(build, "kipra-bendera")
    cases = [("bare", [os.path.join(build, "bench", "desktop", "bench_bare_window"), picture]),
             ("game", [game]), ("game-again", [game]), ("game+host", [game, "--java-host"])]
    work = tempfile.mkdtemp(prefix="kb-start-")
    try:
        times = {name: [] for name, _ in cases}
        # Interleaved, so that a change in the machine's load falls on every case alike.
        for r in range(runs):
            for name, cmd in cases:
                extra = []
                if name != "bare":
                    # The second start reuses the folder the first one of this round made.
                    data = os.path.join(work, "data-%s-%d" % ("game" if name == "game-again" else name, r))
                    extra = ["--data-dir", data]
                t = once(cmd + extra, env, work)
                if t is not None:
                    times[name].append(t)
        for name, _ in cases:
            v = times[name]
            if v:
                print("%-10s %9.2f %9.2f" % (name, statistics.median(v), max(v)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
