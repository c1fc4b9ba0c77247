// Without a sound output the page goes on with a silent clock of real time:
// the ticks advance with it, a hidden page stops it, the page says so
// quietly and window.morva.clock tells, and Escape still ends the show with
// its exit text. The output is taken away by a stub of the context's clock
// (or of Web Audio itself), so every browser meets each case.
'use strict';
const h = require('./harness.cjs');

const CASES = [
    // A context that never leaves "suspended": no sound card, no sound server.
    { name: 'output never starts', stub: 'never' },
    // An output that stops on the way: its clock stands still from then on.
    // Only where the browser's own output runs (the stub freezes its clock).
    { name: 'output stops mid-show', stub: 'stops', needsOutput: true },
    { name: 'no Web Audio', stub: 'absent' },
];
const NOTICE = 'no sound output: playing silently';

// Runs in the page before the show starts: the case's sound output.
function stubSoundOutput(stub) {
    if (stub === 'absent') {
        delete window.AudioContext;
        delete window.webkitAudioContext;
        return;
    }
    const prototype = window.BaseAudioContext.prototype;
    const currentTime = Object.getOwnPropertyDescriptor(prototype, 'currentTime').get;
    let last = 0;
    let frozen = stub === 'never' ? 0 : null;
    Object.defineProperty(prototype, 'currentTime', {
        configurable: true,
        get() {
            if (frozen !== null) return frozen;
            last = currentTime.call(this);
            return last;
        },
    });
    window.stopSoundOutput = () => { frozen = last; };
}

h.runTest(async ({ browser, server, folder, browserName }) => {
    const exitText = h.runRender(folder, ['--limit', '1']).stdout;
    for (const c of CASES) {
        // Stubbed before the click, which makes the page's audio context.
        const page = await h.openShow(browser, server.url, {});
        await h.waitForState(page, ['waiting'], 120);
        await page.evaluate(stubSoundOutput, c.stub);
        await page.click('#overlay');
        const seconds = () => Date.now() / 1000;
        let before = null;  // the show on the sound output's clock, with the time it was seen
        if (c.needsOutput) {
            // Well into the opening: its first frame starts its clock again
            // from the ticks left over from the hand-over.
            await page.waitForFunction(() => (window.morva.part === 1 && window.morva.tick >= 50) ||
                window.morva.clock === 'silent', { timeout: 120000, polling: 100 });
            const state = await h.showState(page);
            if (state.clock !== 'sound') {
                console.log(`${c.name}: skipped, ${browserName} has no sound output here`);
                await page.close();
                continue;
            }
            before = { state, at: seconds() };
            await page.evaluate(() => window.stopSoundOutput());
        }
        await page.waitForFunction(() => window.morva.clock === 'silent' && window.morva.part === 1,
            { timeout: 120000, polling: 100 });
        const first = { state: await h.showState(page), at: seconds() };
        const notice = await page.evaluate(() => {
            const line = document.getElementById('notice');
            return { text: line.textContent, shown: !line.hidden && line.getBoundingClientRect().height > 0 };
        });
        h.check(notice.shown && notice.text === NOTICE, `${c.name}: notice ${JSON.stringify(notice)}`);
        if (before) {
            // The silent clock goes on from the output's last time: the ticks
            // neither leap ahead nor start over.
            const leap = (first.state.tick - before.state.tick) / 100 - (first.at - before.at);
            h.check(first.state.tick >= before.state.tick && leap < 0.5,
                `${c.name}: the ticks went from ${before.state.tick} to ${first.state.tick}`);
        }

        await h.sleep(3);
        const last = { state: await h.showState(page), at: seconds() };
        const ticks = (last.state.tick - first.state.tick) / 100;
        const played = last.state.audioTime - first.state.audioTime;
        const silence = last.state.underrunSeconds - first.state.underrunSeconds;
        console.log(`${c.name}: ${ticks.toFixed(2)} s of ticks and ${played.toFixed(2)} s played silently in ` +
            `${(last.at - first.at).toFixed(2)} s`);
        h.check(last.state.state === 'playing' && last.state.clock === 'silent', `${c.name}: ${last.state.state}`);
        h.check(ticks > 1 && ticks < last.at - first.at + 0.5, `${c.name}: ${ticks} s of ticks`);
        h.check(Math.abs(ticks - played - silence) < 0.5, `${c.name}: ticks and the silent stream drifted apart`);

        // Hidden, the silent clock stands still; shown again, the show stays
        // paused until Space resumes it, and the clock goes on.
        const hiddenTo = await h.checkHiddenStandsStill(page, `${c.name}: `);
        await h.setPageHidden(page, false);
        await h.sleep(0.5);
        const stillPaused = await h.showState(page);
        h.check(stillPaused.paused && stillPaused.tick - hiddenTo.tick <= 2,
            `${c.name}: shown again, the show went on by itself`);
        await page.keyboard.press(' ');
        await h.sleep(1.5);
        const shown = await h.showState(page);
        h.check(shown.tick - hiddenTo.tick > 50, `${c.name}: the show did not go on when shown again`);

        await page.keyboard.press('Escape');
        const end = await h.waitForState(page, ['ended', 'error'], 30);
        h.check(end.state === 'ended' && end.exitText === exitText, `${c.name}: ended ${end.state} ${end.error}`);
        await page.close();
    }
});
