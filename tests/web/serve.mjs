// Serves the web build (build-web/web/) on this machine as a well-set web server would:
// - each file's pre-compressed form (NAME.br, NAME.gz beside it) to a browser that takes it;
// - versioned names ("name.0123456789.ext") kept by browsers for a year, everything else
//   revalidated on each visit (ETag, 304 Not Modified);
// - the cross-origin isolation headers the page's threads need (a plain host without them is
//   tested too: the page's service worker supplies them there).
//
//   node tests/web/serve.mjs [DIR] [PORT]      (defaults: build-web/web 8080; 127.0.0.1 only)
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".pack": "application/octet-stream",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

export const isolationHeaders = {
  "Cross-Origin-Opener-Policy": "same-origin",
  "Cross-Origin-Embedder-Policy": "require-corp",
};

const kVersioned = /\.[0-9a-f]{10}\.[a-z.]+$/;

function fileSize(path) {
  try {
    const st = statSync(path);
    return st.isFile() ? st : null;
  } catch {
    return null;
  }
}

// The encodings a request accepts, in the server's order of preference.
function encodingFor(accept, file) {
  const offered = String(accept || "").split(",").map((s) => s.trim().split(";")[0]);
  for (const [name, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
    if (offered.includes(name)) {
      const st = fileSize(file + ext);
      if (st) return { name, path: file + ext, st };
    }
  }
  return null;
}

// Resolves with the listening server. `onRequest(path)` (optional) sees every request's path; a
// status it returns is sent instead of the file (tests make a fetch fail so). `server.sent` lists
// each answer ({ path, status, bytes, encoding }, bytes counting the headers and the body), so a
// test can add up what a visit transferred.
export function serve(dir, port = 0, onRequest = null, { isolation = true } = {}) {
  const root = resolve(dir);
  const base = isolation ? isolationHeaders : {};
  const sent = [];
  const answer = (res, path, status, headers, size, encoding, body) => {
    res.writeHead(status, headers);
    const head = Object.entries(headers).reduce((n, [k, v]) => n + k.length + String(v).length + 4, 17);
    sent.push({ path, status, bytes: head + size, encoding });
    if (body) body.pipe(res);
    else res.end();
  };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    const status = onRequest ? onRequest(path) : undefined;
    if (status) {
      res.writeHead(status, { "Content-Type": "text/plain", ...base });
      res.end("refused\n");
      sent.push({ path, status, bytes: 40, encoding: null });
      return;
    }
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    // Nothing outside the served folder, whatever the address holds.
    const st = file === root || file.startsWith(root + sep) ? fileSize(file) : null;
    if (!st) {
      res.writeHead(404, { "Content-Type": "text/plain", ...base });
      res.end("not found\n");
      sent.push({ path, status: 404, bytes: 40, encoding: null });
      return;
    }
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
    const headers = {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      "Cache-Control": kVersioned.test(file) ? "public, max-age=31536000, immutable" : "no-cache",
      ETag: etag,
      Vary: "Accept-Encoding",
      ...base,
    };
    if (req.headers["if-none-match"] === etag) {
      answer(res, path, 304, headers, 0, null, null);
      return;
    }
    const enc = encodingFor(req.headers["accept-encoding"], file);
    if (enc) headers["Content-Encoding"] = enc.name;
    const size = enc ? enc.st.size : st.size;
    headers["Content-Length"] = size;
    const body = req.method === "HEAD" ? null : createReadStream(enc ? enc.path : file);
    answer(res, path, 200, headers, body ? size : 0, enc ? enc.name : null, body);
  });
  server.sent = sent;
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => ok(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || "build-web/web";
  const port = Number(process.argv[3] || 8080);
  const server = await serve(dir, port);
  console.log(`serving ${resolve(dir)} at http://127.0.0.1:${server.address().port}/`);
}
