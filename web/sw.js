// The page's service worker: keeps the page, its script and the program
// for visits without the network.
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
  'spiral.js',
  'spiral.wasm',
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

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).catch(async (failure) => {
    // The page under any address options is the one page.
    const kept = await caches.match(request,
      { cacheName: CACHE, ignoreSearch: request.mode === 'navigate' });
    if (kept) return kept;
    throw failure;
  }));
});
