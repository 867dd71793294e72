// The service worker: keeps every file of the site in a cache, so the game
// starts and plays without a network once it has been visited.
//
// web/make-offline.py fills in BUILD: the site's files and a hash of their
// contents. Any change to any file changes this script's bytes, which is what
// makes the browser install the new worker; its cache is named after the
// hash, so the new build's files never mix with the old ones.
const BUILD = /* BUILD */ {version: 'unbuilt', files: []} /* END BUILD */;

const PREFIX = 'starfall-';
const CACHE = PREFIX + BUILD.version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // 'no-cache' revalidates with the server: an unchanged file costs a 304,
    // while a stale copy in the HTTP cache cannot slip into the new build.
    await cache.addAll(BUILD.files.map((file) => new Request(file, {cache: 'no-cache'})));
    // The new build takes over at once instead of waiting for every tab to
    // close: a page that is already running holds its program in memory and
    // reads the content files, which keep their names and formats between
    // builds, as it needs them.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    }
    // The first visit's page becomes controlled too, so it works offline
    // without a reload.
    await self.clients.claim();
  })());
});

const scope = new URL(self.registration.scope);
const startPage = new URL('index.html', scope).href;

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  // The start page is asked for as the folder, as index.html, and with a
  // query (?test); all of them are the one cached page.
  const isStart = request.mode === 'navigate' && (url.pathname === scope.pathname || url.href.split('?')[0] === startPage);
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(isStart ? startPage : request, {ignoreSearch: true});
    return hit || fetch(request);
  })());
});
