// The processor time the web page costs while the game stands idle on a scene: every process of
// Debian's chromium, headless (its renderer, GPU and other processes, from /proc), over a fixed
// time once the scene has settled; and what the page drew meanwhile (frames, the game's presents,
// the canvas's WebGL draw calls).
//
//   node tests/web/idle_cpu.mjs [WEB_DIR] [--seconds S] [--settle S] [--scene menu|gate]
//     prints one line: "browser idle SCENE: X cpu ms/s over S s (F frames, P presents, D draw calls)"
// Needs Linux's /proc; exit 77 without the web build or the driver.
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchChromium } from "./chromium.mjs";
import { serve } from "./serve.mjs";
import { kCountDrawCalls } from "./drawcalls.mjs";

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  if (i < 0) return fallback;
  const v = argv[i + 1];
  argv.splice(i, 2);
  return v;
};
const seconds = Number(option("--seconds", "30"));
const settle = Number(option("--settle", "5"));
const scene = option("--scene", "menu");
const webDir = resolve(argv[0] || "build-web/web");
if (!existsSync(join(webDir, "index.html"))) {
  console.log(`idle cpu skipped: no web build at ${webDir}`);
  process.exit(77);
}
let puppeteer;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  console.log("idle cpu skipped: no puppeteer-core (npm ci in tests/web)");
  process.exit(77);
}

// Processor seconds of a process and all its descendants, from /proc/PID/stat (fields 14 and 15,
// in clock ticks of 1/100 s as Linux reports them to user space).
function treeCpuSeconds(root) {
  const parent = new Map(), ticks = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, "utf8");
    } catch {
      continue;  // ended meanwhile
    }
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    parent.set(Number(name), Number(f[1]));
    ticks.set(Number(name), Number(f[11]) + Number(f[12]));
  }
  let total = 0;
  const each = {};
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += t;
        each[pid] = t / 100;
        break;
      }
    }
  }
  treeCpuSeconds.each = each;
  return total / 100;
}

// What each process of the tree is (chromium's --type=...).
function kind(pid) {
  try {
    const cmd = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
    const t = cmd.find((a) => a.startsWith("--type="));
    const sub = cmd.find((a) => a.startsWith("--utility-sub-type="));
    return t ? t.slice(7) + (sub ? ":" + sub.slice(20) : "") : "browser";
  } catch {
    return "?";
  }
}

const profile = mkdtempSync(join(tmpdir(), "kb-idle-"));
const browser = await launchChromium(puppeteer, profile);
const server = await serve(webDir, 0);
let code = 0;
try {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(kCountDrawCalls);
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`, { waitUntil: "load" });
  await page.waitForSelector("#play", { visible: true, timeout: 180000 });
  await page.click("#play");
  await page.waitForFunction(() => window.kbEvents.some((l) => /"SceneMenu"/.test(l)), { timeout: 180000 });
  if (scene === "gate") {
    // The parents' gate: the menu's settings button (design 869, 50 from the bottom left).
    await page.waitForFunction((n) => window.kbFrames > n, { timeout: 180000 }, (await page.evaluate(() => window.kbFrames)) + 150);
    await page.mouse.click(869, 768 - 50);
    await page.waitForFunction(() => window.kbEvents.some((l) => /"ScenePersetujuan"/.test(l)), { timeout: 60000 })
      ;
  }
  if (scene === "continents") {
    // The continent chooser, by the menu's Belajar button (design 565, 240 from the bottom left).
    await page.waitForFunction((n) => window.kbFrames > n, { timeout: 180000 }, (await page.evaluate(() => window.kbFrames)) + 150);
    await page.mouse.click(565, 768 - 240);
    await page.waitForFunction(() => window.kbEvents.some((l) => /"ScenePilihBenua"/.test(l)), { timeout: 60000 });
  }
  if (scene === "exit") {
    // The menu's exit panel, opened by the browser's back (the game's back key).
    await page.waitForFunction((n) => window.kbFrames > n, { timeout: 180000 }, (await page.evaluate(() => window.kbFrames)) + 150);
    await page.goBack({ waitUntil: "commit", timeout: 5000 }).catch(() => null);
  }
  await new Promise((ok) => setTimeout(ok, settle * 1000));
  const pid = browser.process().pid;
  const before = await page.evaluate(() => [window.kbFrames, window.kbPresents || 0, window.kbDrawCalls]);
  const cpu0 = treeCpuSeconds(pid), t0 = performance.now();
  const each0 = treeCpuSeconds.each;
  await new Promise((ok) => setTimeout(ok, seconds * 1000));
  const cpu1 = treeCpuSeconds(pid), t1 = performance.now();
  const each1 = treeCpuSeconds.each;
  const after = await page.evaluate(() => [window.kbFrames, window.kbPresents || 0, window.kbDrawCalls]);
  const wall = (t1 - t0) / 1000;
  console.log(`browser idle ${scene}: ${((cpu1 - cpu0) * 1000 / wall).toFixed(1)} cpu ms/s over ${wall.toFixed(1)} s ` +
    `(${after[0] - before[0]} frames, ${after[1] - before[1]} presents, ${after[2] - before[2]} draw calls)`);
  if (process.env.KB_IDLE_EACH === "1") {
    for (const p of Object.keys(each1)) {
      const ms = ((each1[p] - (each0[p] || 0)) * 1000) / wall;
      if (ms >= 1) console.log(`  ${kind(p)} ${p}: ${ms.toFixed(1)} ms/s`);
    }
  }
} catch (e) {
  console.log(`idle cpu failed: ${e.message}`);
  code = 1;
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(code);
