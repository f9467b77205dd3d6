// The web build in a real browser: Debian's chromium, headless, driven over the DevTools protocol,
// loading build-web/web/ from a server on 127.0.0.1. Each case starts a fresh browser profile.
//
//   node tests/web/run.mjs [WEB_DIR]        exit 0 all passed, 1 a case failed, 77 no web build
//
// KB_WEB_MEASURE=FILE also writes the load times and the menu's frame costs to FILE (JSON).
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { decodePng, encodePng } from "./png.mjs";
import { serve } from "./serve.mjs";
import { kCountDrawCalls } from "./drawcalls.mjs";

// Without the web build or the driver the cases cannot run: a skip, unless CI asks for them.
function skip(why) {
  console.log(`web tests skipped: ${why}`);
  process.exit(process.env.KB_WEB_REQUIRED === "1" ? 1 : 77);
}
const webDir = resolve(process.argv[2] || "build-web/web");
if (!existsSync(join(webDir, "index.html"))) skip(`no web build at ${webDir} (cmake --preset web)`);
let puppeteer;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  skip("no puppeteer-core (npm ci in tests/web)");
}
const chromium = process.env.KB_CHROMIUM || "/usr/bin/chromium";
// The page's words in each language (the page's sentences are checked against them).
const words = JSON.parse(readFileSync(new URL("../../engine/backends/web/page/words.json", import.meta.url), "utf8"));

// Generous limits: a loaded 2-core machine compiles the module slowly.
const kLimitMs = 120000;
// The design is 1024 x 768 (y up); a window of that size maps it one to one.
const kWidth = 1024;
const kHeight = 768;

async function launch(profile, width = kWidth, height = kHeight, extra = []) {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    // WebGL on the CPU: headless chromium without a GPU offers it only when asked.
    "--enable-unsafe-swiftshader",
    "--autoplay-policy=user-gesture-required",
    `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`,
    ...extra,
  ];
  // Chromium's sandbox refuses to start as root; any other user keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: chromium,
    headless: false,
    ignoreDefaultArgs: true,
    args,
    defaultViewport: { width, height },
    pipe: true,
    protocolTimeout: kLimitMs,
  });
}

// The browser's language list is an Indonesian child's (["id-ID"]) unless a test gives another:
// without ?lang= the page follows it.
async function openGame(browser, base, query = "", before = null, touch = false, languages = ["id-ID"]) {
  const page = await browser.newPage();
  if (touch) await page.setViewport({ width: kWidth, height: kHeight, hasTouch: true });
  await page.evaluateOnNewDocument(
    `Object.defineProperty(navigator, "languages", { get: () => ${JSON.stringify(languages)} });`);
  if (before) await page.evaluateOnNewDocument(before);
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push(`page error: ${e.message}`));
  page.logs = logs;
  await page.goto(`${base}/index.html${query}`, { waitUntil: "load", timeout: kLimitMs });
  return page;
}

// The play picture, then the game up to its main menu with the opening played out.
async function startToMenu(page) {
  await page.waitForSelector("#play", { visible: true, timeout: kLimitMs });
  await page.click("#play");
  await waitForEvent(page, (e) => e.ev === "scene" && e.name === "SceneMenu");
  await waitFrames(page, 150);
}

function events(page) {
  return page.evaluate(() => window.kbEvents.map((l) => JSON.parse(l)));
}

