// The page online, in headless Chromium against a real jovarin-server on
// loopback (a throw-away SQLite database, the built page at its origin, the
// native game verifying): a bot's run is uploaded, verified and ranked, found
// on /boards, and its watch link replays it to the same state; a player's run
// goes up when the page is hidden or left, and nothing is lost or counted twice.
//   JOVARIN_SITE    the built page (build/web)
//   JOVARIN_SERVER  the jovarin-server binary
//   JOVARIN_NATIVE  the native game, the server's verifier
//   JOVARIN_WWW     the boards page's files (server/www)
//   PLAYWRIGHT_CORE where playwright-core is installed
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { createRequire } from "node:module";
import { mkdtemp, rm, mkdir, readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

const require = createRequire(import.meta.url);
const { chromium } = require(process.env.PLAYWRIGHT_CORE || "playwright-core");

let work, server, base, browser;
const consoleErrors = [];

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
function freePort() {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.on("error", fail);
    s.listen(0, "127.0.0.1", () => { const { port } = s.address(); s.close(() => ok(port)); });
  });
}
async function api(path, init) {
  const r = await fetch(base + path.replace(/^\//, ""), init);
  return { status: r.status, body: await r.json().catch(() => null) };
}
// Asks until the answer satisfies want, a bounded number of times.
async function poll(what, ask, want, tries = 240, ms = 500) {
  let last;
  for (let i = 0; i < tries; i++) {
    last = await ask().catch((e) => ({ error: String(e) }));
    if (want(last)) return last;
    await sleep(ms);
  }
  assert.fail(`${what}: not reached; last answer ${JSON.stringify(last).slice(0, 400)}`);
}

before(async () => {
  work = await mkdtemp(join(tmpdir(), "jovarin-online-"));
  await mkdir(join(work, "db"));
  const port = await freePort();
  base = `http://127.0.0.1:${port}/`;
  server = spawn(process.env.JOVARIN_SERVER, [
    "--port", String(port), "--data", join(work, "db"), "--web", process.env.JOVARIN_SITE,
    "--www", process.env.JOVARIN_WWW, "--workers", "1", "--verifier-command", process.env.JOVARIN_NATIVE,
    "--rate-address", "0", "--verify-seconds", "240",
    // a sanitizer build reserves far more address space than a cap allows
    "--verify-memory-mb", "0"],
  { stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" } });
  server.log = "";
  server.stderr.on("data", (d) => { server.log = (server.log + d).slice(-4000); });
  await poll("the server's health", () => api("/api/v1/health"), (r) => r.status === 200, 200, 100);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
});

after(async () => {
  await browser?.close();
  if (server && server.exitCode === null) {
    server.kill("SIGTERM");
    await Promise.race([new Promise((ok) => server.once("exit", ok)), sleep(10000)]);
    if (server.exitCode === null) server.kill("SIGKILL");
  }
  await rm(work, { recursive: true, force: true });
});

// A phone held upright, with touch.
const phone = () => browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 },
                                        deviceScaleFactor: 1 });
async function open(ctx, query) {
  const page = await ctx.newPage();
  page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(`${query}: ${m.text()}`); });
  page.on("pageerror", (e) => consoleErrors.push(`${query}: ${e.message}`));
  page.on("response", (r) => { if (r.status() >= 400) consoleErrors.push(`${query}: ${r.status()} ${r.url().slice(0, 160)}`); });
  // Every upload the page makes, with the run the server named for it.
  page.uploads = [];
  page.on("response", async (r) => {
    if (r.request().method() === "POST" && new URL(r.url()).pathname === "/api/v1/runs")
      page.uploads.push({ status: r.status(), run: (await r.json().catch(() => ({}))).run });
  });
  await page.goto(base + query);
  return page;
}
const state = (page) => page.evaluate(() => window.jovarin?.state());
async function until(page, what, fn, arg, timeout = 60000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 100 });
  } catch (e) {
    assert.fail(`${what}: not reached; last state ${JSON.stringify(await state(page).catch(() => null)).slice(0, 400)}`);
  }
}

