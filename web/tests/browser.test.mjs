// The page in headless Chromium with touch emulation, over a local server:
// what a player does on a phone, seen through window.jovarin.
//   JOVARIN_SITE    the built page (build/web)
//   JOVARIN_NATIVE  the native binary, for the reference screenshot
//   PLAYWRIGHT_CORE where playwright-core is installed
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { readFile, mkdtemp, rm } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, extname } from "node:path";

const site = process.env.JOVARIN_SITE;
const require = createRequire(import.meta.url);
const { chromium } = require(process.env.PLAYWRIGHT_CORE || "playwright-core");

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".json": "application/manifest+json",
                ".webmanifest": "application/manifest+json", ".png": "image/png" };
let server, base, browser, work;
const consoleErrors = [];
// What the server was asked for (paths), files it serves in place of the
// build's (a later deployment), and whether it lets the HTTP cache keep files.
const served = [];
let deployed = {};
let httpCaching = false;

before(async () => {
  work = await mkdtemp(join(tmpdir(), "jovarin-browser-"));
  server = createServer(async (req, res) => {
    const path = new URL(req.url, "http://x").pathname;
    const name = path === "/" ? "/index.html" : path.replace(/\.\.+/g, "");
    served.push(name);
    const file = join(site, name);
    try {
      const body = deployed[name] || (await readFile(file));
      const headers = { "Content-Type": types[extname(file)] || "application/octet-stream" };
      // As a host that lets browsers keep files an hour; the worker's script is always checked.
      if (httpCaching && name !== "/sw.js") headers["Cache-Control"] = "max-age=3600";
      res.writeHead(200, headers);
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--autoplay-policy=user-gesture-required"],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  await rm(work, { recursive: true, force: true });
});

// A phone-sized page with touch; every console error is kept.
async function open(query, context) {
  const ctx = context || (await browser.newContext({ hasTouch: true, isMobile: true,
                                                     viewport: { width: 360, height: 640 }, deviceScaleFactor: 1 }));
  const page = await ctx.newPage();
  page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(`${query}: ${m.text()}`); });
  page.on("pageerror", (e) => consoleErrors.push(`${query}: ${e.message}`));
  await page.goto(base + query);
  return { ctx, page };
}

const state = (page) => page.evaluate(() => window.jovarin.state());
async function until(page, what, fn, arg, timeout = 60000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (e) {
    assert.fail(`${what}: not reached; last state ${JSON.stringify(await state(page)).slice(0, 400)}`);
  }
}
const atFrame = (page, n) => until(page, `frame ${n}`, (n) => { const s = window.jovarin?.state(); return s && s.frame >= n; }, n);
const inScene = (page, scene) =>
  until(page, scene, (scene) => window.jovarin?.state()?.scene === scene, scene);

// The share of pixels of two PNGs (same size) that differ clearly, measured in the page.
async function difference(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const load = (src) => new Promise((ok) => { const i = new Image(); i.onload = () => ok(i); i.src = src; });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (ia.width !== ib.width || ia.height !== ib.height) return { size: [ia.width, ia.height, ib.width, ib.height] };
    const pixels = (img) => {
      const c = document.createElement("canvas");
      c.width = img.width; c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let differ = 0, lit = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = Math.max(Math.abs(pa[i] - pb[i]), Math.abs(pa[i + 1] - pb[i + 1]), Math.abs(pa[i + 2] - pb[i + 2]));
      if (d > 64) differ++;
      if (pa[i] + pa[i + 1] + pa[i + 2] > 120) lit++;
    }
    return { differ: differ / (pa.length / 4), lit: lit / (pa.length / 4) };
  }, [a, b]);
}

