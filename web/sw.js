// Keeps the build in the browser's cache so the game starts offline, and
// lets a new build reach a returning player on the next load. Each build has
// its own cache and its own file addresses (scripts/web writes its id below
// and into index.html, which asks for jovarin.js?v=ID and so on): a cached
// file can never be another build's. An old cache is dropped once the new
// build has taken over.
const BUILD = "@BUILD@";
const VERSIONED = ["jovarin.js", "jovarin.wasm", "jovarin.data", "jovarin-data.js"].map((f) => `${f}?v=${BUILD}`);
const PAGE = ["./", "index.html"];
const OTHERS = ["manifest.webmanifest", "icon-128.png", "icon-256.png", "icon-512.png", "icon-maskable-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(BUILD);
    // The page itself past the HTTP cache, which may still hold the last
    // build's; the versioned files as the page just fetched them (their
    // addresses are this build's alone), so they are not downloaded twice.
    await cache.addAll([...PAGE, ...OTHERS].map((f) => new Request(f, { cache: "reload" })));
    await cache.addAll(VERSIONED);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const keys = await caches.keys();
    await Promise.all(keys.filter((k) => k.startsWith("jovarin-") && k !== BUILD).map((k) => caches.delete(k)));
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  // The game's online services are never cached.
  if (url.pathname.startsWith(scope + "api/")) return;
  if (request.mode === "navigate") {
    // The page from the network first (a new build names new files), the
    // cached one when offline; its own parameters and fragment aside.
    event.respondWith(fetch(request, { cache: "no-cache" })
      .catch(() => caches.match("index.html", { cacheName: BUILD, ignoreSearch: true })
        .then((hit) => hit || caches.match("index.html", { ignoreSearch: true }))
        .then((hit) => hit || Response.error())));
    return;
  }
  event.respondWith(caches.match(request).then((hit) => hit || fetch(request)));
});