async function waitForEvent(page, match, what = "event") {
  const deadline = Date.now() + kLimitMs;
  for (;;) {
    const found = (await events(page)).find(match);
    if (found) return found;
    if (Date.now() > deadline) {
      throw new Error(`no ${what} within the limit; last log lines:\n  ${page.logs.slice(-15).join("\n  ")}`);
    }
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

async function waitFrames(page, n) {
  const start = await page.evaluate(() => window.kbFrames);
  await page.waitForFunction((target) => window.kbFrames >= target, { timeout: kLimitMs }, start + n);
}

async function waitFor(page, fn, arg) {
  await page.waitForFunction(fn, { timeout: kLimitMs }, arg);
}

// Design point (y up) -> page point, for the one-to-one window.
function pagePoint(x, y) {
  return { x, y: kHeight - y };
}

async function clickDesign(page, x, y) {
  const p = pagePoint(x, y);
  await page.mouse.click(p.x, p.y);
}

async function screenshotPixels(page, points) {
  const png = await page.screenshot({ type: "png" });
  const img = decodePng(png);
  return points.map(([x, y]) => {
    const i = (y * img.width + x) * 4;
    return [img.data[i], img.data[i + 1], img.data[i + 2]];
  });
}

function near(a, b, tolerance = 24) {
  return a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
}

function expect(ok, message) {
  if (!ok) throw new Error(message);
}

// --- the cases ---

const cases = [];
function test(name, body) {
  cases.push({ name, body });
}
const measured = {};

// Colours of the menu at page points of the 1024 x 768 window (the desktop build's frame shows
// the same colours there): backdrop, sun, ground, both big buttons' faces, the scout's shoe.
const menuPlaces = [
  { what: "the sky", x: 300, y: 300, rgb: [118, 208, 249] },
  { what: "the sun", x: 880, y: 150, rgb: [255, 202, 40] },
  { what: "the ground", x: 700, y: 720, rgb: [135, 179, 83] },
  { what: "the Belajar button", x: 458, y: 540, rgb: [155, 203, 99] },
  { what: "the Bermain button", x: 705, y: 540, rgb: [255, 131, 93] },
  { what: "the scout's shoe", x: 250, y: 660, rgb: [122, 92, 82] },
];
// Where the menu's buttons stand (design points, y up; the buttons of SceneMenu).
const kBelajar = { x: 565, y: 240 };
const kMusic = { x: 969, y: 50 };

test("the menu appears after the play picture", async (t) => {
  const browser = await t.launch();
  const page = await openGame(browser, await t.server());
  expect(!(await page.evaluate(() => window.kbFrames)), "the game ran before the click");
  await startToMenu(page);
  const times = await page.evaluate(() => window.kbTimes);
  expect(times.firstFrame > times.click, "the first frame came before the click");
  measured.clickToFirstFrameMs = Math.round(times.firstFrame - times.click);
  measured.loadToFirstFrameMs = Math.round(times.firstFrame);
  const scenes = (await events(page)).filter((e) => e.ev === "scene").map((e) => e.name);
  expect(scenes[0] === "SceneSplash", `the first scene is ${scenes[0]}, not the splash`);
  const shot = await screenshotPixels(page, menuPlaces.map((p) => [p.x, p.y]));
  menuPlaces.forEach((p, i) =>
    expect(near(shot[i], p.rgb), `${p.what} at ${p.x},${p.y} is ${shot[i]}, not near ${p.rgb}`),
  );
  // The menu's frame cost, over frames of the menu alone.
  await page.evaluate(() => (window.kbFrameCosts.length = 0));
  await waitFrames(page, 300);
  const costs = (await page.evaluate(() => window.kbFrameCosts.slice())).sort((a, b) => a - b);
  measured.menuFrames = costs.length;
  measured.menuFrameMedianMs = +costs[Math.floor(costs.length / 2)].toFixed(3);
  measured.menuFrameP99Ms = +costs[Math.min(costs.length - 1, Math.floor(costs.length * 0.99))].toFixed(3);
});

test("turned to portrait, the game keeps 4:3 with black above and below, and its buttons work", async (t) => {
  const browser = await t.launch();
  const page = await openGame(browser, await t.server());
  await startToMenu(page);
  await page.setViewport({ width: 600, height: 900 });
  await waitFrames(page, 30);
  // 600 wide -> the design shows at 600 x 450, centred: black from 0 to 225 and from 675 to 900.
  const [top, bottom, middle] = await screenshotPixels(page, [[300, 100], [300, 800], [300, 450]]);
  expect(near(top, [0, 0, 0], 4), `above the game is ${top}, not black`);
  expect(near(bottom, [0, 0, 0], 4), `below the game is ${bottom}, not black`);
  expect(!near(middle, [0, 0, 0], 16), "the game itself is black");
  // Input follows the smaller canvas: Belajar where the scaled design puts it.
  const scale = 600 / kWidth;
  await page.mouse.click(kBelajar.x * scale, 225 + (kHeight - kBelajar.y) * scale);
  await waitForEvent(page, (e) => e.ev === "scene" && e.name === "ScenePilihBenua", "continent chooser");
});

// By mouse and by a finger: the page's touches reach the engine as touches (the desktop input
// ignores the mouse events a browser or SDL makes up from a touch).
for (const how of ["click", "tap"]) {
  test(`a ${how} on Belajar opens the continent chooser`, async (t) => {
    const browser = await t.launch();
    const page = await openGame(browser, await t.server(), "", null, how === "tap");
    await startToMenu(page);
    const p = pagePoint(kBelajar.x, kBelajar.y);
    if (how === "tap") {
      await page.touchscreen.tap(p.x, p.y);
    } else {
      await page.mouse.click(p.x, p.y);
    }
    await waitForEvent(page, (e) => e.ev === "scene" && e.name === "ScenePilihBenua", "continent chooser");
  });
}


// Frames run, the game's presents and the canvas's draw calls over the next `n` frames.
async function drawnOver(page, n) {
  const count = () => page.evaluate(() => [window.kbFrames, window.kbPresents, window.kbDrawCalls]);
  const a = await count();
  await waitFrames(page, n);
  const b = await count();
  return { frames: b[0] - a[0], presents: b[1] - a[1], draws: b[2] - a[2] };
}

test("a scene that stands still draws nothing on the canvas; the moving menu draws every frame", async (t) => {
  const browser = await t.launch();
  const page = await openGame(browser, await t.server(), "", kCountDrawCalls);
  await startToMenu(page);
  // The menu's buttons breathe: each frame differs, each is drawn and presented.
  const menu = await drawnOver(page, 60);
  expect(menu.presents >= menu.frames - 1 && menu.draws >= menu.presents,
    `the moving menu: ${JSON.stringify(menu)}`);
  const p = pagePoint(kBelajar.x, kBelajar.y);
  await page.mouse.click(p.x, p.y);
  await waitForEvent(page, (e) => e.ev === "scene" && e.name === "ScenePilihBenua", "continent chooser");
  // Once its opening has played, the continent chooser does not move: frames run on, but
  // nothing is drawn or presented.
  await waitFrames(page, 120);
  const still = await drawnOver(page, 120);
  expect(still.frames >= 120 && still.presents === 0 && still.draws === 0,
    `the still continent chooser: ${JSON.stringify(still)}`);
});

// The page's address chooses the language for the run, as --lang does on the desktop; the page
// itself (its language, title and play button) says it in that language too.
const kPageWords = {
  voices_id: { lang: "id", title: "Kipra Bendera", play: "Main" },
  voices_en: { lang: "en", title: "Kipra Flags", play: "Play" },
};
for (const [query, voices] of [["", "voices_id"], ["?lang=en", "voices_en"], ["?lang=id", "voices_id"]]) {
  test(`the menu speaks from ${voices} with "${query}" in the address`, async (t) => {
    const browser = await t.launch();
    const page = await openGame(browser, await t.server(), query);
    const shown = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.title,
      play: document.getElementById("play").getAttribute("aria-label"),
    }));
    const want = kPageWords[voices];
    expect(shown.lang === want.lang && shown.title === want.title && shown.play === want.play,
           `the page says ${JSON.stringify(shown)}, not ${JSON.stringify(want)}`);
    await startToMenu(page);
    await waitForEvent(page, (e) => e.ev === "sound" && e.op === "play" && /^sfx\/voices_/.test(e.path), "a voice");
    const spoken = (await events(page))
      .filter((e) => e.ev === "sound" && e.op === "play" && /^sfx\/voices_/.test(e.path))
      .map((e) => e.path);
    expect(spoken.length > 0, "the menu spoke nothing");
    const other = spoken.filter((p) => !p.startsWith(`sfx/${voices}/`));
    expect(other.length === 0, `spoken from elsewhere than ${voices}: ${other.join(", ")}`);
  });
}

