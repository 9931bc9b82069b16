// Keeps the page, the game's code and its data for playing without a network. Each build caches its
// files under its own name; once it takes over, the caches of older builds are dropped.
const CACHE = "formshift-__BUILD__";
const FILES = __FILES__;

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(
        caches.keys()
            .then((names) => Promise.all(names.filter((n) => n.startsWith("formshift-") && n !== CACHE).map((n) => caches.delete(n))))
            .then(() => self.clients.claim()));
});

// The network first, so that a new build is seen at once; the cache when there is no network.
self.addEventListener("fetch", (event) => {
    if (event.request.method !== "GET" || new URL(event.request.url).origin !== self.location.origin) return;
    event.respondWith(
        fetch(event.request).catch(() =>
            caches.open(CACHE)
                .then((cache) => cache.match(event.request, { ignoreSearch: true }))
                .then((cached) => cached ?? Response.error())));
});
