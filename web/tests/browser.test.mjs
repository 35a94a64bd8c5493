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

before(async () => {
  work = await mkdtemp(join(tmpdir(), "jovarin-browser-"));
  server = createServer(async (req, res) => {
    const path = new URL(req.url, "http://x").pathname;
    const file = join(site, path === "/" ? "index.html" : path.replace(/\.\.+/g, ""));
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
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
  assert.match(link, /#v=[^&]+&a=[0-9a-f]+&seed=4&.*&in=[-_A-Za-z0-9]+$/);
  await ctx.close();
  const again = await open(link.slice(base.length));
  await inScene(again.page, "SelectScene");
  assert.equal(await again.page.evaluate(() => window.jovarin.replayLink()), "", "a replay is not recorded again");
  await again.ctx.close();
  const other = await open(link.slice(base.length).replace(/#v=[^&]+/, "#v=0.0.1"));
  await until(other.page, "the notice", () => document.getElementById("notice").textContent.includes("version 0.0.1"));
  await other.ctx.close();
  // That one console error is the point; the others are not.
  const i = consoleErrors.findIndex((e) => e.includes("would play a different run"));
  assert.ok(i >= 0);
  consoleErrors.splice(i, 1);
});

test("the manifest makes it installable, and the cached build starts offline", async () => {
  const { ctx, page } = await open("?seed=1");
  const manifest = await page.evaluate(() => fetch(document.querySelector("link[rel=manifest]").href).then((r) => r.json()));
  assert.equal(manifest.name, "Jovarin");
  assert.equal(manifest.orientation, "portrait");
  assert.equal(manifest.display, "fullscreen");
  assert.ok(manifest.icons.some((i) => i.sizes === "512x512"));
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
  assert.match(await page.evaluate(() => document.getElementById("notice").textContent), /Left aside.*notes\.txt/);
  assert.deepEqual(await page.evaluate(() => window.jovarin.maps()), [{ name: "scene0", replaces: true, refusal: "" }]);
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

test("a dropped map that does not read leaves the game's own arena in place", async () => {
  const { ctx, page } = await open("?seed=1");
  await atFrame(page, 5);
  await drop(page, [["scene0.tmx", '<map version="1.0"><layer'], ["nothere.tmx", ownArena()]]);
  await until(page, "the maps panel", () => !document.getElementById("maps").hidden);
  const panel = await mapsPanel(page);
  assert.match(panel, /scene0\.tmx does not read \(.+\): the game keeps its own scene0/);
  assert.match(panel, /nothere\.tmx: the game loads no map of that name/);
  await until(page, "the copy to IndexedDB", () => window.jovarin.synced());
  await page.goto(base + "?seed=1&start-stage=1");
  const drawn = await arenaImages(page);
  assert.ok(drawn.house > 0, JSON.stringify(drawn));
  await ctx.close();
});

test("no console errors on any page", () => {
  assert.deepEqual(consoleErrors, []);
});