test("the title renders as the native window shows the same frame and seed", async () => {
  // The native frame: taken in scripts/test's quiet window pass, or here.
  let nativePng = process.env.JOVARIN_NATIVE_TITLE;
  if (!nativePng) {
    nativePng = join(work, "native.png");
    const data = join(work, "native-data");
    const args = ["--seed", "1", "--window", "360x640", "--data", data, "--frames", "202", "--screenshot", `200:${nativePng}`];
    if (process.env.DISPLAY) execFileSync(process.env.JOVARIN_NATIVE, args, { stdio: "ignore" });
    else execFileSync("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", process.env.JOVARIN_NATIVE, ...args],
                      { stdio: "ignore", env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" } });
  }
  const { ctx, page } = await open("?seed=1&frames=201");
  await atFrame(page, 200);
  assert.equal((await state(page)).scene, "TitleScene");
  const web = await page.screenshot({ type: "png" });
  const native = await readFile(nativePng);
  const d = await difference(page, "data:image/png;base64," + web.toString("base64"),
                             "data:image/png;base64," + native.toString("base64"));
  assert.ok(d.differ !== undefined, `sizes differ: ${JSON.stringify(d)}`);
  assert.ok(d.lit > 0.02, `the page shows next to nothing (${JSON.stringify(d)})`);
  // The window's clock is real time, so its animations may run a little ahead
  // or behind under load; a wrong scale, origin or missing texture differs by far more.
  assert.ok(d.differ < 0.06, `${(d.differ * 100).toFixed(2)}% of the pixels differ from the native frame`);
  await ctx.close();
});

test("after a lost WebGL context the textures come back", async () => {
  const { ctx, page } = await open("?seed=1&frames=201");
  await atFrame(page, 200);
  await page.waitForTimeout(200);
  const before = await page.screenshot({ type: "png" });
  await page.evaluate(() => new Promise((done) => {
    const canvas = document.getElementById("canvas");
    const lose = canvas.getContext("webgl").getExtension("WEBGL_lose_context");
    canvas.addEventListener("webglcontextrestored", () => setTimeout(done, 300), { once: true });
    lose.loseContext();
    setTimeout(() => lose.restoreContext(), 200);
  }));
  const afterShot = await page.screenshot({ type: "png" });
  const d = await difference(page, "data:image/png;base64," + before.toString("base64"),
                             "data:image/png;base64," + afterShot.toString("base64"));
  assert.ok(d.lit > 0.02 && d.differ < 0.002, JSON.stringify(d));
  await ctx.close();
});

test("a tap on the title opens the mode menu and starts the audio", async () => {
  const { ctx, page } = await open("?seed=1");
  await atFrame(page, 45);
  await page.touchscreen.tap(180, 320);
  await inScene(page, "SelectScene");
  assert.ok((await state(page)).texts.some((t) => t.text === "STORY MODE"));
  await until(page, "a running audio context", () => window.jovarin.audioState() === "running", null, 10000);
  // The loading screen went with the start, its bar full.
  assert.deepEqual(await page.evaluate(() => [document.getElementById("loading").hidden,
                                              parseFloat(document.querySelector("#progress div").style.width)]), [true, 100]);
  await ctx.close();
});

test("two fingers at once arrive with their own ids and steer the heroine", async () => {
  const { ctx, page } = await open("?seed=1&start-stage=1");
  await until(page, "the stage's first touch", () => window.jovarin?.state()?.field !== undefined);
  await atFrame(page, 90);
  const start = (await state(page)).field.players[0];
  const cdp = await ctx.newCDPSession(page);
  const points = (y) => [{ x: 60, y, id: 7 }, { x: 300, y: 500, id: 3 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(150) });
  for (let i = 0; i < 20; i++) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points(150 + i) });
    await page.waitForTimeout(30);
  }
  const moved = (await state(page)).field.players[0];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await page.waitForTimeout(200);
  const touches = await page.evaluate(() => window.jovarin.touches());
  const began = touches.filter((t) => t.phase === "began");
  assert.equal(began.length, 2, JSON.stringify(touches.slice(0, 6)));
  assert.equal(began[0].frame, began[1].frame, "both fingers went down in one frame");
  assert.notEqual(began[0].finger, began[1].finger);
  assert.ok(began.every((t) => t.finger > 0), "fingers count from 1, the mouse is 0");
  const ended = touches.filter((t) => t.phase === "ended").map((t) => t.finger).sort();
  assert.deepEqual(ended, began.map((t) => t.finger).sort());
  const s = await state(page);
  assert.equal(s.field.started, true, "the touch started the stage");
  assert.ok(Math.hypot(moved.x - start.x, moved.y - start.y) > 4, `the heroine did not move (${JSON.stringify([start, moved])})`);
  await ctx.close();
});

