// The page's service worker: keeps the whole bundle (the page, the show's code and its data) for visits without the server.
//
// scripts/build-web.sh puts BUNDLE above this text: every file of the folder
// with its SHA-256, and the bundle's version, a hash of that list. The files
// are kept in a cache of that version. A new bundle comes with a new worker,
// which fills a cache of its own, checking each file's bytes against its list
// (a server updated half-way gives files of two bundles: the new worker is
// then refused, and the old one goes on); it takes over only when no page of
// the old one is open, and then removes the old cache. A page is so served
// by one bundle, wholly, from its first file to its last.

const scope = new URL(self.registration.scope);
// Caches of this page are named after its place, so bundles at other places
// on the same origin keep theirs.
const CACHE_PREFIX = `morva ${scope.pathname} `;
const CACHE = CACHE_PREFIX + BUNDLE.version;

// The bundle's file the URL names, or null: its path in the folder, the
// folder itself standing for index.html; query strings (index.html?t=1:16)
// name the same file.
function bundleFile(url) {
    const at = new URL(url);
    if (at.origin !== scope.origin || !at.pathname.startsWith(scope.pathname)) return null;
    let name;
    try {
        name = decodeURIComponent(at.pathname.slice(scope.pathname.length)) || 'index.html';
    } catch (e) {
        return null;
    }
    return Object.prototype.hasOwnProperty.call(BUNDLE.files, name) ? name : null;
}

async function sha256(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The file as this bundle has it: first as the browser's cache holds it (the
// page has just loaded it), else from the server; refused unless its bytes
// are the bundle's.
async function fetchChecked(name) {
    for (const mode of ['default', 'reload']) {
        const response = await fetch(new URL(name, scope), { cache: mode });
        if (!response.ok) continue;
        const bytes = await response.arrayBuffer();
        if (await sha256(bytes) !== BUNDLE.files[name]) continue;
        return new Response(bytes, { headers: {
            'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream',
            'Content-Length': String(bytes.byteLength),
        } });
    }
    throw new Error(`${name} on the server is not this bundle's`);
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        try {
            // One at a time: the data is large, and the memory is the phone's.
            for (const name of Object.keys(BUNDLE.files)) {
                await cache.put(new URL(name, scope).href, await fetchChecked(name));
            }
        } catch (e) {
            await caches.delete(CACHE);
            throw e;
        }
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
        }
    })());
});

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET') return;
    const name = bundleFile(event.request.url);
    if (name === null) return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        return (await cache.match(new URL(name, scope).href)) || fetch(event.request);
    })());
});
