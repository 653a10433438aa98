// The browser game's service worker. On its first visit it keeps every file of this build, so the
// game starts and plays local matches with no network; the page itself is asked of the network first
// (revalidated, so an unchanged page costs a 304), and only without one taken from what was kept.
// A new build comes with a new copy of this file: it keeps the new build's files and drops the old.
const build = '@LUDO_BUILD@';
const cacheName = 'ludo-' + build;
const files = [@LUDO_FILES@];
// Names that change with their content ("ludo.0123abcd45.js"): what the browser already holds is good.
const named = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((f) => new Request(f, {cache: named.test(f) ? 'default' : 'no-cache'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('ludo-') && n !== cacheName)
                                       .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request, {cache: 'no-cache'})
      .catch(() => caches.match('index.html', {cacheName})));
    return;
  }
  event.respondWith(caches.match(request, {cacheName, ignoreSearch: true})
    .then((kept) => kept || fetch(request)));
});