// Without ?lang= the page follows the browser's languages, as the desktop game the system's.
test("the browser's language list chooses the run's language", async (t) => {
  const browser = await t.launch();
  const cases = [[["de-DE", "en-US"], "de"], [["xx", "id-ID", "en"], "id"], [["en-GB"], "en"],
                 [["fr-FR"], "fr"], [[], "id"], [["zh-TW"], "en"], [["nl-NL"], "en"],
                 [["zh-CN", "en"], "zh"], [["ja-JP"], "ja"], [["ar-EG"], "ar"], [["ru-RU"], "ru"],
                 [["hi-IN", "en-IN"], "hi"]];
  for (const [list, want] of cases) {
    const page = await openGame(browser, await t.server(), "", null, false, list);
    const got = await page.evaluate(() => [window.kbLanguage, document.documentElement.lang]);
    expect(got[0] === want && got[1] === want, `${JSON.stringify(list)} chose ${got}, not ${want}`);
    await page.close();
  }
});

const musicBox = [kMusic.x - 20, kHeight - kMusic.y - 20, 40, 40];
async function musicLook(page) {
  const pts = [];
  for (let dy = 0; dy < musicBox[3]; dy += 4) for (let dx = 0; dx < musicBox[2]; dx += 4) pts.push([musicBox[0] + dx, musicBox[1] + dy]);
  return (await screenshotPixels(page, pts)).flat();
}
function differs(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i++) n += Math.abs(a[i] - b[i]) > 24 ? 1 : 0;
  return n > a.length / 20;
}
const isTheme = (e) => e.ev === "sound" && e.op === "play" && String(e.path).includes("theme");

test("the music switched off stays off after a reload", async (t) => {
  const browser = await t.launch();
  const base = await t.server();
  const page = await openGame(browser, base);
  await startToMenu(page);
  await waitForEvent(page, isTheme, "theme music on a fresh start");
  const on = await musicLook(page);
  const syncs = await page.evaluate(() => window.kbSyncs);
  await clickDesign(page, kMusic.x, kMusic.y);
  await waitForEvent(page, (e) => e.ev === "setting" && e.key === "MUSIC" && e.value === false, "MUSIC off");
  // Stored in the page's database before the page goes.
  await waitFor(page, (n) => window.kbSyncs > n, syncs);
  await waitFrames(page, 30);
  const off = await musicLook(page);
  expect(differs(on, off), "the music button looks the same on and off");

  await page.reload({ waitUntil: "load" });
  await startToMenu(page);
  const again = await musicLook(page);
  expect(!differs(off, again), "after the reload the music button is not the 'off' one");
  expect(!(await events(page)).some(isTheme), "the theme music played after the reload");
});

