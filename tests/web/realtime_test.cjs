// The page in real time: the show's ticks follow the sound it plays. Also
// reports the sound's underruns over the run (a figure, not a pass mark).
'use strict';
const h = require('./harness.cjs');

const RUN_SECONDS = 20;

h.runTest(async ({ browser, server }) => {
    const page = await h.openShow(browser, server.url, { autostart: '1' });
    await page.waitForFunction(() => window.morva.part === 1 || ['ended', 'error'].includes(window.morva.state),
        { timeout: 120000, polling: 100 });
    const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const first = await h.showState(page);
    h.check(first.state === 'playing', `not playing: ${first.state} ${first.error}`);
    await sleep(RUN_SECONDS - 2);
    const last = await h.showState(page);
    h.check(last.state === 'playing', `not playing: ${last.state} ${last.error}`);
    // Both samples fall in the opening part (71 s), so TickCount only grew.
    h.check(last.part === 1, `part ${last.part} after ${RUN_SECONDS} s`);
    const tickSeconds = (last.tick - first.tick) / 100;
    const soundSeconds = last.audioTime - first.audioTime;
    const frames = last.frame - first.frame;
    console.log(`${tickSeconds.toFixed(2)} s of ticks, ${soundSeconds.toFixed(2)} s of sound played, ` +
        `${frames} frames (${(frames / soundSeconds).toFixed(1)} per second), ${last.underruns} underruns`);
    h.check(soundSeconds > (RUN_SECONDS - 2) / 2, 'the sound hardly played');
    // The sound stays a fraction of a second ahead of the frames; the ticks
    // are counted from the sound clock, so the two move together.
    h.check(Math.abs(tickSeconds - soundSeconds) < 0.5, 'ticks and sound drifted apart');
    h.check(frames > 0, 'no frames drawn');
});
