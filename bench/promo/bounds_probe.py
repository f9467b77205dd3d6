"""Runs the game binary headless against a hostile promotion service on 127.0.0.1 and prints
what it cost: the peak resident memory of the process (VmHWM), the longest frame seen from the
driver pipe (the real time from sending a one-frame `wait` to its `ok`), and what the pictures'
folder ("internal/") of the data folder holds afterwards.

    python3 bench/promo/bounds_probe.py build/kipra-bendera build/assets [plain|catalogue30|huge4|huge4disk|newunits]

plain: six small units, for comparison.
catalogue30: a catalogue document of 30 MB (157,000 elements, the six shown units among them).
huge4: the four icons of the side panel are 16384 x 16384 pictures (one bit of grey, 33 KB each).
huge4disk: four such pictures already in internal/ from an earlier run, the service answering
404 for the catalogue.
newunits: three starts on one data folder; each start the service names new units (and new
pictures for two of the shown ones)."""
import http.server
import json
import os
import shutil
import struct
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
import kbdriver  # noqa: E402

FRAME = 1.0 / 60


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def grey_png(width, height):
    """One bit of grey per pixel, all black: tiny files for any size."""
    z = zlib.compressobj(9)
    row = bytes(1 + (width + 7) // 8)
    body = b"".join(z.compress(row) for _ in range(height)) + z.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)) +
            chunk(b"IDAT", body) + chunk(b"IEND", b""))


def noisy_png(width, height, seed):
    """RGB noise: a picture that does not compress, of a known size on disk."""
    rnd = bytearray(os.urandom(width * 3))
    rows = b"".join(b"\x00" + bytes((b + seed + y) & 0xFF for b in rnd) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


class Service:
    def __init__(self):
        self.routes = {}
        self.catalogue = b'{"ads":[]}'
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def do_GET(self):
                path = self.path.split("?")[0]
                catalogue = path.startswith("/cross/v2/ads_request/")
                body = service.catalogue if catalogue else service.routes.get(path)
                if body is None and not catalogue:
                    body = b"ok" if path.startswith(("/cross/", "/api/")) else None
                if body is None:
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError):
                    pass

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.base = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()