test("a catalogue service on 127.0.0.1 fills the menu's side panel", async (t) => {
  const picture = encodePng(96, 96, [255, 0, 255]);
  const seen = [];
  const catalogue = createServer((req, res) => {
    seen.push(req.url);
    // The page is cross-origin isolated: another origin's answers need CORS (and CORP) headers.
    const cors = {
      "Access-Control-Allow-Origin": "*",
      "Cross-Origin-Resource-Policy": "cross-origin",
    };
    if (req.url.startsWith("/cross/v2/ads_request/")) {
      const base = `http://127.0.0.1:${catalogue.address().port}/`;
      const units = [1, 2, 3, 4].map((n) => ({ id_unit: n, name_unit: `icon_ads${n}`, url_image: `${base}pics/${n}.png` }));
      res.writeHead(200, { "Content-Type": "application/json", ...cors });
      res.end(JSON.stringify({ ads: units, version: 1 }));
    } else if (req.url.startsWith("/pics/")) {
      res.writeHead(200, { "Content-Type": "image/png", ...cors });
      res.end(picture);
    } else {
      res.writeHead(404, cors);
      res.end();
    }
  });
  await new Promise((ok) => catalogue.listen(0, "127.0.0.1", ok));
  t.onEnd(() => catalogue.close());
  const cbase = `http://127.0.0.1:${catalogue.address().port}/`;
  const browser = await t.launch();
  const page = await openGame(browser, await t.server(), `?arg=--set&arg=catalogue.base=${encodeURIComponent(cbase)}`);
  await startToMenu(page);
  await waitForEvent(page, (e) => e.ev === "download" && e.result === "success" && e.id === "NUVAds.json", "the catalogue");
  await waitForEvent(page, (e) => e.ev === "download" && e.result === "success" && e.id !== "NUVAds.json", "a unit picture");
  await waitFrames(page, 200);
  expect(seen.some((u) => u.startsWith("/cross/v2/ads_request/")), "the catalogue was never asked");
  expect(seen.some((u) => u.startsWith("/pics/")), "no unit picture was fetched");
  // The side panel shows a unit picture: magenta somewhere on the menu.
  const png = decodePng(await page.screenshot({ type: "png" }));
  let magenta = 0;
  for (let i = 0; i < png.data.length; i += 4) {
    if (png.data[i] > 230 && png.data[i + 1] < 30 && png.data[i + 2] > 230) magenta++;
  }
  expect(magenta > 400, `the unit picture is not on the menu (${magenta} magenta pixels)`);
});

test("the more-apps page shows in an iframe over the canvas and its exit link removes it", async (t) => {
  const more = createServer((req, res) => {
    // The game asks for the page before it frames it; the answer must be readable (CORS).
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Access-Control-Allow-Origin": "*" });
    res.end('<!doctype html><body style="margin:0;background:#00ff00">more</body>');
  });
  await new Promise((ok) => more.listen(0, "127.0.0.1", ok));
  t.onEnd(() => more.close());
  const address = `http://127.0.0.1:${more.address().port}/more/`;
  const browser = await t.launch();
  const page = await openGame(browser, await t.server(), `?arg=--set&arg=page.more=${encodeURIComponent(address)}`);
  await startToMenu(page);
  // The side panel's tab (top left) opens the page.
  await page.mouse.click(60, 70);
  await waitForEvent(page, (e) => e.ev === "scene" && e.name === "SceneMore", "the more-apps scene");
  await waitFor(page, () => {
    const f = document.querySelector("iframe.kb-webview");
    return f && f.style.display === "block";
  });
  const box = await page.$eval("iframe.kb-webview", (f) => {
    const r = f.getBoundingClientRect();
    return { src: f.src, x: r.x, y: r.y, w: r.width, h: r.height };
  });
  expect(box.src === address, `the iframe shows ${box.src}`);
  expect(Math.abs(box.x) < 2 && Math.abs(box.y) < 2 && Math.abs(box.w - kWidth) < 2 && Math.abs(box.h - kHeight) < 2,
    `the iframe is at ${JSON.stringify(box)}, not over the canvas's design rectangle`);
  const [inside] = await screenshotPixels(page, [[512, 384]]);
  expect(near(inside, [0, 255, 0]), `the page is not shown over the canvas (${inside})`);
  // The page's exit link: it posts the address it would go to.
  const frame = page.frames().find((f) => f.url() === address);
  expect(frame, "no frame with the page");
  await frame.evaluate(() => parent.postMessage("kipra:exit", "*"));
  // Leaving the scene removes the page.
  await waitFor(page, () => !document.querySelector("iframe.kb-webview"));
});

test("a failed pack fetch shows a sentence and its retry button loads the game", async (t) => {
  let refused = 0;
  const base = await t.server((path) => (/\/assets-id\.[0-9a-f]+\.pack$/.test(path) && refused++ === 0 ? 503 : undefined));
  const browser = await t.launch();
  const page = await openGame(browser, base);
  await page.waitForSelector("#retry", { visible: true, timeout: kLimitMs });
  const sentence = await page.$eval("#message-text", (e) => e.textContent);
  // in the page's language, Indonesian without ?lang=
  expect(/tidak bisa dimuat/.test(sentence), `the sentence is "${sentence}"`);
  await page.click("#retry");
  await startToMenu(page);
  expect(refused === 2, `the language pack was asked for ${refused} times, not twice`);
  // Only the refused file was fetched again.
  const served = t.servers[0].sent.filter((s) => s.status === 200 && /\.wasm$/.test(s.path));
  expect(served.length === 1, `the program was fetched ${served.length} times`);
});

