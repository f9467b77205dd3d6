"""A small promotion catalogue service on 127.0.0.1 for the soak: the catalogue document, its unit
pictures, the view reports, the maker's catalogue page shown in the web view and the content
service's reports. It counts what it was asked for, so the soak can tell that the promotions
really reached the screen."""
import collections
import http.server
import json
import struct
import sys
import threading
import zlib

# The units the presentations ask for by name, with the colours of their pictures.
UNITS = [
    (41, "icon_ads1", (200, 60, 60), (100, 100)),
    (42, "icon_ads2", (60, 200, 60), (100, 100)),
    (43, "icon_ads3", (60, 60, 200), (100, 100)),
    (44, "icon_ads4", (200, 200, 60), (100, 100)),
    (45, "exit_ads_id", (200, 60, 200), (600, 450)),
    (46, "exit_ads_en", (60, 200, 200), (600, 450)),
]

PAGE = b"""<!doctype html><html><body><h1>More apps</h1>
<a href="https://store.kipra.invalid/app1">App 1</a> <a href="kipra:exit">Close</a></body></html>"""


def png(width, height, rgb):
    """A plain RGB picture with a darker frame, encoded as PNG."""
    dark = bytes(c // 2 for c in rgb)
    rows = []
    for y in range(height):
        edge_row = y < 4 or y >= height - 4
        row = bytearray(b"\x00")
        for x in range(width):
            row += dark if edge_row or x < 4 or x >= width - 4 else bytes(rgb)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


class PromoService:
    """Serves on 127.0.0.1 at a free port until stop(). Every `drop_page_every`-th request for the
    catalogue page gets no answer at all (the connection closes), which the web view reports as a
    failed load."""

    def __init__(self, drop_page_every=3):
        self.counts = collections.Counter()
        self.views = collections.Counter()  # unit id -> view reports
        self.drop_page_every = drop_page_every
        self._lock = threading.Lock()
        self._pictures = {name: png(w, h, rgb) for _id, name, rgb, (w, h) in UNITS}
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def do_GET(self):
                service._answer(self)

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def handle_error(self, request, client_address):
                # The game reads no answer to a view report and may close first: not a fault.
                if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
                    super().handle_error(request, client_address)

        self._server = Server(("127.0.0.1", 0), Handler)
        self.port = self._server.server_address[1]
        self.base = "http://127.0.0.1:%d/" % self.port
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def settings(self):
        """The build settings that point the game at this service."""
        return {
            "catalogue.base": self.base,
            "content.base": self.base + "content/",
            "page.more": self.base + "more/",
        }

    def catalogue(self):
        return json.dumps({"ads": [{"id_unit": i, "name_unit": n, "url_image": "%spics/%s.png" % (self.base, n)}
                                   for i, n, _rgb, _size in UNITS]}).encode()

    def _count(self, kind):
        with self._lock:
            self.counts[kind] += 1
            return self.counts[kind]

    def _answer(self, req):
        path = req.path.split("?", 1)[0]
        if path.startswith("/cross/v2/ads_request/"):
            self._count("catalogue")
            return self._send(req, 200, "application/json", self.catalogue())
        if path.startswith("/pics/") and path.endswith(".png"):
            picture = self._pictures.get(path[len("/pics/"):-len(".png")])
            if picture is None:
                return self._send(req, 404, "text/plain", b"no such picture")
            self._count("picture")
            return self._send(req, 200, "image/png", picture)
        if path.startswith("/cross/v2/ads_view/"):
            self._count("view")
            parts = path.split("/")
            with self._lock:
                self.views[parts[4] if len(parts) > 4 else "?"] += 1
            return self._send(req, 200, "text/plain", b"ok")
        if path.startswith("/more/"):
            n = self._count("page")
            if self.drop_page_every and n % self.drop_page_every == 0:
                self._count("page_dropped")
                req.close_connection = True
                return  # no status line: the view sees no answer
            return self._send(req, 200, "text/html", PAGE)
        if path.startswith("/content/"):
            self._count("content")
            return self._send(req, 200, "application/json", b"{}")
        self._count("unknown")
        return self._send(req, 404, "text/plain", b"unknown")

    @staticmethod
    def _send(req, status, kind, body):
        req.send_response(status)
        req.send_header("Content-Type", kind)
        req.send_header("Content-Length", str(len(body)))
        req.end_headers()
        req.wfile.write(body)

    def stop(self):
        self._server.shutdown()
        self._server.server_close()