def vm_hwm(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def run(binary, assets, service, data, real_seconds, done):
    """Frames (one `wait` each) at 60 a second of real time, for `real_seconds` at least, then
    until done(events) or another 60 s; returns (peak MB, frame times, events), the frame times
    as (ms, virtual time, running scene), longest first."""
    d = kbdriver.Driver(binary, assets, "bounds", data=data,
                        args=["--set", "catalogue.base=" + service.base, "--set", "content.base=" + service.base,
                              "--set", "page.more=" + service.base + "more/"])
    times = []
    start = time.monotonic()
    scene = ""
    while True:
        t = time.monotonic()
        for e in d.send("wait %.6f" % FRAME):
            if e.get("ev") == "scene":
                scene = e.get("name", "")
        times.append(((time.monotonic() - t) * 1000, FRAME * len(times), scene))
        elapsed = time.monotonic() - start
        if elapsed > real_seconds and (done(d.events) or elapsed > real_seconds + 60):
            break
        time.sleep(max(0.0, start + FRAME * len(times) - time.monotonic()))
    peak = vm_hwm(d.proc.pid)
    d.close()
    times.sort(reverse=True)
    return peak, times, d.events


def frames_text(times):
    top = ", ".join("%.1f ms at t=%.2f (%s)" % t for t in times[:3])
    after = [t for t in times if t[1] > 6.0]
    return "%d frames; longest %s; longest after t=6 s (menu on screen): %.1f ms" % (
        len(times), top, after[0][0] if after else 0.0)


def settled(events):
    started = sum(1 for e in events if e.get("ev") == "download" and "url" in e)
    ended = sum(1 for e in events if e.get("ev") == "download" and "result" in e)
    return started > 0 and started == ended


def folder(data):
    out = []
    root = os.path.join(data, "internal")
    for name in sorted(os.listdir(root)) if os.path.isdir(root) else []:
        out.append((name, os.path.getsize(os.path.join(root, name))))
    return out


def element(uid, name, url=None):
    e = {"id_unit": uid, "name_unit": name}
    if url:
        e["url_image"] = url
    return e


def main():
    binary, assets, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    service = Service()
    data = tempfile.mkdtemp(prefix="kb_bounds_")
    shown = ["icon_ads1", "icon_ads2", "icon_ads3", "icon_ads4", "exit_ads_id", "exit_ads_en"]
    try:
        if mode == "catalogue30":
            for name in shown:
                service.routes["/pics/%s.png" % name] = noisy_png(100, 100, 1)
            ads = []
            i = 0
            while len(ads) < 157000:
                name = shown[i % 6] if i < 6 else "unit_%06d_%s" % (i, "x" * 40)
                ads.append(element(i + 1, name, service.base + "pics/%s.png" % name))
                i += 1
            service.catalogue = json.dumps({"ads": ads, "note": "y" * 1000}).encode()
            print("catalogue: %.1f MB, %d elements" % (len(service.catalogue) / 1e6, len(ads)))
            peak, times, events = run(binary, assets, service, data, 20, settled)
        elif mode == "plain":
            ads = []
            for k, name in enumerate(shown):
                service.routes["/pics/%s.png" % name] = noisy_png(100, 100, k)
                ads.append(element(k + 1, name, service.base + "pics/%s.png" % name))
            service.catalogue = json.dumps({"ads": ads}).encode()
            peak, times, events = run(binary, assets, service, data, 20, settled)
        elif mode == "huge4":
            huge = grey_png(16384, 16384)
            print("each picture: %d bytes, 16384x16384" % len(huge))
            ads = []
            for k, name in enumerate(shown[:4]):
                service.routes["/pics/%s.png" % name] = huge
                ads.append(element(k + 1, name, service.base + "pics/%s.png" % name))
            service.catalogue = json.dumps({"ads": ads}).encode()
            peak, times, events = run(binary, assets, service, data, 20, settled)
        elif mode == "huge4disk":
            # Left by an earlier run, and the catalogue service unreachable (404).
            os.makedirs(os.path.join(data, "internal"))
            for name in shown[:4]:
                with open(os.path.join(data, "internal", "unit_%s_ads.png" % name), "wb") as f:
                    f.write(grey_png(16384, 16384))
            service.catalogue = None
            peak, times, events = run(binary, assets, service, data, 20, lambda ev: True)
        elif mode == "newunits":
            for start in range(3):
                ads = []
                for k in range(20):
                    name = "unit_s%d_%02d" % (start, k)
                    service.routes["/pics/%s.png" % name] = noisy_png(600, 600, k)
                    ads.append(element(100 * start + k, name, service.base + "pics/%s.png" % name))
                for k, name in enumerate(shown[2 * start:2 * start + 2]):
                    path = "/pics/%s_%d.png" % (name, start)
                    service.routes[path] = noisy_png(600, 600, 50 + k)
                    ads.append(element(1000 + 10 * start + k, name, service.base + path[1:]))
                service.catalogue = json.dumps({"ads": ads}).encode()
                peak, times, events = run(binary, assets, service, data, 8, settled)
                held = folder(data)
                print("start %d: peak %.1f MB, %s" % (start + 1, peak, frames_text(times)))
                print("  internal/ holds %d files, %.2f MB: %s" % (len(held), sum(s for _, s in held) / 1e6,
                                                                   ", ".join("%s %d" % h for h in held)))
            return
        held = folder(data)
        logs = [e["text"] for e in events if e.get("ev") == "log" and "NuvikCrossAds" in e.get("text", "")]
        print("peak %.1f MB, %s" % (peak, frames_text(times)))
        print("internal/: %s" % ", ".join("%s %d" % h for h in held))
        for line in logs[:8]:
            print("log: " + line[:200])
    finally:
        service.stop()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