// The sentence is the page's language's: Indonesian without ?lang=, English with ?lang=en.
test("a browser without WebGL gets a sentence, not a blank canvas", async (t) => {
  const browser = await t.launch(kWidth, kHeight, ["--disable-webgl"]);
  for (const [query, said] of [["", /WebAssembly dan WebGL/], ["?lang=en", /WebAssembly and WebGL/]]) {
    const page = await openGame(browser, await t.server(), query);
    await page.waitForSelector("#message", { visible: true, timeout: kLimitMs });
    const sentence = await page.$eval("#message-text", (e) => e.textContent);
    expect(said.test(sentence), `with "${query}" the sentence is "${sentence}"`);
    expect(!(await page.$eval("#play", (e) => e.offsetParent !== null)), "the play picture is still shown");
    await page.close();
  }
});

test("a full storage quota keeps the values in memory with one log line", async (t) => {
  const browser = await t.launch();
  const page = await openGame(browser, await t.server(), "", () => {
    // Every write into the page's database fails as a full quota does.
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () {
      if (window.kbQuotaFull) throw new DOMException("quota", "QuotaExceededError");
      return put.apply(this, arguments);
    };
  });
  await startToMenu(page);
  await page.evaluate(() => (window.kbQuotaFull = true));
  const syncs = await page.evaluate(() => window.kbSyncs);
  await clickDesign(page, kMusic.x, kMusic.y);
  await waitForEvent(page, (e) => e.ev === "setting" && e.key === "MUSIC" && e.value === false, "MUSIC off");
  await waitFor(page, (n) => window.kbSyncs > n, syncs);
  await clickDesign(page, kMusic.x, kMusic.y);
  await waitForEvent(page, (e) => e.ev === "setting" && e.key === "MUSIC" && e.value === true, "MUSIC on");
  await waitFor(page, (n) => window.kbSyncs > n + 1, syncs);
  const frames = await page.evaluate(() => window.kbFrames);
  await waitFrames(page, 30);
  const lines = (await events(page)).filter((e) => e.ev === "log" && /refused to store/.test(e.text));
  expect(lines.length === 1, `${lines.length} log lines about the refused storage, not one`);
  expect((await page.evaluate(() => window.kbFrames)) > frames, "the game stopped");
});

// --- hosting, caching, offline, installing ---

// Adds up what the server sent since `from` (an index into its list), and which paths.
function transferred(server, from = 0) {
  const answers = server.sent.slice(from);
  return { bytes: answers.reduce((n, a) => n + a.bytes, 0), paths: answers.filter((a) => a.status === 200).map((a) => a.path) };
}
const isProgram = (p) => /\/kipra-bendera\.[0-9a-f]{10}\.js$/.test(p);
const isVersioned = (p) => /\.[0-9a-f]{10}\.[a-z.]+$/.test(p);

// The page keeps its files in the cache as they come; a visit's files are all there once every
// write has ended.
async function waitForKept(page, n) {
  await waitFor(page, async (count) => {
    const c = await caches.open("kipra-bendera");
    return (await c.keys()).filter((r) => /\.[0-9a-f]{10}\.[a-z.]+$/.test(new URL(r.url).pathname)).length >= count;
  }, n);
}

test("a plain static folder server without isolation headers plays: the service worker isolates the page", async (t) => {
  const { spawn } = await import("node:child_process");
  const port = await new Promise((ok) => {
    const probe = createServer();
    probe.listen(0, "127.0.0.1", () => { const p = probe.address().port; probe.close(() => ok(p)); });
  });
  const python = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", webDir], { stdio: "ignore" });
  t.onEnd(() => python.kill());
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      if ((await fetch(`${base}/index.html`, { method: "HEAD" })).ok) break;
    } catch {
      if (i > 100) throw new Error("python3 -m http.server did not start");
      await new Promise((ok) => setTimeout(ok, 100));
    }
  }
  const head = await fetch(`${base}/index.html`);
  expect(!head.headers.get("cross-origin-embedder-policy"), "the folder server sends isolation headers itself");
  const browser = await t.launch();
  const page = await openGame(browser, base);
  // Served without the headers, the page loads itself once more through its service worker.
  await waitFor(page, () => window.crossOriginIsolated === true);
  await startToMenu(page);
  const shot = await screenshotPixels(page, menuPlaces.map((p) => [p.x, p.y]));
  menuPlaces.forEach((p, i) => expect(near(shot[i], p.rgb), `${p.what} at ${p.x},${p.y} is ${shot[i]}, not near ${p.rgb}`));
});