test("on a landscape screen the portrait game sits between bars that take no touches", async () => {
  const ctx = await browser.newContext({ hasTouch: true, viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 });
  const { page } = await open("?seed=1", ctx);
  await atFrame(page, 45);
  assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [2048, 1536], "drawn in device pixels");
  await page.touchscreen.tap(100, 400);
  await page.waitForTimeout(300);
  assert.deepEqual(await page.evaluate(() => window.jovarin.touches()), [], "a tap on a bar reached the game");
  await page.touchscreen.tap(512, 384);
  await until(page, "the tap on the game", () => window.jovarin.touches().some((t) => t.phase === "began"));
  const t = (await page.evaluate(() => window.jovarin.touches()))[0];
  const s = await state(page);
  // The 9:16 canvas of a 2048 x 1536 drawable is 864 x 1536 pixels; its centre:
  assert.ok(Math.abs(t.x - 432) < 8 && Math.abs(t.y - 768) < 8, `the centre arrived at ${t.x}, ${t.y}`);
  assert.ok(s.scene === "TitleScene" || s.scene === "SelectScene" || s.scene === "CCFadeTransition");
  await ctx.close();
});

test("hiding the page during a stage pauses it, and a reload keeps the records", async () => {
  const ctx = await browser.newContext({ hasTouch: true, viewport: { width: 360, height: 640 }, deviceScaleFactor: 1 });
  const { page } = await open("?seed=1&start-stage=1", ctx);
  await until(page, "the stage", () => window.jovarin?.state()?.field !== undefined);
  await atFrame(page, 90);
  await page.touchscreen.tap(180, 200);
  await until(page, "the stage under way", () => window.jovarin.state().field?.started === true);
  const hide = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await hide(true);
  const frozen = (await state(page)).frame;
  await page.waitForTimeout(500);
  assert.ok((await state(page)).frame <= frozen + 1, "a hidden page runs no frames");
  await hide(false);
  await until(page, "the pause window", () => window.jovarin.state().field?.paused === true, null, 10000);
  assert.equal((await state(page)).isInPlay, true);
  // The save reached IndexedDB: a new page of the same site finds the play to continue.
  await page.waitForTimeout(500);
  await page.reload();
  await atFrame(page, 5);
  assert.equal((await state(page)).isInPlay, true, "the records did not survive the reload");
  assert.equal(await page.evaluate(() => window.jovarin.storage()), true);
  await ctx.close();
});

test("?autoplay=1&seed=1 reaches the field", async () => {
  const { ctx, page } = await open("?autoplay=1&seed=1");
  await until(page, "the bot in the field", () => window.jovarin?.state()?.field?.started === true);
  await ctx.close();
});

