"""Plays the game binary through its headless driver over a pipe, the way the bots need it: one
command at a time, every event line read back, the screen seen through `dump`."""
import json
import os
import shutil
import subprocess
import sys
import tempfile


class GameEnded(RuntimeError):
    """The program ended (by itself or by a crash) while a command ran; `events` holds what it
    printed for that command, the closing "exit" event included when there was one."""

    def __init__(self, command, events):
        super().__init__("the game ended during '%s'" % command)
        self.events = events


class Driver:
    """One run of the binary. `args` are added to its command line; `data` is its writable folder
    (a fresh temporary one by default, removed by close(); a given one is left alone); `stderr` is
    a file name that receives the program's standard error (discarded by default); `keep_events`
    false stops the driver from keeping every event (long runs)."""

    def __init__(self, binary, assets, name, args=(), data=None, stderr=None, keep_events=True):
        self.own_data = data is None
        self.data = tempfile.mkdtemp(prefix="kb_%s_" % name) if data is None else data
        self.stderr_path = stderr
        err = open(stderr, "w") if stderr else subprocess.DEVNULL
        try:
            self.proc = subprocess.Popen(
                [binary, "--headless", "--script", "-", "--assets", assets, "--data-dir", self.data] + list(args),
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True, bufsize=1)
        finally:
            if stderr:
                err.close()
        self.events = []
        self.keep_events = keep_events
        self.returncode = None

    def send(self, command):
        """Runs one command; returns the events it printed (without its closing 'ok')."""
        out = []
        try:
            self.proc.stdin.write(command + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise GameEnded(command, out)
        while True:
            line = self.proc.stdout.readline()
            if not line:
                if self.keep_events:
                    self.events.extend(out)
                raise GameEnded(command, out)
            ev = json.loads(line)
            if ev.get("ev") == "error":
                raise RuntimeError("'%s' failed: %s" % (command, line.strip()))
            if ev.get("ev") == "ok" and ev.get("cmd") == command:
                if self.keep_events:
                    self.events.extend(out)
                return out
            out.append(ev)

    def wait(self, seconds):
        return self.send("wait %g" % seconds)

    def tap(self, point):
        return self.send("tap %g %g" % (point[0], point[1]))

    def key_back(self):
        return self.send("key back")

    def dump(self):
        for ev in self.send("dump"):
            if ev.get("ev") == "dump":
                return Screen(ev)
        raise RuntimeError("dump printed no screen")

    def close(self, timeout=30):
        """Sends quit (when the program still reads) and returns its exit code."""
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        # Whatever it still prints (its closing events) is read so that it never blocks on a full pipe.
        for line in self.proc.stdout:
            if self.keep_events:
                try:
                    self.events.append(json.loads(line))
                except ValueError:
                    pass
        self.returncode = self.proc.wait(timeout=timeout)
        if self.own_data:
            shutil.rmtree(self.data, ignore_errors=True)
        return self.returncode

    def scenes(self):
        return [e["name"] for e in self.events if e.get("ev") == "scene"]


class Screen:
    """The running scene as `dump` printed it."""

    def __init__(self, ev):
        self.scene = ev["scene"]
        self.layer = ev["nodes"][0] if ev["nodes"] else {"children": []}

    def nodes(self, top=None):
        stack = [top or self.layer]
        while stack:
            n = stack.pop()
            yield n
            stack.extend(reversed(n.get("children", [])))

    def shown(self, node):
        return node.get("visible", True) and node.get("opacity", 255) > 0 and node["box"][2] > 0

    def button(self, picture):
        """The centre of the shown button whose picture is `picture`, or None."""
        for n in self.nodes():
            if n["class"] == "ImageButton" and self.shown(n):
                if any(c.get("picture") == picture for c in n.get("children", [])):
                    return centre(n)
        return None

    def sprite(self, picture):
        for n in self.nodes():
            if n.get("picture") == picture and self.shown(n):
                return n
        return None

    def text(self, prefix):
        for n in self.nodes():
            if n["class"] == "Label" and n.get("text", "").startswith(prefix):
                return n["text"]
        return None

    def children(self):
        return self.layer.get("children", [])


def centre(node):
    x, y, w, h = node["box"]
    return (x + w / 2, y + h / 2)


def open_menu(d):
    """From the start of the app to the main menu (splash and loading take about 7.7 s)."""
    d.wait(9)
    screen = d.dump()
    if screen.scene != "SceneMenu":
        raise RuntimeError("expected the main menu, saw %s" % screen.scene)
    return screen


def result_texts(d):
    """The result scene's label texts once its counting has ended (the score first)."""
    d.wait(4)
    return [n.get("text") for n in d.dump().children() if n["class"] == "Label"]


def main(play):
    if len(sys.argv) != 3:
        print("usage: %s BINARY ASSETS" % sys.argv[0], file=sys.stderr)
        return 2
    try:
        failures = play(sys.argv[1], sys.argv[2])
    except Exception as e:  # the bot's own trouble counts as a failure, with its reason
        failures = ["%s: %s" % (type(e).__name__, e)]
    for f in failures:
        print("FAIL: " + f)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0