test("a first visit fetches one language's files compressed, a second almost nothing, and offline it still plays", async (t) => {
  const base = await t.server();
  const server = t.servers[0];
  const browser = await t.launch();
  let page = await openGame(browser, base);
  await startToMenu(page);
  const first = transferred(server);
  measured.firstVisitBytes = first.bytes;
  const programs = first.paths.filter(isProgram);
  expect(programs.length === 1, `the program script was fetched ${programs.length} times (the thread workers must not fetch it)`);
  expect(!first.paths.some((p) => /\/assets-en\./.test(p)), "an Indonesian visit fetched the English pack");
  expect(first.paths.some((p) => /\/assets-id\./.test(p)), "an Indonesian visit did not fetch the Indonesian pack");
  const compressed = server.sent.filter((a) => isVersioned(a.path) && /\.(js|wasm|pack)$/.test(a.path));
  expect(compressed.every((a) => a.encoding === "br"), `not all sent as brotli: ${JSON.stringify(compressed.map((a) => [a.path, a.encoding]))}`);
  expect(first.bytes < 6 * 1048576, `the first visit transferred ${first.bytes} bytes, not under 6 MB`);
  await waitForKept(page, 5);
  await page.close();

  const mark = server.sent.length;
  page = await openGame(browser, base);
  await startToMenu(page);
  const second = transferred(server, mark);
  measured.secondVisitBytes = second.bytes;
  measured.secondVisitPaths = second.paths;
  expect(!second.paths.some(isVersioned), `the second visit fetched versioned files again: ${second.paths.join(", ")}`);
  expect(second.bytes < 50 * 1024, `the second visit transferred ${second.bytes} bytes, not under 50 KB`);

  // The network gone (the server stopped, the browser offline): a reload still plays.
  await new Promise((ok) => { server.close(ok); server.closeAllConnections(); });
  const offlineMark = server.sent.length;
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  await startToMenu(page);
  expect(server.sent.length === offlineMark, "the offline reload reached the server");
  const shot = await screenshotPixels(page, menuPlaces.map((p) => [p.x, p.y]));
  menuPlaces.forEach((p, i) => expect(near(shot[i], p.rgb), `offline, ${p.what} at ${p.x},${p.y} is ${shot[i]}, not near ${p.rgb}`));
  measured.persisted = await page.evaluate(() => window.kbPersisted);
  expect(typeof measured.persisted === "boolean", "the page did not ask for persistent storage");
});

for (const lang of ["id", "en"]) {
  test(`the page is installable, with the ${lang} manifest`, async (t) => {
    const browser = await t.launch();
    const page = await openGame(browser, await t.server(), `?lang=${lang}`);
    await startToMenu(page);
    const cdp = await page.target().createCDPSession();
    const app = await cdp.send("Page.getAppManifest");
    expect(app.url.endsWith(`/manifest-${lang}.webmanifest`), `the page names the manifest ${app.url}`);
    expect(app.errors.length === 0, `the manifest has errors: ${JSON.stringify(app.errors)}`);
    const m = JSON.parse(app.data);
    expect(m.lang === lang && m.description === words[lang].appDescription, `the manifest's words are not the ${lang} ones: ${m.description}`);
    expect(m.orientation === "landscape" && m.theme_color, `orientation ${m.orientation}, theme ${m.theme_color}`);
    for (const size of ["192x192", "512x512"]) {
      const icon = m.icons.find((i) => i.sizes === size && /maskable/.test(i.purpose));
      expect(icon, `no maskable ${size} icon`);
      const r = await page.evaluate(async (src) => { const x = await fetch(src); return [x.status, (await x.arrayBuffer()).byteLength]; }, new URL(icon.src, app.url).href);
      expect(r[0] === 200 && r[1] > 0, `the ${size} icon answers ${r}`);
    }
    // The worker needs a moment to take the page; the browser's verdict is asked until it holds.
    let errors = null;
    for (let i = 0; i < 50; i++) {
      errors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors;
      if (errors.length === 0) break;
      await new Promise((ok) => setTimeout(ok, 200));
    }
    measured[`installabilityErrors_${lang}`] = errors;
    expect(errors.length === 0, `not installable: ${JSON.stringify(errors)}`);
  });
}

test("on a tablet the page neither selects, zooms nor pulls to refresh", async (t) => {
  const browser = await t.launch();
  const page = await openGame(browser, await t.server(), "", null, true);
  const look = await page.evaluate(() => {
    const b = getComputedStyle(document.body);
    return {
      viewport: document.querySelector('meta[name="viewport"]').content,
      touchAction: b.touchAction,
      userSelect: b.userSelect || b.webkitUserSelect,
      overscroll: b.overscrollBehaviorY,
      // A long press's callout menu is the context menu: the page refuses it everywhere.
      callout: (() => {
        const ev = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
        document.getElementById("cover").dispatchEvent(ev);
        return ev.defaultPrevented ? "none" : "shown";
      })(),
    };
  });
  // Zoom is blocked by touch-action, never by the viewport (which would lock out readers who need it).
  expect(!/user-scalable\s*=\s*(no|0)|maximum-scale/.test(look.viewport), `the viewport forbids zooming: ${look.viewport}`);
  for (const [key, want] of [["touchAction", "none"], ["userSelect", "none"], ["callout", "none"], ["overscroll", "none"]]) {
    expect(look[key] === want, `${key} is ${look[key]}, not ${want}`);
  }
  // A long press's text selection: nothing on the page is selected after one.
  await page.touchscreen.touchStart(512, 600);
  await new Promise((ok) => setTimeout(ok, 900));
  await page.touchscreen.touchEnd();
  const selected = await page.evaluate(() => String(getSelection()));
  expect(selected === "", `a long press selected "${selected}"`);
});

