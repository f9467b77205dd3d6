#!/usr/bin/env python3
"""Every way out of the game binary other than its own end: a signal while the driver waits on
its standard input or in a long wait, a signal to the window, and the display going away under
the window (the X server ended). Each must end the process without a crash, with one line on
standard error saying why, the settings store closed (its journal folded into the file, so no
-wal file is left) and its high score kept, and no file of the Java VM's in the working folder
or /tmp.

usage: exit_paths.py KIPRA_BENDERA ASSET_DIR
"""
import glob
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

BINARY, ASSETS = sys.argv[1], sys.argv[2]
SCORE = 70


def seed_store(folder):
    os.makedirs(folder, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "settings.sqlite"))
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value)")
    db.execute("INSERT INTO settings VALUES ('HighTebakCepat', ?)", (SCORE,))
    db.commit()
    db.close()


def score(folder):
    db = sqlite3.connect(os.path.join(folder, "settings.sqlite"))
    row = db.execute("SELECT value FROM settings WHERE key = 'HighTebakCepat'").fetchone()
    db.close()
    return row[0] if row else None


def wait_for(condition, limit=60.0):
    """Real time a busy machine may need; only keeps a broken build from hanging."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


class Display:
    """An X server of its own, on a display number it picks itself."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.name = ":" + f.readline().strip()

    def end(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()


def run_case(case, work):
    data = os.path.join(work, "data")
    seed_store(data)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    display = None
    args = [BINARY, "--assets", ASSETS, "--data-dir", data]
    if case["mode"] == "desktop":
        display = Display()
        env["DISPLAY"] = display.name
        env.pop("WAYLAND_DISPLAY", None)
        env["SDL_VIDEODRIVER"] = "x11"
    else:
        args += ["--headless"] + case["script"]
    proc = subprocess.Popen(args, cwd=work, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    try:
        # Running: the store is open (its journal exists) and the first scene has had frames.
        started = wait_for(lambda: os.path.exists(os.path.join(data, "settings.sqlite-wal")))
        time.sleep(1.0)
        if case["cause"] == "display":
            display.end()
        else:
            proc.send_signal(case["cause"])
        out, err = proc.communicate(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if display:
            display.end()
    problems = []
    if not started:
        problems.append("the game never opened its store")
    if proc.returncode != case["code"]:
        problems.append("exit status %d, not %d" % (proc.returncode, case["code"]))
    ours = [l for l in err.decode(errors="replace").splitlines() if l.startswith("kipra-bendera: ")]
    said = [l for l in ours if "the settings are closed" in l]
    if len(said) != 1 or case["says"] not in said[0]:
        problems.append("not one line saying %r: %r" % (case["says"], ours))
    for crash in ("terminate called", "Segmentation", "Aborted", "fatal error", "AddressSanitizer"):
        if crash in err.decode(errors="replace"):
            problems.append("standard error shows a crash (%s)" % crash)
    if os.path.exists(os.path.join(data, "settings.sqlite-wal")):
        problems.append("the store was not closed (its -wal file is left)")
    if score(data) != SCORE:
        problems.append("the high score is %r" % score(data))
    reports = glob.glob(os.path.join(work, "hs_err_pid*")) + glob.glob("/tmp/hs_err_pid%d.log" % proc.pid)
    if reports:
        problems.append("the VM wrote %s" % reports)
    return problems


def main():
    have_x = subprocess.run(["sh", "-c", "command -v Xvfb"], stdout=subprocess.DEVNULL).returncode == 0
    cases = [
        {"name": "SIGTERM while the driver waits on its input", "mode": "headless", "script": ["--script", "-"],
         "cause": signal.SIGTERM, "code": 128 + signal.SIGTERM, "says": "ended by SIGTERM"},
        {"name": "SIGHUP while the driver waits on its input", "mode": "headless", "script": ["--script", "-"],
         "cause": signal.SIGHUP, "code": 128 + signal.SIGHUP, "says": "ended by SIGHUP"},
        # A month of virtual time: far more frames than the signal leaves it.
        {"name": "SIGINT in a long wait", "mode": "headless", "script": ["-e", "wait 86400"] * 30 + ["-e", "quit"],
         "cause": signal.SIGINT, "code": 128 + signal.SIGINT, "says": "ended by SIGINT"},
    ]
    if have_x:
        cases += [
            {"name": "SIGTERM to the window", "mode": "desktop", "cause": signal.SIGTERM,
             "code": 128 + signal.SIGTERM, "says": "ended by SIGTERM"},
            {"name": "the display going away", "mode": "desktop", "cause": "display", "code": 1,
             "says": "went away"},
        ]
    else:
        print("no Xvfb: the window's cases are not run")
    failed = 0
    for case in cases:
        with tempfile.TemporaryDirectory(prefix="kb-exit-") as work:
            problems = run_case(case, work)
        print("%s: %s" % (case["name"], "; ".join(problems) if problems else "ok"))
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
