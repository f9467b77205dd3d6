// Debian's chromium, headless, for the measuring tools (Lighthouse, long tasks, idle processor
// time): software WebGL, no background traffic, a fresh profile; a landscape tablet's window.
export function chromiumArgs(profile) {
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader",
    `--user-data-dir=${profile}`, "--window-size=1024,768"];
  // Chromium's sandbox refuses to start as root; any other user keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  if (process.env.KB_CHROMIUM_FLAGS) args.push(...process.env.KB_CHROMIUM_FLAGS.split(" "));
  return args;
}

export function launchChromium(puppeteer, profile, defaultViewport = { width: 1024, height: 768 }) {
  return puppeteer.launch({
    executablePath: process.env.KB_CHROMIUM || "/usr/bin/chromium",
    headless: false, ignoreDefaultArgs: true, args: chromiumArgs(profile), defaultViewport, pipe: true,
    protocolTimeout: 180000,
  });
}