// The first visit on a 10 Mbit/s line (the browser's own throttling): from the tap to the first
// frame the page shows how many bytes have come, in the run's language; never a black screen.
// KB_WEB_SHOTS=DIR keeps the screenshots.
for (const lang of ["id", "en"]) {
  test(`on a 10 Mbit/s line the page shows the ${lang} progress from the tap to the first frame`, async (t) => {
    const browser = await t.launch();
    const page = await browser.newPage();
    page.logs = [];
    page.on("console", (m) => page.logs.push(m.text()));
    await page.emulateNetworkConditions({ download: 10e6 / 8, upload: 10e6 / 8, latency: 20 });
    const base = await t.server();
    await page.goto(`${base}/index.html?lang=${lang}`, { waitUntil: "load", timeout: kLimitMs });
    await page.waitForSelector("#play", { visible: true, timeout: kLimitMs });
    await page.click("#play");
    const t0 = Date.now();
    const samples = [];
    const shots = process.env.KB_WEB_SHOTS;
    if (shots) mkdirSync(shots, { recursive: true });
    for (;;) {
      const state = await page.evaluate(() => ({
        first: !!window.kbTimes.firstFrame,
        done: window.kbProgress.done,
        total: window.kbProgress.total,
        text: document.getElementById("loading-bytes").textContent,
        label: document.getElementById("loading-text").textContent,
      }));
      if (state.first) break;
      const png = await page.screenshot({ type: "png" });
      if (shots) writeFileSync(join(shots, `slow-${lang}-${String(samples.length).padStart(2, "0")}.png`), png);
      const img = decodePng(png);
      let black = 0;
      for (let i = 0; i < img.data.length; i += 4 * 97) if (img.data[i] + img.data[i + 1] + img.data[i + 2] < 30) black++;
      samples.push({ ms: Date.now() - t0, ...state, blackShare: black / (img.data.length / (4 * 97)) });
      if (Date.now() - t0 > kLimitMs) throw new Error("no first frame within the limit");
      await new Promise((ok) => setTimeout(ok, 500));
    }
    const times = await page.evaluate(() => window.kbTimes);
    measured[`slow_${lang}`] = { clickToFirstFrameMs: Math.round(times.firstFrame - times.click), filesInMs: Math.round(times.data - times.click),
      samples: samples.map((s) => [s.ms, s.done, s.label, s.text]) };
    expect(samples.length >= 3, `only ${samples.length} looks before the first frame: the line was not slow`);
    for (const s of samples) {
      expect(s.blackShare < 0.05, `at ${s.ms} ms ${Math.round(s.blackShare * 100)}% of the page is black`);
      expect(s.text.endsWith(words[lang].progress.split("{total}")[1]) && s.text.includes(words[lang].progress.split("{done}")[1].split("{total}")[0]),
        `at ${s.ms} ms the progress reads "${s.text}"`);
      expect(s.label === words[lang].loading || s.label === words[lang].preparing, `at ${s.ms} ms the page says "${s.label}"`);
    }
    const grows = samples.filter((s, i) => i > 0 && s.done > samples[i - 1].done).length;
    expect(grows >= 2, `the bytes shown grew only ${grows} times: ${samples.map((s) => s.done).join(", ")}`);
    await waitForEvent(page, (e) => e.ev === "scene" && e.name === "SceneSplash", "the splash");

    // The second visit from the cache, timed.
    const again = await browser.newPage();
    await waitForKept(page, 5);
    await again.emulateNetworkConditions({ download: 10e6 / 8, upload: 10e6 / 8, latency: 20 });
    await again.goto(`${base}/index.html?lang=${lang}`, { waitUntil: "load", timeout: kLimitMs });
    again.logs = [];
    await startToMenu(again);
    const cached = await again.evaluate(() => window.kbTimes);
    measured[`slow_${lang}`].secondVisitClickToFirstFrameMs = Math.round(cached.firstFrame - cached.click);
  });
}

// --- ways out: none without an address, the browser's back, the farewell, a page that fails ---

test("with no service configured the menu offers no way out: no sticker, no side panel", async (t) => {
  const browser = await t.launch();
  const page = await openGame(browser, await t.server());
  await startToMenu(page);
  if (process.env.KB_WEB_SCREENS) {
    await page.screenshot({ path: join(process.env.KB_WEB_SCREENS, "web-menu-no-services.png") });
  }
  // Where the sticker button and the side panel's tab stand in a configured build.
  await clickDesign(page, 960, 705);
  await clickDesign(page, 60, 700);
  await waitFrames(page, 60);
  const seen = await events(page);
  expect(!seen.some((e) => e.ev === "url"), "an address was opened");
  expect(!seen.some((e) => e.ev === "scene" && e.name === "SceneMore"), "the more-apps page opened");
});

