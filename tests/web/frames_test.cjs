// The page on the virtual clock draws the frames morva-render draws, byte for
// byte, at points of every part of the show, and ends like it.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness.cjs');

// At 60 frames a second: the opening and credits, the 3D scene, the thanks
// pictures. Firefox is shown the same moments at 30 frames a second, and
// WebKit, the slowest here, at 15: other frames of the same parts, in a half
// and a quarter of the time.
const FRAMES_AT_60 = [120, 1500, 3000, 4200, 4400, 5500, 6500, 7100, 7300, 8000, 8800];

h.runTest(async ({ browser, server, folder, browserName }) => {
    const fps = { firefox: 30, webkit: 15 }[browserName] || 60;
    const FRAMES = FRAMES_AT_60.map((f) => f * fps / 60);
    const LIMIT = FRAMES[FRAMES.length - 1] + 1;
    const native = fs.mkdtempSync(path.join(os.tmpdir(), 'morva-web-frames-'));
    try {
        const range = FRAMES.map((f) => `${f}:${f}`).join(',');
        const render = h.runRender(folder, ['--fps', String(fps), '--frames', native, '--range', range,
            '--log', path.join(native, 'log.csv'), '--limit', String(LIMIT)]);
        h.check(render.status === 0, `morva-render failed: ${render.stderr}`);
        const partOf = {};
        for (const row of fs.readFileSync(path.join(native, 'log.csv'), 'utf8').trim().split('\n').slice(1)) {
            const [frame, part] = row.split(',').map(Number);
            partOf[frame] = part;
        }
        for (const part of [1, 2, 3]) {
            h.check(FRAMES.filter((f) => partOf[f] === part).length >= 2, `fewer than two frames in part ${part}`);
        }

        const started = Date.now();
        const page = await h.openShow(browser, server.url,
            { clock: 'virtual', fps: String(fps), autostart: '1', limit: String(LIMIT), keep: FRAMES.join(',') });
        const end = await h.waitForState(page, ['ended', 'error'], 400);
        console.log(`${LIMIT} frames on the virtual clock at ${fps} fps in ${((Date.now() - started) / 1000).toFixed(1)} s`);
        h.check(end.state === 'ended', `the show did not end normally: ${end.error}`);
        h.check(end.frame === LIMIT, `frames drawn: ${end.frame}, expected ${LIMIT}`);
        h.check(end.status === 0, `status ${end.status}`);
        h.check(end.exitText === render.stdout, 'the exit text differs from morva-render\'s');

        for (const frame of FRAMES) {
            const rgba = Buffer.from(await page.evaluate((f) => {
                const pixels = window.morva.kept[f];
                let text = '';
                for (let i = 0; i < pixels.length; i += 32768) {
                    text += String.fromCharCode.apply(null, pixels.subarray(i, i + 32768));
                }
                return btoa(text);
            }, frame), 'base64');
            const expected = h.readPngRgb(path.join(native, `frame-${String(frame).padStart(6, '0')}.png`));
            h.check(rgba.length === expected.width * expected.height * 4, `frame ${frame}: wrong size`);
            let differing = 0;
            let first = -1;
            for (let p = 0; p < expected.width * expected.height; ++p) {
                if (rgba[p * 4] !== expected.rgb[p * 3] || rgba[p * 4 + 1] !== expected.rgb[p * 3 + 1] ||
                    rgba[p * 4 + 2] !== expected.rgb[p * 3 + 2]) {
                    if (first < 0) first = p;
                    differing += 1;
                }
            }
            h.check(differing === 0, `frame ${frame} (part ${partOf[frame]}): ${differing} pixels differ, the first at ` +
                `(${first % expected.width}, ${Math.floor(first / expected.width)})`);
            console.log(`frame ${frame} (part ${partOf[frame]}): identical`);
        }
    } finally {
        fs.rmSync(native, { recursive: true, force: true });
    }
});
