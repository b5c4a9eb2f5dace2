'use strict';
// Serves the page's files without a connection: the page stores them on its first visit
// (web/page.js); each is served from the store at once, while the network's copy replaces it
// for the next visit.

const STORE = 'quintoravela';

self.addEventListener('install', () => self.skipWaiting());

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(STORE).then(async (store) => {
    // The page itself under either of its names (/ or /index.html).
    const name = request.mode === 'navigate' ? './' : request;
    const stored = await store.match(name, {ignoreSearch: true});
    const fresh = fetch(request).then((response) => {
      if (!response.ok) return response;
      return store.put(name, response.clone()).then(() => response);
    });
    if (!stored) return fresh;
    event.waitUntil(fresh.catch(() => {}));
    return stored;
  }));
});