test("the browser's back is the game's back key, and after the farewell the page offers the game again", async (t) => {
  const browser = await t.launch();
  const page = await openGame(browser, await t.server());
  await startToMenu(page);
  const address = page.url();
  // The exit panel dims the menu around it: the ground at the bottom-left corner darkens.
  const [ground] = await screenshotPixels(page, [[20, 740]]);
  await page.goBack({ waitUntil: "commit", timeout: 5000 }).catch(() => null);
  await waitFrames(page, 150);
  expect(page.url() === address, `back left the game for ${page.url()}`);
  const [dimmed] = await screenshotPixels(page, [[20, 740]]);
  expect(dimmed[1] < ground[1] - 60, `back did not open the exit panel (ground ${ground}, now ${dimmed})`);
  // The panel's "later" button leaves through the farewell; the page then offers the game again.
  await clickDesign(page, 399, 250);
  await waitForEvent(page, (e) => e.ev === "scene" && e.name === "SceneBye", "the farewell");
  await page.waitForSelector("#retry", { visible: true, timeout: kLimitMs });
  const label = await page.$eval("#retry", (b) => b.textContent);
  expect(/Main lagi/.test(label), `the farewell's button reads "${label}"`);
  await page.click("#retry");
  await page.waitForSelector("#play", { visible: true, timeout: kLimitMs });
  await page.click("#play");
  await waitForEvent(page, (e) => e.ev === "scene" && e.name === "SceneMenu", "the menu again");
});

test("a more-apps page that cannot be shown is a failed load: loader and alert, never the browser's error page", async (t) => {
  const cors = { "Access-Control-Allow-Origin": "*", "Access-Control-Expose-Headers": "X-Frame-Options" };
  const pages = createServer((req, res) => {
    if (req.url.startsWith("/framed-never/")) {
      res.writeHead(200, { "Content-Type": "text/html", "X-Frame-Options": "DENY", ...cors });
      res.end("<!doctype html><body>not in a frame</body>");
    } else if (req.url.startsWith("/missing/")) {
      res.writeHead(404, { "Content-Type": "text/html", ...cors });
      res.end("<!doctype html><body>missing</body>");
    } else {
      res.writeHead(200, { "Content-Type": "text/html", ...cors });
      res.end('<!doctype html><body style="margin:0;background:#00ff00">more</body>');
    }
  });
  await new Promise((ok) => pages.listen(0, "127.0.0.1", ok));
  t.onEnd(() => pages.close());
  const base = `http://127.0.0.1:${pages.address().port}`;
  const cases = [
    { what: "a refused connection", address: "http://127.0.0.1:9/more/", fails: true },
    { what: "a page that refuses frames", address: `${base}/framed-never/`, fails: true },
    { what: "an error status", address: `${base}/missing/`, fails: true },
    { what: "a page that loads", address: `${base}/more/`, fails: false },
  ];
  const browser = await t.launch();
  for (const c of cases) {
    const page = await openGame(browser, await t.server(), `?arg=--set&arg=page.more=${encodeURIComponent(c.address)}`);
    await startToMenu(page);
    await page.mouse.click(60, 70);
    await waitForEvent(page, (e) => e.ev === "scene" && e.name === "SceneMore", "the more-apps scene");
    const outcome = await waitForEvent(page, (e) => e.ev === "webview" && (e.op === "finish" || e.op === "fail"), `${c.what}: an outcome`);
    expect((outcome.op === "fail") === c.fails, `${c.what}: ${outcome.op}`);
    await waitFrames(page, 30);
    const alerts = (await events(page)).filter((e) => e.ev === "alert");
    expect(alerts.length === (c.fails ? 1 : 0), `${c.what}: ${alerts.length} alerts`);
    const shown = await page.$eval("iframe.kb-webview", (f) => f.style.display).catch(() => "none");
    expect((shown === "block") === !c.fails, `${c.what}: the frame is ${shown}`);
    if (c.fails && process.env.KB_WEB_SCREENS && c.what === "a refused connection") {
      await page.screenshot({ path: join(process.env.KB_WEB_SCREENS, "web-more-failed-alert.png") });
    }
    if (c.fails) {
      // The alert goes with Escape; the back key then leaves for the menu.
      await page.keyboard.press("Escape");
      await waitFrames(page, 10);
      await page.keyboard.press("Escape");
      await waitForEvent(page, (e) => e.ev === "scene" && e.name === "SceneMenu" && e.t > outcome.t, `${c.what}: back to the menu`);
    }
    await page.close();
  }
});

async function main() {
  let passed = 0, failed = 0;
  const only = process.env.KB_WEB_ONLY;
  for (const c of cases) {
    if (only && !c.name.includes(only)) continue;
    const ends = [];
    const t = {
      onEnd: (f) => ends.push(f),
      servers: [],
      server: async (onRequest = null, options = {}) => {
        const s = await serve(webDir, 0, onRequest, options);
        t.servers.push(s);
        ends.push(() => s.close());
        return `http://127.0.0.1:${s.address().port}`;
      },
      launch: async (w, h, extra) => {
        const profile = mkdtempSync(join(tmpdir(), "kb-web-profile-"));
        const b = await launch(profile, w, h, extra);
        ends.push(async () => {
          await b.close();
          rmSync(profile, { recursive: true, force: true });
        });
        return b;
      },
    };
    try {
      await c.body(t);
      console.log(`ok   ${c.name}`);
      passed++;
    } catch (e) {
      console.log(`FAIL ${c.name}\n     ${String(e.stack || e).split("\n").join("\n     ")}`);
      failed++;
    } finally {
      for (const f of ends.reverse()) await f();
    }
  }
  if (process.env.KB_WEB_MEASURE) writeFileSync(process.env.KB_WEB_MEASURE, JSON.stringify(measured, null, 2) + "\n");
  console.log(`measured: ${JSON.stringify(measured)}`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
