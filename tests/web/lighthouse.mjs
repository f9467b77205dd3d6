// Lighthouse on the web build, in Debian's chromium, headless: the page's load (navigation: the
// play picture with the files coming in), the tap to the menu (a timespan) and the loaded game
// (a snapshot of the menu). Prints each step's category scores (0-100) as JSON.
//
//   node tests/web/lighthouse.mjs [WEB_DIR] [--min N] [--report DIR]
//
// --min N: exit 1 when an accessibility or best-practices score of a step is under N (those are
// verdicts on the page; the performance score is a measurement, printed, never a verdict).
// --report DIR: writes each step's HTML report there.
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchChromium } from "./chromium.mjs";
import { serve } from "./serve.mjs";

const argv = process.argv.slice(2);
const option = (name) => {
  const i = argv.indexOf(name);
  if (i < 0) return null;
  const v = argv[i + 1];
  argv.splice(i, 2);
  return v;
};
const min = option("--min");
const reportDir = option("--report");
const webDir = resolve(argv[0] || "build-web/web");
// Without the web build or the tools the run cannot happen: a skip, unless CI asks for it.
function skip(why) {
  console.log(`lighthouse skipped: ${why}`);
  process.exit(process.env.KB_WEB_REQUIRED === "1" ? 1 : 77);
}
if (!existsSync(join(webDir, "index.html"))) skip(`no web build at ${webDir} (cmake --preset web)`);
let puppeteer, lighthouse;
try {
  puppeteer = (await import("puppeteer-core")).default;
  lighthouse = await import("lighthouse");
} catch {
  skip("no puppeteer-core or lighthouse (npm ci in tests/web)");
}

const profile = mkdtempSync(join(tmpdir(), "kb-lighthouse-"));
const browser = await launchChromium(puppeteer, profile, null);
const server = await serve(webDir, 0);
const url = `http://127.0.0.1:${server.address().port}/index.html`;
// A tablet on its side, as the game is meant to be held; the network and processor as Lighthouse
// simulates them by default for a phone-class device.
const settings = {
  formFactor: "mobile",
  screenEmulation: { mobile: true, width: 1024, height: 768, deviceScaleFactor: 1, disabled: false },
  onlyCategories: ["performance", "accessibility", "best-practices"],
};
let failed = false;
try {
  const page = await browser.newPage();
  const flow = await lighthouse.startFlow(page, { config: { extends: "lighthouse:default", settings } });
  await flow.navigate(url, { name: "load" });
  await flow.startTimespan({ name: "tap to menu" });
  await page.waitForSelector("#play", { visible: true, timeout: 180000 });
  await page.click("#play");
  await page.waitForFunction(() => window.kbEvents.some((l) => /"SceneMenu"/.test(l)), { timeout: 180000 });
  await page.waitForFunction((n) => window.kbFrames > n, { timeout: 180000 }, 150);
  await flow.endTimespan();
  await flow.snapshot({ name: "the loaded game" });
  const result = await flow.createFlowResult();
  const out = {};
  for (const step of result.steps) {
    const scores = {};
    for (const [id, c] of Object.entries(step.lhr.categories)) scores[id] = c.score === null ? null : Math.round(c.score * 100);
    // The audits that cost points: those a category weighs, under full marks.
    const below = [];
    for (const c of Object.values(step.lhr.categories)) {
      for (const ref of c.auditRefs) {
        const a = step.lhr.audits[ref.id];
        if (ref.weight > 0 && a && a.score !== null && a.score < 1) below.push(`${c.id}:${ref.id}=${a.score}`);
      }
    }
    out[step.name] = { scores, below };
    if (step.lhr.runtimeError) out[step.name].error = step.lhr.runtimeError.message;
    if (step.lhr.runWarnings.length) out[step.name].warnings = step.lhr.runWarnings;
    if (process.env.KB_LIGHTHOUSE_JSON) writeFileSync(`${process.env.KB_LIGHTHOUSE_JSON}-${step.name.replace(/\W+/g, "-")}.json`, JSON.stringify(step.lhr));
    if (min !== null) {
      for (const id of ["accessibility", "best-practices"]) {
        if (scores[id] !== undefined && scores[id] !== null && scores[id] < Number(min)) failed = true;
      }
    }
    if (reportDir) {
      mkdirSync(reportDir, { recursive: true });
      const { ReportGenerator } = await import("lighthouse/report/generator/report-generator.js");
      writeFileSync(join(reportDir, `${step.name.replace(/\W+/g, "-")}.html`), ReportGenerator.generateReportHtml(step.lhr));
    }
  }
  console.log(JSON.stringify(out, null, 1));
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
