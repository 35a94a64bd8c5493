// Keeps the build in the browser's cache so the game starts offline. Each
// build has its own cache (scripts/web writes its id below); an old one is
// dropped once the new build has taken over.
const BUILD = "@BUILD@";
const FILES = ["./", "index.html", "jovarin.js", "jovarin.wasm", "jovarin.data", "jovarin-data.js",
               "manifest.webmanifest", "icon-128.png", "icon-256.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(BUILD).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== BUILD).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The build's files from the cache; the rest (query strings aside) from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const url = new URL(event.request.url);
  if (url.origin !== location.origin) return;
  // The online boards are always asked afresh.
  if (url.pathname.startsWith("/api/") || url.pathname.startsWith("/boards")) return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((hit) => hit || fetch(event.request)));
});
