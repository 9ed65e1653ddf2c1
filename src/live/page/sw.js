// The live timing page's service worker: keeps the page, its script and its
// style, so that a reload while the program is gone still shows the page
// (which then draws the last standings from localStorage). The network
// first: while the program answers, its own page is used and kept anew.
// Browsers run service workers only on localhost and https, not on a plain
// http address in the local network.
'use strict';

const CACHE = 'zvt-live-page';
const PAGE = ['/', '/app.js', '/style.css'];
const ANSWER_WITHIN_MS = 3000; // a program that does not answer counts as gone

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PAGE)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

async function fromProgramOrKept(path) {
  const cache = await caches.open(CACHE);
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), ANSWER_WITHIN_MS);
  try {
    const response = await fetch(path, {cache: 'no-store', signal: abort.signal});
    if (response.ok) await cache.put(path, response.clone());
    return response;
  } catch (e) {
    const kept = await cache.match(path);
    if (kept) return kept;
    throw e;
  } finally {
    clearTimeout(timer);
  }
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  // Only the page's own files; the JSON, the flags and the event stream
  // always go to the program.
  if (event.request.method !== 'GET' || url.origin !== self.location.origin || !PAGE.includes(url.pathname)) return;
  event.respondWith(fromProgramOrKept(url.pathname));
});