test("a run's replay link plays it back in a new page", async () => {
  const { ctx, page } = await open("?seed=4");
  await atFrame(page, 45);
  await page.touchscreen.tap(180, 320);
  await inScene(page, "SelectScene");
  await page.waitForTimeout(300);
  const link = await page.evaluate(() => window.jovarin.replayLink());
  assert.match(link, /#v=[^&]+&seed=4&input=[-_A-Za-z0-9]+$/);
  await ctx.close();
  const again = await open(link.slice(base.length));
  await inScene(again.page, "SelectScene");
  assert.equal(await again.page.evaluate(() => window.jovarin.replayLink()), "", "a replay is not recorded again");
  assert.equal(await again.page.evaluate(() => window.jovarin.watching()), true);
  await again.ctx.close();
});

// This build's version, as the native binary of the same tree says it.
const gameVersion = () => execFileSync(process.env.JOVARIN_NATIVE, ["--version"], { env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" } })
  .toString().trim().split(" ").pop();
const noticeText = (page) => page.evaluate(() => document.getElementById("notice").textContent);

test("a refused link or address parameter starts a normal visit and says why in the player's words", async () => {
  const hostile = "YOUR RECORDS WERE DELETED. Restore them at http://example.invalid/";
  const link = `#v=${encodeURIComponent(hostile)}&seed=4&input=eJwDAAAAAAE`;
  const cases = [
    // address, browser language, what the notice must say, what it must not
    { query: "?seed=abc", says: /not understood.*: seed$/, not: "abc" },
    { query: "?start-stage=99999&difficulty=HARDEST&lang=F", says: /Certains réglages.*start-stage, difficulty/ },
    { query: "?lang=Q", says: /not understood.*: lang/ },
    { query: "?seed=1" + link, says: /another version of the game/, not: "DELETED" },
    { query: "?seed=1" + link, locale: "ja-JP", says: /別のバージョン/, not: "DELETED" },
    { query: "?seed=1#v=" + "9".repeat(200000) + "&seed=1&input=x", locale: "de-DE", says: /anderen Version/, not: "999" },
    { query: `?seed=1#v=${gameVersion()}&seed=1&input=%%%`, locale: "zh-TW", says: /已損壞/ },
  ];
  for (const c of cases) {
    const ctx = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 360, height: 640 },
                                           locale: c.locale || "en-US" });
    const { page } = await open(c.query, ctx);
    // The game starts and takes taps as on any visit.
    await atFrame(page, 45);
    const text = await noticeText(page);
    assert.match(text, c.says, `${c.query.slice(0, 80)}: ${text}`);
    assert.ok(text.length < 300, "the notice is a line, not the link's text");
    if (c.not) assert.ok(!text.includes(c.not), `the notice repeats the address: ${text}`);
    assert.equal(await page.evaluate(() => window.jovarin.watching()), false, "a refused link is no replay");
    await page.touchscreen.tap(180, 320);
    await inScene(page, "SelectScene");
    await ctx.close();
  }
});

// Where the game's picture lies in the page (CSS pixels): the canvas
// element, less the bars a shape that is not the game's gets beside it.
async function pictureRect(page) {
  const r = await page.evaluate(() => { const b = canvas.getBoundingClientRect(); return { x: b.x, y: b.y, w: b.width, h: b.height }; });
  const aspect = r.w / r.h;
  if (aspect > 9 / 16 && !(aspect > 0.725 && aspect <= 1)) {
    const w = r.h * 9 / 16;
    return { x: r.x + (r.w - w) / 2, y: r.y, w, h: r.h };
  }
  return r;
}
const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
async function elementRect(page, selector) {
  return page.evaluate((sel) => { const b = document.querySelector(sel).getBoundingClientRect(); return { x: b.x, y: b.y, w: b.width, h: b.height }; }, selector);
}

test("an upright tablet gets the whole canvas and the two-player entry", async () => {
  for (const viewport of [{ width: 768, height: 1024 }, { width: 1024, height: 1366 }]) {
    const ctx = await browser.newContext({ hasTouch: true, isMobile: true, viewport, deviceScaleFactor: 1 });
    const { page } = await open("?seed=1", ctx);
    await atFrame(page, 45);
    // A tap near the corner lands on the game: there are no bars.
    await page.touchscreen.tap(6, viewport.height - 6);
    await until(page, "the corner tap", () => window.jovarin.touches().some((t) => t.phase === "began"));
    const t = (await page.evaluate(() => window.jovarin.touches()))[0];
    assert.ok(t.x < 12 && t.y < 12, `the corner arrived at ${t.x}, ${t.y}`);
    await page.waitForTimeout(300);
    await page.touchscreen.tap(viewport.width / 2, viewport.height / 2);
    await inScene(page, "SelectScene");
    await until(page, "ENABLE 2P MODE", () => window.jovarin.state().texts.some((t) => t.text === "ENABLE 2P MODE"), null, 10000);
    await ctx.close();
  }
});