// Keeps the game's state of every frame the page shows (less what the
// server's answers put on screen), to compare two runs frame by frame.
function traceFrames(page) {
  return page.evaluate(() => {
    window.trace = {};
    const tick = () => {
      const s = window.jovarin.state();
      if (s) {
        delete s.online_texts;
        window.trace[s.frame] = JSON.stringify(s);
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

test("a bot's run on the page is verified and ranked, listed on /boards, and its watch link replays it", async (t) => {
  const ctx = await phone();
  // The last stage on the hardest level: the bot reaches the totals in about 40 s.
  const page = await open(ctx, "?autoplay=1&seed=1&start-stage=49&difficulty=PHANTASM");
  await until(page, "the game", () => window.jovarin?.state() !== null);
  await traceFrames(page);
  // The worker takes the page over; the API's answers still come from the server.
  await until(page, "the service worker in control", () => navigator.serviceWorker.controller !== null, null, 30000);
  const empty = await page.evaluate(() => fetch("/api/v1/boards/LB_Scores?mode=story").then((r) => r.json()));
  assert.equal(empty.total, 0);

  await until(page, "the totals", () => window.jovarin.state().scene === "TotalResultScene", null, 240000);
  const board = await poll("the run ranked", () => api("/api/v1/boards/LB_Scores?mode=story&difficulty=all"),
                           (r) => r.body?.entries?.length === 1);
  const entry = board.body.entries[0];
  assert.equal(entry.rank, 1);
  assert.ok(entry.value > 0, JSON.stringify(entry));
  const run = await api(`/api/v1/runs/${entry.run}`);
  assert.equal(run.body.status, "verified");
  assert.equal(run.body.values.LB_Scores, entry.value);
  // Through the worker too, and nothing of the API in its cache.
  const seen = await page.evaluate(() => fetch("/api/v1/boards/LB_Scores?mode=story").then((r) => r.json()));
  assert.equal(seen.total, 1, "the worker answered the board from a cache");
  const cached = await page.evaluate(async () => {
    const urls = [];
    for (const k of await caches.keys()) for (const r of await (await caches.open(k)).keys()) urls.push(r.url);
    return urls;
  });
  assert.ok(cached.length > 0 && !cached.some((u) => /\/(api|boards)/.test(u)), JSON.stringify(cached));
  const original = await page.evaluate(() => window.trace);
  const totalsAt = Math.min(...Object.entries(original)
    .filter(([, s]) => JSON.parse(s).scene === "TotalResultScene").map(([f]) => +f));
  // The totals show the score in points, a hundred to the game's unit, as the board ranks it.
  const shown = JSON.parse(original[totalsAt]).score * 100;
  await t.test("the ranked value is the score the page's totals showed", {
    // A run that watches the rewarded video to continue: the page's house video
    // plays fifteen seconds of frames, the headless verifier's answers in one.
    todo: "the verifier replays a run that watched the video to continue to another score",
  }, () => assert.equal(entry.value, shown));

  // The boards page lists it, and its watch link plays it in the page.
  await page.goto(base + "boards");
  await page.waitForSelector("#board tbody tr", { timeout: 30000 });
  const row = await page.$$eval("#board tbody tr", (rows) => rows.map((r) => Array.from(r.cells, (c) => c.textContent)));
  assert.equal(row.length, 1);
  assert.deepEqual(row[0].slice(0, 3), ["1", entry.name, entry.value.toLocaleString("en-US")]);
  await Promise.all([page.waitForURL(/#/, { timeout: 30000 }), page.click("#board a.watch")]);
  await until(page, "the replay", () => window.jovarin?.watching() === true && window.jovarin.state() !== null);
  await traceFrames(page);
  await until(page, "the replay's totals", () => window.jovarin.state().scene === "TotalResultScene", null, 240000);
  await page.waitForTimeout(2000);
  const replay = await page.evaluate(() => window.trace);
  // Frame by frame the same up to the totals and their first second; the bot's
  // taps after that were not uploaded.
  const common = Object.keys(replay).map(Number).filter((f) => f <= totalsAt + 20 && original[f] !== undefined);
  assert.ok(common.some((f) => f >= totalsAt), `no frame of the totals in both (${totalsAt})`);
  // Each page sees the frames its own drawing shows (a loaded machine skips
  // some), so they meet on a part of them.
  assert.ok(common.length >= 20, `only ${common.length} frames seen in both`);
  for (const f of common) assert.equal(replay[f], original[f], `frame ${f} differs`);
  await ctx.close();
});

// Stops the game's frames, as a page that is going away runs none, then
// tells the page it is left, and waits until its store is in IndexedDB.
async function leave(page) {
  await page.evaluate(() => { Browser.mainLoop.pause(); window.dispatchEvent(new Event("pagehide")); });
  await until(page, "the copy to IndexedDB", () => window.jovarin.synced());
  await page.waitForTimeout(300);
}
async function playAWhile(page) {
  await until(page, "the stage", () => window.jovarin?.state()?.field !== undefined && window.jovarin.state().frame >= 90);
  // A tap starts the stage once it is ready for one.
  for (let i = 0; i < 20 && !(await state(page)).field?.started; i++) {
    await page.touchscreen.tap(195, 300);
    await page.waitForTimeout(500);
  }
  await until(page, "the stage under way", () => window.jovarin.state().field?.started === true);
  await page.waitForTimeout(1500);
}

test("a player's run goes up when the page is left, and what did not arrive goes at the next start, once", async () => {
  const ctx = await phone();
  // No account yet when the first visit is left: its run waits in the store.
  const first = await open(ctx, "?seed=1&start-stage=1");
  await playAWhile(first);
  await leave(first);
  assert.deepEqual(first.uploads, []);
  await first.close();

  // The next visit makes the account and delivers it, then is left in turn:
  // its run goes at once, with no frame after.
  const second = await open(ctx, "?seed=2&start-stage=1");
  await poll("the first visit's run delivered", async () => second.uploads, (u) => u.length === 1, 120, 250);
  await playAWhile(second);
  await leave(second);
  await poll("the upload at leaving", async () => second.uploads, (u) => u.length === 2, 40, 250);
  const [delivered, atLeaving] = second.uploads;
  assert.equal(delivered.status, 202);
  assert.equal(atLeaving.status, 202);
  assert.notEqual(atLeaving.run, delivered.run);
  await second.close();

  // Its answer was never taken in: the third visit sends it again, and the
  // server names the same run.
  const third = await open(ctx, "?seed=3");
  await poll("the repeated upload", async () => third.uploads, (u) => u.length === 1, 120, 250);
  assert.equal(third.uploads[0].run, atLeaving.run);
  await third.close();
  for (const { run } of [delivered, atLeaving]) {
    const r = await poll(`run ${run} verified`, () => api(`/api/v1/runs/${run}`), (r) => r.body?.status !== "queued");
    assert.equal(r.body.status, "verified", JSON.stringify(r.body));
  }
  await ctx.close();
});

test("no console errors on the online pages", () => {
  assert.deepEqual(consoleErrors, [], server?.log);
});
