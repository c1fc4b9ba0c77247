// Figures of the web page in headless Chromium (build-web/ from
// scripts/build-web.sh): the whole show on the virtual clock, every frame
// drawn, against the show's length; the WebAssembly and JavaScript the page
// loads, gzipped; the sound's underruns over a real-time run.
//   node bench/web/page_bench.cjs [REALTIME_SECONDS]   (default 20)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const h = require('../../tests/web/harness.cjs');

const SHOW_SECONDS = h.SHOW_TICKS / 100;
const realtimeSeconds = Number(process.argv[2] || 20);

h.runTest(async ({ browser, server, folder }) => {
    const pageScripts = fs.readdirSync(path.join(folder, 'page')).map((name) => `page/${name}`);
    const code = ['morva.wasm', 'morva.js', ...pageScripts, 'mpg123-decoder.min.js', 'index.html', 'service-worker.js'];
    let gzipped = 0;
    for (const name of code) {
        const bytes = fs.readFileSync(path.join(folder, name));
        const packed = zlib.gzipSync(bytes, { level: 9 }).length;
        gzipped += packed;
        console.log(`${name}: ${bytes.length} bytes, ${packed} gzipped`);
    }
    console.log(`code the page loads: ${(gzipped / 1024).toFixed(1)} KiB gzipped (data excluded)`);

    let page = await h.openShow(browser, server.url, { clock: 'virtual', autostart: '1' });
    await h.waitForState(page, ['playing', 'error'], 120);
    const started = Date.now();
    const end = await h.waitForState(page, ['ended', 'error'], 900);
    const seconds = (Date.now() - started) / 1000;
    h.check(end.state === 'ended', `the show failed: ${end.error}`);
    console.log(`whole show on the virtual clock at 60 fps: ${end.frame} frames in ${seconds.toFixed(1)} s, ` +
        `${(seconds / SHOW_SECONDS).toFixed(2)} of the show's length (${(end.frame / seconds).toFixed(0)} frames/s)`);
    await page.close();

    page = await h.openShow(browser, server.url, { autostart: '1' });
    await page.waitForFunction(() => window.morva.frame > 0 || window.morva.state === 'error',
        { timeout: 120000, polling: 100 });
    await new Promise((resolve) => setTimeout(resolve, realtimeSeconds * 1000));
    const run = await h.showState(page);
    console.log(`real time, ${realtimeSeconds} s: ${run.underruns} underruns, ${run.audioTime.toFixed(2)} s of sound ` +
        `played, ${run.frame} frames, tick ${run.tick} of part ${run.part}`);
});