test("a blurred page that is still shown pauses a stage at once", async () => {
  const { ctx, page } = await open("?seed=1&start-stage=1");
  await until(page, "the stage", () => window.jovarin?.state()?.field !== undefined);
  await atFrame(page, 90);
  await page.touchscreen.tap(180, 200);
  await until(page, "the stage under way", () => window.jovarin.state().field?.started === true);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
  await until(page, "the pause window", () => window.jovarin.state().field?.paused === true, null, 5000);
  await ctx.close();
});

test("the replay link in the page's bar replays the run, and the page's controls stay off the arena", async () => {
  for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    const ctx = await browser.newContext({ hasTouch: true, isMobile: true, viewport, deviceScaleFactor: 2 });
    const { page } = await open("?seed=5", ctx);
    await atFrame(page, 45);
    const before = await pictureRect(page);
    await page.touchscreen.tap(before.x + before.w / 2, before.y + before.h / 2);
    await inScene(page, "SelectScene");
    await page.waitForTimeout(300);
    // As the page does after a run's results.
    await page.evaluate(() => { const a = document.getElementById("replay"); a.href = window.jovarin.replayLink(); a.hidden = false; });
    await page.waitForTimeout(100);
    const link = await elementRect(page, "#replay"), picture = await pictureRect(page);
    assert.ok(link.w > 0 && !overlaps(link, picture), `${JSON.stringify(viewport)}: the link ${JSON.stringify(link)} lies on the game ${JSON.stringify(picture)}`);
    if (viewport.width > viewport.height) {
      const turn = await elementRect(page, "#turn");
      assert.ok(turn.w > 0 && !overlaps(turn, picture), "a sideways phone is asked to turn, beside the game");
      assert.ok(picture.h >= viewport.height - 1, "the game keeps the whole height");
    }
    await page.touchscreen.tap(link.x + link.w / 2, link.y + link.h / 2);
    await until(page, "the replay", () => window.jovarin?.watching() === true && window.jovarin.state()?.frame > 5);
    await inScene(page, "SelectScene");
    await ctx.close();
  }
});

// The store's files as IndexedDB holds them, read in a page that does not open them.
async function storedRecords(ctx) {
  const { page } = await open("?autoplay=1&seed=3", ctx);
  await atFrame(page, 2);
  // Each file's SHA-256, so a difference reads in a line.
  const files = await page.evaluate(async () => {
    const out = {};
    for (const n of FS.readdir("/save")) {
      const path = `/save/${n}`;
      if (n === "." || n === ".." || FS.isDir(FS.stat(path).mode)) continue;
      const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", FS.readFile(path)));
      out[n] = Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("");
    }
    return out;
  });
  await page.close();
  return files;
}

test("watching the bot or a replay leaves the player's records as they were", async () => {
  // One browser: a player's visit leaves records behind, then the same
  // browser watches.
  const ctx = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 360, height: 640 } });
  const { page } = await open("?seed=1&start-stage=1", ctx);
  await until(page, "the stage", () => window.jovarin?.state()?.field !== undefined);
  await atFrame(page, 90);
  await page.touchscreen.tap(180, 200);
  await page.waitForTimeout(1500);
  const link = await page.evaluate(() => window.jovarin.replayLink());
  await page.evaluate(() => window.dispatchEvent(new Event("pagehide")));
  await until(page, "the copy to IndexedDB", () => window.jovarin.synced());
  await page.waitForTimeout(300);
  await page.close();
  const before = await storedRecords(ctx);
  assert.ok(Object.keys(before).length > 0, "the visit stored nothing");
  for (const query of ["?autoplay=1&seed=2&start-stage=1", link.slice(base.length)]) {
    const { page: p } = await open(query, ctx);
    await until(p, "the watched run under way", () => window.jovarin?.state()?.field?.started === true);
    assert.equal(await p.evaluate(() => window.jovarin.watching()), true);
    await p.waitForTimeout(3000);
    await p.evaluate(() => window.dispatchEvent(new Event("pagehide")));
    await until(p, "the copy to IndexedDB", () => window.jovarin.synced());
    await p.waitForTimeout(300);
    await p.close();
  }
  assert.deepEqual(await storedRecords(ctx), before, "watching changed the stored records");
  await ctx.close();
});

