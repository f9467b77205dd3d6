// The web build's sound as the page hands it to the browser: Debian's chromium, headless, plays
// the game with random clicks (and now and then the back key) for a while, and every buffer the
// game's audio callback fills is looked at before it leaves: samples at or over full scale
// (what the output would clip), the highest sample, the seconds of sound.
//
//   node bench/audio/web-session.mjs [WEB_DIR] [MINUTES]      (needs npm ci in tests/web)
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const testsWeb = join(here, "..", "..", "tests", "web");
const require = createRequire(join(testsWeb, "package.json"));
const puppeteer = require("puppeteer-core");
const { serve } = await import(join(testsWeb, "serve.mjs"));

const webDir = resolve(process.argv[2] || "build-web/web");
const minutes = Number(process.argv[3] || 5);

// Runs in the page before its scripts: every script processor's callback is wrapped so that
// what it wrote is measured.
function watchAudio() {
  const seen = { buffers: 0, frames: 0, clipped: 0, peak: 0, rate: 0, channels: 0 };
  window.kbAudio = seen;
  for (const Ctx of [window.AudioContext, window.webkitAudioContext]) {
    if (!Ctx || Ctx.prototype.kbWatched) continue;
    Ctx.prototype.kbWatched = true;
    const make = Ctx.prototype.createScriptProcessor;
    Ctx.prototype.createScriptProcessor = function (...args) {
      const node = make.apply(this, args);
      const ctx = this;
      let handler = null;
      Object.defineProperty(node, "onaudioprocess", {
        get: () => handler,
        set: (f) => {
          handler = f;
          node.addEventListener("audioprocess", (e) => {
            if (!handler) return;
            handler.call(node, e);
            const out = e.outputBuffer;
            seen.rate = ctx.sampleRate;
            seen.channels = out.numberOfChannels;
            seen.buffers += 1;
            seen.frames += out.length;
            for (let c = 0; c < out.numberOfChannels; ++c) {
              const d = out.getChannelData(c);
              for (let i = 0; i < d.length; ++i) {
                const a = Math.abs(d[i]);
                if (a >= 1) seen.clipped += 1;
                if (a > seen.peak) seen.peak = a;
              }
            }
          });
        },
      });
      return node;
    };
  }
}

const profile = mkdtempSync(join(tmpdir(), "kb-web-audio-"));
const server = await serve(webDir, 0);
const base = `http://127.0.0.1:${server.address().port}`;
const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
              "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required",
              `--user-data-dir=${profile}`, "--window-size=1024,768"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: process.env.KB_CHROMIUM || "/usr/bin/chromium",
  headless: false, ignoreDefaultArgs: true, args, defaultViewport: { width: 1024, height: 768 }, pipe: true,
  protocolTimeout: 600000 });
let code = 0;
try {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(watchAudio);
  await page.goto(`${base}/index.html`, { waitUntil: "load", timeout: 120000 });
  await page.waitForSelector("#play", { visible: true, timeout: 120000 });
  await page.click("#play");
  let seed = 20270103;
  const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const end = Date.now() + minutes * 60000;
  while (Date.now() < end) {
    if (rand() < 0.06) await page.keyboard.press("Escape");
    else await page.mouse.click(rand() * 1024, rand() * 768);
    await new Promise((ok) => setTimeout(ok, 200 + rand() * 1500));
  }
  const seen = await page.evaluate(() => window.kbAudio);
  const evs = await page.evaluate(() => (window.kbEvents || []).map((l) => JSON.parse(l)));
  const scenes = [...new Set(evs.filter((e) => e.ev === "scene" && e.name).map((e) => e.name))];
  const voices = evs.filter((e) => e.ev === "sound" && e.op === "voice").length;
  const logs = evs.filter((e) => e.ev === "log" && /audio/.test(e.text || "")).map((e) => e.text);
  console.log(`web session: ${(seen.frames / Math.max(1, seen.rate)).toFixed(1)} s of sound in ${seen.buffers} ` +
              `buffers at ${seen.rate} Hz, ${seen.channels} channel(s); clipped samples ${seen.clipped}; ` +
              `highest sample ${(20 * Math.log10(Math.max(seen.peak, 1e-9))).toFixed(2)} dBFS`);
  console.log(`web session: ${voices} voices; scenes ${scenes.join(", ")}`);
  if (logs.length) console.log(`web session: audio log lines: ${logs.join(" | ")}`);
  if (seen.clipped || !seen.buffers) code = 1;
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(code);
