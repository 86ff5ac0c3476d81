// The page's service worker: keeps the page, its script and the program
// for visits without the network, and makes the page cross-origin isolated
// where its server does not, which the program's worker needs (page.js):
// everything it serves carries the two headers that isolate a page.
//
// Each build of the page names its own cache (web/service_worker.cmake
// writes a digest of the page's files into BUILD), so a new build is a new
// worker, which keeps the whole new page at once and drops the old one.
// Requests go to the network first, so that a page online is always the
// one served; only when the network fails do they come from the cache,
// where page, script and program are always of one build.
'use strict';

const BUILD = '@PAGE_BUILD@';
const CACHE = 'spiral-' + BUILD;
const FILES = [
  './',
  'index.html',
  'page.css',
  'page.js',
  'worker.js',
  'spiral.js',
  'spiral.wasm',
  'spiral-async.js',
  'spiral-async.wasm',
  'spiral.webmanifest',
  'preview.png',
  'icons/48.png',
  'icons/128.png',
  'icons/256.png',
  'icons/scalable.svg',
];

self.addEventListener('install', (event) => {
  // Past any HTTP cache, so that the files are the build's.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('spiral-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The response with the headers that make a page cross-origin isolated.
function isolated(response) {
  if (response.type === 'opaque' || response.type === 'opaqueredirect') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body,
    { status: response.status, statusText: response.statusText, headers: headers });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(isolated, async (failure) => {
    // The page under any address options is the one page.
    const kept = await caches.match(request,
      { cacheName: CACHE, ignoreSearch: request.mode === 'navigate' });
    if (kept) return isolated(kept);
    throw failure;
  }));
});