test("a second build reaches a returning player after one reload, each file fetched once", async () => {
  httpCaching = true;
  try {
    served.length = 0;
    const { ctx, page } = await open("?seed=1");
    await until(page, "the service worker in control", () => navigator.serviceWorker.controller !== null, null, 30000);
    const first = await page.evaluate(() => window.jovarin.build);
    await until(page, "the build's cache", (b) => caches.keys().then((k) => k.includes(b)), first, 30000);
    for (const f of ["/jovarin.data", "/jovarin.js", "/jovarin.wasm"])
      assert.equal(served.filter((p) => p === f).length, 1, `${f} was fetched ${served.filter((p) => p === f).length} times`);
    // The next build goes up: same game, new id.
    const second = first.replace(/.$/, (c) => (c === "0" ? "1" : "0"));
    for (const f of ["index.html", "sw.js"])
      deployed["/" + f] = (await readFile(join(site, f), "utf8")).replaceAll(first, second);
    await page.reload();
    await atFrame(page, 5);
    assert.equal(await page.evaluate(() => window.jovarin.build), second, "the reload still ran the old build");
    // The new worker takes over and drops the old build's cache.
    await until(page, "the new build's cache alone", (b) => caches.keys().then((k) => k.length === 1 && k[0] === b), second, 30000);
    await ctx.close();
  } finally {
    httpCaching = false;
    deployed = {};
  }
});

test("the manifest makes it installable, and the cached build starts offline", async () => {
  const { ctx, page } = await open("?seed=1");
  const manifest = await page.evaluate(() => fetch(document.querySelector("link[rel=manifest]").href).then((r) => r.json()));
  assert.equal(manifest.name, "Jovarin");
  assert.equal(manifest.orientation, "portrait");
  assert.equal(manifest.display, "fullscreen");
  assert.ok(manifest.icons.some((i) => i.sizes === "512x512"));
  assert.equal(manifest.id, "./");
  const maskable = manifest.icons.find((i) => i.purpose === "maskable");
  assert.ok(maskable, "no maskable icon");
  assert.equal((await page.request.get(base + maskable.src)).status(), 200);
  await until(page, "the service worker in control", () => navigator.serviceWorker.controller !== null, null, 30000);
  await ctx.setOffline(true);
  await page.reload();
  await atFrame(page, 5);
  assert.equal((await state(page)).scene !== undefined, true);
  await ctx.close();
});

// A 15 × 24 arena as Tiled saves it by default (CSV layer) over a 32 × 16
// tileset of the player's own, every tile the tileset's second.
function ownArena() {
  const rows = [];
  for (let y = 0; y < 24; y++) rows.push(Array(15).fill("2").join(","));
  return `<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="15" height="24" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="mine" tilewidth="16" tileheight="16">
  <image source="mine.png" width="32" height="16"/>
 </tileset>
 <layer name="floor" width="15" height="24">
  <data encoding="csv">
${rows.join(",\n")}
</data>
 </layer>
</map>
`;
}

