// F and a double click put the show in full screen and back; Escape ends
// the show in the page as in the native program: the exit text is shown on
// the page, the status is 0, no frame follows and the last frame stays on
// the canvas.
'use strict';
const h = require('./harness.cjs');

h.runTest(async ({ browser, server, folder }) => {
    const page = await h.openShow(browser, server.url, {});
    const waiting = await h.waitForState(page, ['waiting', 'error'], 120);
    h.check(waiting.state === 'waiting', `not waiting for the click: ${waiting.error}`);
    h.check(await page.evaluate(() => document.getElementById('status').textContent === 'click to start'),
        'no "click to start" on the overlay');
    await page.click('#overlay');
    // Well into the opening, where the picture is not black.
    await page.waitForFunction(() => window.morva.part === 1 && window.morva.tick > 300,
        { timeout: 120000, polling: 100 });
    const fullscreen = async () => {
        await new Promise((resolve) => setTimeout(resolve, 300));
        return page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : null));
    };
    await page.keyboard.press('f');
    h.check(await fullscreen() === 'stage', 'F did not go full screen');
    await page.keyboard.press('F');
    h.check(await fullscreen() === null, 'F did not leave full screen');
    await page.click('#screen', { count: 2 });
    h.check(await fullscreen() === 'stage', 'a double click did not go full screen');
    await page.keyboard.press('f');
    h.check(await fullscreen() === null, 'F did not leave full screen after the double click');
    await page.keyboard.press('Escape');
    const end = await h.waitForState(page, ['ended', 'error'], 30);
    console.log(`ended on the ${end.clock} clock at tick ${end.tick}`);
    h.check(end.state === 'ended', `not ended: ${end.state} ${end.error}`);
    h.check(end.status === 0, `status ${end.status}`);
    const native = h.runRender(folder, ['--limit', '1']);
    h.check(end.exitText === native.stdout, `exit text ${JSON.stringify(end.exitText)}`);
    const shown = await page.evaluate(() => {
        const message = document.getElementById('message');
        const context = document.getElementById('screen').getContext('2d');
        const pixels = context.getImageData(0, 0, 640, 480).data;
        let lit = 0;
        for (let i = 0; i < pixels.length; i += 4) if (pixels[i] || pixels[i + 1] || pixels[i + 2]) lit += 1;
        return { text: message.textContent, visible: !message.hidden, error: message.classList.contains('error'), lit };
    });
    h.check(shown.visible && !shown.error && shown.text === end.exitText, 'the exit text is not on the page');
    h.check(shown.lit > 1000, `the last frame is gone from the canvas (${shown.lit} lit pixels)`);
    const framesAtEnd = end.frame;
    await new Promise((resolve) => setTimeout(resolve, 500));
    h.check((await h.showState(page)).frame === framesAtEnd, 'frames still drawn after the end');
});
