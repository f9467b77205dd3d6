// The page's service worker. Two jobs:
//
// - Isolation: the game's threads share memory, which a browser allows only on a cross-origin
//   isolated page. A plain static host does not send the headers that make a page so; this worker
//   adds them to the page it hands over (Cross-Origin-Opener-Policy and -Embedder-Policy), so the
//   game plays from any folder a web server offers.
// - Offline: the page and its own small files (its picture, the manifests, this worker) are kept
//   in the cache, fetched from the network when it answers and from the cache when it does not.
//   Files with versioned names ("name.0123456789.ext") are the page's business: it keeps them in
//   the same cache itself, reading their bytes as they come in to show its progress.
"use strict";

const kCache = "kipra-bendera";
const kVersioned = /\.[0-9a-f]{10}\.[a-z.]+$/;

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

function isolated(response) {
  // An opaque or redirect answer cannot be rebuilt; the browser follows it as it is.
  if (!response || response.type === "opaque" || response.type === "opaqueredirect") return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

async function networkFirst(request) {
  const cache = await caches.open(kCache);
  // The page is kept once whatever its address asks (?lang=en, a test's arguments).
  const key = new URL(request.url);
  key.search = "";
  try {
    const response = await fetch(request);
    if (response.ok && response.type === "basic") await cache.put(key.href, response.clone());
    return isolated(response);
  } catch (e) {
    const kept = await cache.match(key.href);
    if (kept) return isolated(kept);
    // A start page kept under the folder's own address serves as index.html and back.
    if (request.mode === "navigate") {
      const other = key.pathname.endsWith("/") ? "index.html" : key.pathname.endsWith("/index.html") ? "./" : null;
      const alt = other && (await cache.match(new URL(other, key).href));
      if (alt) return isolated(alt);
    }
    throw e;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || kVersioned.test(url.pathname)) return;
  event.respondWith(networkFirst(request));
});