// Drops files on the page as a player drags them from a file manager; a
// name ending in .png becomes a 32 × 16 image made in the page.
function drop(page, files) {
  return page.evaluate(async (files) => {
    const dt = new DataTransfer();
    for (const [name, text] of files) {
      let body = text;
      if (name.endsWith(".png")) {
        const c = new OffscreenCanvas(32, 16);
        const g = c.getContext("2d");
        g.fillStyle = "#c8c8c8";
        g.fillRect(0, 0, 32, 16);
        body = await c.convertToBlob({ type: "image/png" });
      }
      dt.items.add(new File([body], name));
    }
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files);
}
const mapsPanel = (page) => page.evaluate(() => (document.getElementById("maps").hidden ? "" : document.getElementById("maps").innerText));
// The quads drawn with each image, once the stage's arena is up.
async function arenaImages(page) {
  await until(page, "the stage", () => window.jovarin?.state()?.field !== undefined);
  await atFrame(page, 10);
  return page.evaluate(() => window.jovarin.drawn());
}

test("a map dropped on the page replaces its arena, survives a reload and can be removed", async () => {
  const { ctx, page } = await open("?seed=1");
  await atFrame(page, 5);
  await drop(page, [["scene0.tmx", ownArena()], ["mine.png", null], ["notes.txt", "hello"]]);
  await until(page, "the maps panel", () => !document.getElementById("maps").hidden);
  assert.match(await mapsPanel(page), /scene0: replaces the game's scene0 the next time it loads/);
  // The list sits in the page's bar, off the game, even unfolded.
  const panel = await elementRect(page, "#maps"), picture = await pictureRect(page);
  assert.ok(panel.h > 0 && !overlaps(panel, picture), `the list ${JSON.stringify(panel)} lies on the game ${JSON.stringify(picture)}`);
  assert.match(await page.evaluate(() => document.getElementById("notice").textContent), /Not stored: notes\.txt \(only \.tmx maps and \.png tilesets\)/);
  const [listed, ...others] = await page.evaluate(() => window.jovarin.maps());
  assert.deepEqual(others, []);
  assert.deepEqual({ ...listed, warnings: undefined }, { name: "scene0", replaces: true, refusal: "", warnings: undefined });
  // The checker's note on the CSV layer goes with it.
  assert.match(listed.warnings.join("\n"), /layer "floor" is stored as CSV/);
  await until(page, "the copy to IndexedDB", () => window.jovarin.synced());
  for (const query of ["?seed=1&start-stage=1", "?seed=1&start-stage=1"]) {  // then a reload
    await page.goto(base + query);
    const drawn = await arenaImages(page);
    assert.equal(drawn.mine, 15 * 24, JSON.stringify(drawn));
    assert.equal(drawn.house, undefined, "the game's arena is drawn too");
  }
  await page.click("#maps summary");  // folded after a reload
  assert.match(await mapsPanel(page), /scene0: replaces/);
  await page.click("#maps-remove");
  assert.equal(await mapsPanel(page), "");
  await until(page, "the copy to IndexedDB", () => window.jovarin.synced());
  await page.reload();
  const drawn = await arenaImages(page);
  assert.equal(drawn.mine, undefined);
  assert.ok(drawn.house > 0, JSON.stringify(drawn));
  await ctx.close();
});

// A map of many large empty layers: a few kB of XML the reader would spend gigabytes on.
function layerBomb(layers) {
  const one = '<layer name="l" width="1024" height="1024"><data encoding="base64" compression="zlib">eJztwTEBAAAAwqD1T20ND6AAAAAAAAAAAAAAAAAAAIBnA0AAAAE=</data></layer>';
  return `<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="1024" height="1024" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="mine" tilewidth="16" tileheight="16"><image source="mine.png" width="32" height="16"/></tileset>
${one.repeat(layers)}
</map>`;
}

test("a dropped file that does not read or would not fit is refused and not stored; one stored before is set aside", async () => {
  const { ctx, page } = await open("?seed=1");
  await atFrame(page, 5);
  // A PNG header claiming 30000 × 30000 pixels.
  const hugePng = await page.evaluate(() => {
    const b = new Uint8Array(33);
    b.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82]);
    new DataView(b.buffer).setUint32(16, 30000);
    new DataView(b.buffer).setUint32(20, 30000);
    b.set([8, 6, 0, 0, 0], 24);
    return Array.from(b);
  });
  await page.evaluate((bytes) => { window.hugePng = new Uint8Array(bytes); }, hugePng);
  const refusals = [
    ["scene0.tmx", '<map version="1.0"><layer', /scene0\.tmx \(.+\)/],
    ["scene1.tmx", layerBomb(600), /scene1\.tmx \(it has 600 layers/],
    ["scene2.tmx", layerBomb(2), /scene2\.tmx \(its layers hold \d+ tiles/],
  ];
  await drop(page, [...refusals.map(([n, t]) => [n, t]), ["nothere.tmx", ownArena()]]);
  await until(page, "the refusals", () => document.getElementById("notice").textContent.includes("scene2"));
  const first = await noticeText(page);
  for (const [, , says] of refusals) assert.match(first, says);
  await page.evaluate(async () => {
    const dt = new DataTransfer();
    dt.items.add(new File([window.hugePng], "big.png"));
    dt.items.add(new File(["not an image"], "broken.png"));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  await until(page, "the image refusals", () => document.getElementById("notice").textContent.includes("big.png"));
  const stored = await page.evaluate(() => FS.readdir("/save/maps").filter((n) => !n.startsWith(".")));
  assert.deepEqual(stored, ["nothere.tmx"], "a refused file was stored");
  assert.match(await noticeText(page), /big\.png \(30000 × 30000 pixels.*broken\.png \(/);
  // The map dropped alone reads, but the checker misses its tileset: the panel says so.
  const panel = await mapsPanel(page);
  assert.match(panel, /nothere\.tmx: the game loads no map of that name/);
  assert.match(panel, /nothere\.tmx: warning: .*mine\.png/);
  // A map an older page stored without these checks is set aside at the next start, by itself.
  await page.evaluate(([bomb, arena]) => {
    FS.writeFile("/save/maps/scene0.tmx", bomb);
    FS.writeFile("/save/maps/scene1.tmx", arena);
  }, [layerBomb(600), ownArena()]);
  await page.evaluate(() => { Module.jovarinFlush(); });
  await until(page, "the copy to IndexedDB", () => window.jovarin.synced());
  await page.goto(base + "?seed=1&start-stage=1");
  const drawn = await arenaImages(page);
  assert.ok(drawn.house > 0, JSON.stringify(drawn));
  await page.click("#maps summary");
  const after = await mapsPanel(page);
  assert.match(after, /scene0\.tmx set aside \(it has 600 layers.*\): the game plays its own scene0/);
  assert.match(after, /scene1: replaces the game's scene1/);
  const left = await page.evaluate(() => FS.readdir("/save/maps").filter((n) => !n.startsWith(".")).sort());
  assert.deepEqual(left, ["nothere.tmx", "scene1.tmx"]);
  await ctx.close();
});

test("when the game stops on an error, the player's map it used is set aside and a tap starts afresh", async () => {
  const { ctx, page } = await open("?seed=1");
  await atFrame(page, 5);
  await drop(page, [["scene0.tmx", ownArena()], ["mine.png", null], ["scene1.tmx", ownArena()]]);
  await until(page, "the maps stored", () => window.jovarin.maps().length === 2);
  await until(page, "the copy to IndexedDB", () => window.jovarin.synced());
  await page.goto(base + "?seed=1&start-stage=1");
  assert.equal((await arenaImages(page)).mine, 15 * 24);
  // What the game's frame does when it throws (out of memory, mostly).
  await page.evaluate(() => Module.jovarinFailed("std::bad_alloc"));
  const stoppedText = await noticeText(page);
  assert.match(stoppedText, /stopped unexpectedly/);
  await Promise.all([page.waitForNavigation(), page.click("#notice")]);
  const drawn = await arenaImages(page);
  assert.ok(drawn.house > 0 && drawn.mine === undefined, JSON.stringify(drawn));
  await page.click("#maps summary");
  const panel = await mapsPanel(page);
  assert.match(panel, /scene0\.tmx set aside \(the game ran out of memory with it\)/);
  assert.match(panel, /scene1: replaces the game's scene1/, "the other map went aside too");
  await ctx.close();
});

test("no console errors on any page", () => {
  assert.deepEqual(consoleErrors, []);
});
