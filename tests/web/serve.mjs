// Serves the web build (build-web/web/) on this machine with the headers the page needs: its
// threads share memory, which a browser allows only on a cross-origin isolated page.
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
  ".data": "application/octet-stream",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

export const isolationHeaders = {
  "Cross-Origin-Opener-Policy": "same-origin",
  "Cross-Origin-Embedder-Policy": "require-corp",
};

// Resolves with the listening server. `onRequest(path)` (optional) sees every request's path; a
// status it returns is sent instead of the file (tests make a fetch fail so).
export function serve(dir, port = 0, onRequest = null) {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    const status = onRequest ? onRequest(path) : undefined;
    if (status) {
      res.writeHead(status, { "Content-Type": "text/plain", ...isolationHeaders });
      res.end("refused\n");
      return;
    }
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    // Nothing outside the served folder, whatever the address holds.
    let size = -1;
    if (file === root || file.startsWith(root + sep)) {
      try {
        const st = statSync(file);
        if (st.isFile()) size = st.size;
      } catch {
        size = -1;
      }
    }
    if (size < 0) {
      res.writeHead(404, { "Content-Type": "text/plain", ...isolationHeaders });
      res.end("not found\n");
      return;
    }
    res.writeHead(200, {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      "Content-Length": size,
      "Cache-Control": "no-cache",
      ...isolationHeaders,
    });
    createReadStream(file).pipe(res);
  });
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
