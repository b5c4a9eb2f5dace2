'use strict';
// The offline worker: it keeps one build of the page's own files (the page, its program, the
// manifest and the icon; web/pack_page.py writes the build's name and list below) and answers
// only for them, from that build's store. Every other request passes through untouched, and
// nothing else is ever stored. A new build installs beside the old one, fetched past the HTTP
// cache, and takes over whole: never a page of one build with the program of another.

const BUILD = '@BUILD@';
const FILES = [@FILES@];
const STORE = 'quintoravela-' + BUILD;
// Any build's program, named by its content: a page still running the old build while the new
// one takes over may still ask for its own.
const PROGRAM_FILE = /^quintoravela\.[0-9a-f]{12}\.(js|wasm)(\.gz)?$/;
const PAGE = './';
const SCOPE = new URL(self.registration.scope).pathname;

function ofThisBuild(page) {
  return page.clone().text().then((text) => text.includes('data-build="' + BUILD + '"'));
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then(async (store) => {
    for (const file of FILES) {
      if (await store.match(file)) continue; // kept by the page as it loaded it
      // A content-named file is right from any cache; the others are asked of the server, and the
      // page again in full where the server found it unchanged (a copy that kept an older time).
      let response = await fetch(file, {cache: PROGRAM_FILE.test(file) ? 'force-cache' : 'no-cache'});
      if (file === PAGE && response.ok && !(await ofThisBuild(response))) {
        response = await fetch(file, {cache: 'reload'});
      }
      if (!response.ok) throw new Error(file + ': ' + response.status);
      if (file === PAGE && !(await ofThisBuild(response))) {
        throw new Error('the server has a page of another build than ' + BUILD); // tried again later
      }
      await store.put(file, response);
    }
    // The worker of the first version kept everything under one name and never stepped aside.
    if (await caches.has('quintoravela')) await self.skipWaiting();
  }));
});

// The page asks a waiting build to take over once it has its own program in memory.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('quintoravela') && name !== STORE)
          .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin || !url.pathname.startsWith(SCOPE)) return;
  const name = url.pathname.slice(SCOPE.length);
  if (name === '' || name === 'index.html') {
    event.respondWith(caches.match(PAGE, {cacheName: STORE}).then((stored) => stored || fetch(request)));
  } else if (url.search === '' && FILES.includes(name)) {
    event.respondWith(caches.match(name, {cacheName: STORE}).then((stored) => stored || fetch(request)));
  } else if (url.search === '' && PROGRAM_FILE.test(name)) {
    event.respondWith(caches.match(request).then((stored) => stored || fetch(request)));
  }
});
