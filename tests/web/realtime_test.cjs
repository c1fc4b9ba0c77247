// The page in real time: the show's ticks follow the sound it plays (on the
// silent clock where the browser has no sound output, as headless Firefox
// here), and a hidden page stops both, stays paused when shown again, and goes
// on with both in step when resumed. Also reports the sound's underruns over
// the run (a figure, not a pass mark).
'use strict';
const h = require('./harness.cjs');

const RUN_SECONDS = 20;

h.runTest(async ({ browser, server }) => {
    const page = await h.openShow(browser, server.url, { autostart: '1' });
    await page.waitForFunction(() => window.morva.part === 1 || ['ended', 'error'].includes(window.morva.state),
        { timeout: 120000, polling: 100 });
    const first = await h.showState(page);
    h.check(first.state === 'playing', `not playing: ${first.state} ${first.error}`);
    await h.sleep(RUN_SECONDS - 2);
    const last = await h.showState(page);
    h.check(last.state === 'playing', `not playing: ${last.state} ${last.error}`);
    // Both samples fall in the opening part (71 s), so TickCount only grew.
    h.check(last.part === 1, `part ${last.part} after ${RUN_SECONDS} s`);
    const tickSeconds = (last.tick - first.tick) / 100;
    const soundSeconds = last.audioTime - first.audioTime;
    const silence = last.underrunSeconds - first.underrunSeconds;
    const frames = last.frame - first.frame;
    console.log(`on the ${last.clock} clock: ${tickSeconds.toFixed(2)} s of ticks, ${soundSeconds.toFixed(2)} s of sound played, ` +
        `${frames} frames (${(frames / soundSeconds).toFixed(1)} per second), ${last.underruns} underruns ` +
        `(${last.underrunSeconds.toFixed(3)} s of silence)`);
    h.check(soundSeconds > (RUN_SECONDS - 2) / 2, 'the sound hardly played');
    // The ticks are counted from the sound output's clock, so they move with
    // the sound played, and with the silence of underruns (on a machine too
    // busy to draw in time) besides.
    h.check(Math.abs(tickSeconds - soundSeconds - silence) < 0.5, 'ticks and sound drifted apart');
    h.check(frames > 0, 'no frames drawn');

    // The page hidden, then shown again.
    const hiddenTo = await h.checkHiddenStandsStill(page, '');
    // Shown again, the show stays paused until the viewer resumes it.
    await h.setPageHidden(page, false);
    await h.sleep(1);
    const stillPaused = await h.showState(page);
    h.check(stillPaused.paused && stillPaused.tick === hiddenTo.tick, 'shown again, the show went on by itself');
    await page.keyboard.press(' ');
    await h.sleep(3);
    const shown = await h.showState(page);
    const ticksAgain = (shown.tick - hiddenTo.tick) / 100;
    const soundAgain = shown.audioTime - hiddenTo.audioTime;
    console.log(`shown again: ${ticksAgain.toFixed(2)} s of ticks, ${soundAgain.toFixed(2)} s of sound`);
    h.check(shown.part === 1 && ticksAgain > 1, 'the show did not go on when shown again');
    const silenceAgain = shown.underrunSeconds - hiddenTo.underrunSeconds;
    h.check(Math.abs(ticksAgain - soundAgain - silenceAgain) < 0.5, 'ticks and sound out of step after the pause');
});
