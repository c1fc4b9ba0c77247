// The page as an app: Chromium finds it installable (the other browsers tell
// nothing of it), its manifest's icons are the sizes it says; after one visit
// the service worker keeps the bundle, so the show plays with the server gone
// (and Chromium offline besides); a new bundle replaces the old one wholly,
// once no page of the old one is open, and a server holding files of two
// bundles changes nothing.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const h = require('./harness.cjs');

const MARK = '<!-- the second bundle -->';

// Writes the folder's service worker again, as scripts/build-web.sh does.
function writeWorker(dir) {
    const run = spawnSync(process.execPath, [path.join(__dirname, '../../web/write-service-worker.cjs'), dir],
        { encoding: 'utf8' });
    h.check(run.status === 0, `write-service-worker: ${run.stderr}`);
}

// Waits for the page's registration to have an active worker, and returns
// the page's caches, each with the number of files it holds.
const activeWorker = (page) => page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.active && registration.active.state === 'activated';
}, { timeout: 60000, polling: 200 });
const cachesOf = (page) => page.evaluate(async () => Promise.all((await caches.keys()).map(
    async (name) => ({ name, files: (await (await caches.open(name)).keys()).length }))));

h.runTest(async ({ browser, folder, browserName }) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morva-web-app-'));
    let server = null;
    try {
        fs.cpSync(folder, dir, { recursive: true });
        const files = fs.readdirSync(dir, { recursive: true })
            .filter((f) => fs.statSync(path.join(dir, f)).isFile() && f !== 'service-worker.js');
        server = await h.serveFolder(dir);
        const port = server.port;

        // The first visit: installable, and the bundle kept.
        const first = await h.openShow(browser, server.url, {});
        await h.waitForState(first, ['waiting'], 120);
        if (browserName === 'chromium') {
            const cdp = await first.createCDPSession();
            const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
            h.check(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
            console.log('installable');
        }
        const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'manifest.webmanifest'), 'utf8'));
        h.check(manifest.display === 'standalone' && manifest.name === 'morva', 'the manifest: not a standalone morva');
        for (const icon of manifest.icons) {
            const png = fs.readFileSync(path.join(dir, icon.src));
            h.check(icon.sizes === `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, `${icon.src} is not ${icon.sizes}`);
        }
        await activeWorker(first);
        const kept = await cachesOf(first);
        h.check(kept.length === 1 && kept[0].files === files.length,
            `after the first visit the caches are ${JSON.stringify(kept)}, not one of ${files.length} files`);
        console.log(`${kept[0].files} files kept in "${kept[0].name}"`);
        await first.close();

        // The server gone and the browser offline, the show plays.
        await server.close();
        server = null;
        const offline = await h.newPage(browser);
        if (browserName === 'chromium') await offline.setOfflineMode(true);
        await offline.goto(`http://127.0.0.1:${port}/index.html?autostart=1`);
        await offline.waitForFunction(() => (window.morva.part === 1 && window.morva.frame > 30) ||
            ['ended', 'error'].includes(window.morva.state), { timeout: 120000, polling: 100 });
        const played = await h.showState(offline);
        h.check(played.state === 'playing', `offline: ${played.state} ${played.error}`);
        console.log(`offline: ${played.frame} frames on the ${played.clock} clock`);
        await offline.close();

        // A server half-way through an update: the new worker, the old page.
        const oldIndex = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
        fs.writeFileSync(path.join(dir, 'index.html'), oldIndex.replace('</html>', `${MARK}\n</html>`));
        writeWorker(dir);
        fs.writeFileSync(path.join(dir, 'index.html'), oldIndex);
        server = await h.serveFolder(dir, port);
        const old = await h.openShow(browser, server.url, {});
        await h.waitForState(old, ['waiting'], 120);
        const update = () => old.evaluate(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            await registration.update().catch(() => {});
            // Until the new worker is installed, or refused.
            for (let i = 0; i < 600 && registration.installing; ++i) await new Promise((r) => setTimeout(r, 100));
            return registration.waiting !== null;
        });
        h.check(!(await update()), 'a worker was installed from files of two bundles');
        const stillOne = await cachesOf(old);
        h.check(stillOne.length === 1 && stillOne[0].name === kept[0].name, `mixed: ${JSON.stringify(stillOne)}`);
        console.log('a server with files of two bundles: refused, the first bundle kept');

        // The whole new bundle: it waits while a page of the old one is open,
        // which keeps its files, and takes over after.
        fs.writeFileSync(path.join(dir, 'index.html'), oldIndex.replace('</html>', `${MARK}\n</html>`));
        h.check(await update(), 'the new bundle was not installed');
        const page = await old.evaluate(async () => (await fetch('index.html')).text());
        h.check(!page.includes('the second bundle'), 'the open page of the first bundle got a file of the second');
        await old.close();
        const next = await h.newPage(browser);
        let newer = false;
        for (let i = 0; i < 20 && !newer; ++i) {
            await next.goto(`${server.url}index.html`);
            newer = await next.evaluate(() => document.documentElement.outerHTML.includes('the second bundle'));
            if (!newer) await h.sleep(0.5);
        }
        h.check(newer, 'the new bundle did not take over');
        await activeWorker(next);
        await next.waitForFunction(async () => (await caches.keys()).length === 1, { timeout: 30000, polling: 200 });
        const replaced = await cachesOf(next);
        h.check(replaced[0].name !== kept[0].name && replaced[0].files === files.length,
            `after the update: ${JSON.stringify(replaced)}`);
        console.log(`the second bundle took over: "${replaced[0].name}", the first removed`);
        await next.close();
    } finally {
        if (server) await server.close();
        fs.rmSync(dir, { recursive: true, force: true });
    }
});
