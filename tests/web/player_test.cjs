// The page as a player: on the virtual clock with t= its frames from there on
// are morva-render's, byte for byte; in real time Space holds ticks and sound
// together, each jump key lands on its tick, and the show goes on with its
// sound after them.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness.cjs');

// t= at 60 frames a second, with the first frame each gives: the glow, the
// flight's first frames, the flash, the thanks' first frames.
const STARTS = [{ t: '9.6', frame: 576 }, { t: '71.6', frame: 4296 }, { t: '1:16', frame: 4560 },
    { t: '1:59.8', frame: 7188 }];
const KEPT = 3;

function samePicture(rgba, expected) {
    if (rgba.length !== expected.width * expected.height * 4) return false;
    for (let p = 0; p < expected.width * expected.height; ++p) {
        for (let c = 0; c < 3; ++c) if (rgba[p * 4 + c] !== expected.rgb[p * 3 + c]) return false;
    }
    return true;
}

async function keptFrame(page, frame) {
    return Buffer.from(await page.evaluate((f) => {
        const pixels = window.morva.kept[f];
        let text = '';
        for (let i = 0; i < pixels.length; i += 32768) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 32768));
        return btoa(text);
    }, frame), 'base64');
}

async function virtualStarts(browser, server, folder) {
    const native = fs.mkdtempSync(path.join(os.tmpdir(), 'morva-web-player-'));
    try {
        const range = STARTS.map((s) => `${s.frame}:${s.frame + KEPT - 1}`).join(',');
        const last = STARTS[STARTS.length - 1].frame + KEPT;
        const render = h.runRender(folder, ['--frames', native, '--range', range, '--limit', String(last)]);
        h.check(render.status === 0, `morva-render failed: ${render.stderr}`);
        for (const start of STARTS) {
            const frames = Array.from({ length: KEPT }, (_, i) => start.frame + i);
            const page = await h.openShow(browser, server.url, { clock: 'virtual', autostart: '1', t: start.t,
                limit: String(start.frame + KEPT), keep: frames.join(',') });
            const end = await h.waitForState(page, ['ended', 'error'], 300);
            h.check(end.state === 'ended', `t=${start.t}: ${end.state} ${end.error}`);
            h.check(end.frame === start.frame + KEPT, `t=${start.t}: frames ${end.frame}`);
            for (const frame of frames) {
                const expected = h.readPngRgb(path.join(native, `frame-${String(frame).padStart(6, '0')}.png`));
                h.check(samePicture(await keptFrame(page, frame), expected), `t=${start.t}: frame ${frame} differs`);
            }
            console.log(`t=${start.t}: frames ${frames.join(', ')} identical`);
            await page.close();
        }
        const page = await h.openShow(browser, server.url, { clock: 'virtual', autostart: '1', t: '1:6' });
        const end = await h.waitForState(page, ['ended', 'error'], 60);
        h.check(end.state === 'error' && end.status === 2 && /seconds or m:ss/.test(end.error),
            `t=1:6: ${end.state} ${end.status} ${end.error}`);
        await page.close();
    } finally {
        fs.rmSync(native, { recursive: true, force: true });
    }
}

// The jump targets in ticks (show/player.h), from the moment `now`.
const PART_STARTS = h.PART_START_TICKS;
function target(key, now) {
    const part = now >= PART_STARTS[2] ? 3 : now >= PART_STARTS[1] ? 2 : 1;
    switch (key) {
    case 'ArrowLeft': return Math.max(now - 500, 0);
    case 'ArrowRight': return Math.min(now + 500, h.SHOW_TICKS - 1);
    case 'PageUp': return PART_STARTS[Math.max(part - 1, 1) - 1];
    case 'PageDown': return part < 3 ? PART_STARTS[part] : now;
    case 'Home': return 0;
    default: return PART_STARTS[Number(key) - 1];
    }
}

async function realTime(browser, server) {
    const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const page = await h.openShow(browser, server.url, { autostart: '1', t: '20' });
    await page.waitForFunction(() => window.morva.time >= 20.5 || ['ended', 'error'].includes(window.morva.state),
        { timeout: 120000, polling: 100 });
    const state = () => h.showState(page);
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.morva.paused, { timeout: 5000, polling: 20 });
    await sleep(0.3);
    const held = await state();
    await sleep(1.5);
    const stillHeld = await state();
    h.check(stillHeld.paused && stillHeld.time === held.time && stillHeld.tick === held.tick &&
        Math.abs(stillHeld.audioTime - held.audioTime) < 0.02,
        `paused, the show went on: ${held.time} -> ${stillHeld.time}, sound ${held.audioTime} -> ${stillHeld.audioTime}`);
    console.log(`paused at ${held.time} s: ticks and sound held`);

    // Jumps while paused land on their tick and stay there.
    for (const key of ['ArrowRight', 'ArrowLeft', 'PageDown', 'PageUp', '3', '2', '1', 'ArrowRight', 'Home']) {
        const before = Math.round((await state()).time * 100);
        const wanted = target(key, before);
        await page.keyboard.press(key);
        await page.waitForFunction((t) => Math.round(window.morva.time * 100) === t, { timeout: 10000, polling: 20 },
            wanted).catch(() => {});
        await sleep(0.2);
        const landed = Math.round((await state()).time * 100);
        h.check(Math.abs(landed - wanted) <= 1, `${key} from ${before}: landed on ${landed}, not ${wanted}`);
        console.log(`${key} from tick ${before}: tick ${landed}`);
    }

    // Resumed, ticks and sound go on together from the moment jumped to.
    await page.keyboard.press('2');
    await sleep(0.5);
    const resumedFrom = await state();
    await page.keyboard.press(' ');
    await sleep(3);
    const resumedTo = await state();
    const ticks = resumedTo.time - resumedFrom.time;
    const sound = resumedTo.audioTime - resumedFrom.audioTime;
    const silence = resumedTo.underrunSeconds - resumedFrom.underrunSeconds;
    console.log(`resumed: ${ticks.toFixed(2)} s of ticks, ${sound.toFixed(2)} s of sound, part ${resumedTo.part}`);
    h.check(!resumedTo.paused && ticks > 1.5, 'the show did not go on');
    h.check(resumedTo.part === 2, `part ${resumedTo.part} after a jump to the flight`);
    h.check(Math.abs(ticks - sound - silence) < 0.5, 'ticks and sound out of step after the jumps');
    await page.close();
}

h.runTest(async ({ browser, server, folder }) => {
    await virtualStarts(browser, server, folder);
    await realTime(browser, server);
});
