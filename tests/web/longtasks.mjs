// The page's main-thread tasks from the tap on the play picture to the menu's 150th frame, in
// Debian's chromium, headless: every task over 50 ms (what Lighthouse's total blocking time
// counts) with the functions that took most of it, from the browser's own trace and sampling
// profile. Build with function names for readable wasm frames
// (cmake --preset web -B build-web-prof -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs).
//
//   node tests/web/longtasks.mjs [WEB_DIR] [--trace FILE]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import puppeteer from "puppeteer-core";
import { launchChromium } from "./chromium.mjs";
import { serve } from "./serve.mjs";

const argv = process.argv.slice(2);
const ti = argv.indexOf("--trace");
const traceOut = ti >= 0 ? argv.splice(ti, 2)[1] : null;
const webDir = resolve(argv[0] || "build-web/web");
const profile = mkdtempSync(join(tmpdir(), "kb-longtasks-"));
const browser = await launchChromium(puppeteer, profile);
const server = await serve(webDir, 0);
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`, { waitUntil: "load" });
  await page.waitForSelector("#play", { visible: true, timeout: 180000 });
  // As Lighthouse's flow does: the tap as soon as the play picture shows (KB_TAP_LATE=1: once
  // every file is in).
  if (process.env.KB_TAP_LATE === "1") await page.waitForFunction(() => window.kbTimes.data, { timeout: 180000 });
  await page.tracing.start({
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute",
      "disabled-by-default-v8.cpu_profiler", "blink.user_timing"],
  });
  await page.click("#play");
  await page.waitForFunction(() => window.kbEvents.some((l) => /"SceneMenu"/.test(l)), { timeout: 180000 });
  await page.waitForFunction((n) => window.kbFrames > n, { timeout: 180000 }, 150);
  const trace = JSON.parse(new TextDecoder().decode(await page.tracing.stop()));
  if (traceOut) writeFileSync(traceOut, JSON.stringify(trace));
  const ev = trace.traceEvents;
  // The page's renderer main thread: the one its CrRendererMain name marks that ran the most tasks.
  const mains = ev.filter((e) => e.name === "thread_name" && e.args.name === "CrRendererMain").map((e) => `${e.pid}:${e.tid}`);
  const count = {};
  for (const e of ev) if (e.name === "RunTask" && e.ph === "X" && mains.includes(`${e.pid}:${e.tid}`)) count[`${e.pid}:${e.tid}`] = (count[`${e.pid}:${e.tid}`] || 0) + 1;
  const main = Object.entries(count).sort((a, b) => b[1] - a[1])[0][0];
  const [pid, tid] = main.split(":").map(Number);
  const tasks = ev.filter((e) => e.pid === pid && e.tid === tid && e.name === "RunTask" && e.ph === "X" && e.dur > 50000);
  // Samples of the sampling profile: node id -> frame, and (time, node) pairs.
  // The main thread's profile is the Profile event on that thread; its chunks carry its id.
  const profileStart = ev.find((e) => e.name === "Profile" && e.pid === pid && e.tid === tid);
  const nodes = new Map();
  const samples = [];
  for (const e of ev) {
    if (e.name !== "ProfileChunk" || e.pid !== pid || !profileStart || e.id !== profileStart.id) continue;
    const d = e.args.data;
    for (const n of (d.cpuProfile && d.cpuProfile.nodes) || []) nodes.set(n.id, n);
    const ids = (d.cpuProfile && d.cpuProfile.samples) || [];
    for (let i = 0; i < ids.length; i++) samples.push({ id: ids[i], dt: d.timeDeltas[i] });
  }
  let clock = profileStart ? profileStart.args.data.startTime : 0;
  for (const s of samples) { clock += s.dt; s.ts = clock; }
  const nameOf = (id) => {
    const n = nodes.get(id);
    return n ? (n.callFrame.functionName || "(anonymous)") : "?";
  };
  const stackOf = (id) => {
    const out = [];
    for (let n = nodes.get(id); n; n = n.parent === undefined ? null : nodes.get(n.parent)) out.push(n.callFrame.functionName || "(anonymous)");
    return out;
  };
  // Times from the tap (the click's event dispatch on the main thread).
  const tap = ev.find((e) => e.pid === pid && e.tid === tid && e.name === "EventDispatch" && e.args && e.args.data && e.args.data.type === "click");
  const t0 = tap ? tap.ts : tasks.length ? tasks[0].ts : 0;
  let blocking = 0;
  for (const task of tasks) {
    blocking += task.dur / 1000 - 50;
    const inside = samples.filter((s) => s.ts >= task.ts && s.ts <= task.ts + task.dur);
    const self = {}, total = {};
    for (const s of inside) {
      self[nameOf(s.id)] = (self[nameOf(s.id)] || 0) + 1;
      for (const f of new Set(stackOf(s.id))) total[f] = (total[f] || 0) + 1;
    }
    const top = (m, k) => Object.entries(m).sort((a, b) => b[1] - a[1]).slice(0, k)
      .map(([f, n]) => `${(100 * n / Math.max(1, inside.length)).toFixed(0)}% ${f}`).join("\n      ");
    console.log(`task at +${((task.ts - t0) / 1000).toFixed(0)} ms: ${(task.dur / 1000).toFixed(1)} ms, ${inside.length} samples`);
    console.log(`    inclusive:\n      ${top(total, 25)}`);
    console.log(`    self:\n      ${top(self, 12)}`);
  }
  console.log(`long tasks: ${tasks.length}, blocking ${blocking.toFixed(0)} ms`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
