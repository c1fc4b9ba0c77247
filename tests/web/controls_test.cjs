// The page on a phone: tap to start, the controls a tap brings up (each a
// named button of at least 44 px, the timeline a slider), pause and resume by
// the button, a drag on the timeline, double taps on the picture's thirds,
// the slider's keys, the controls hiding again, the whole picture in portrait
// and landscape, and the end button. Where the browser's driver gives no
// touch (Firefox's and WebKit's), the mouse does what the finger does, and
// the double taps are left out.
'use strict';
const h = require('./harness.cjs');

const PORTRAIT = { width: 390, height: 844 };
const LANDSCAPE = { width: 844, height: 390 };
const SHOW_SECONDS = h.SHOW_TICKS / 100;

const box = (page, selector) => page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
}, selector);
const centre = (b) => ({ x: b.left + b.width / 2, y: b.top + b.height / 2 });

// Taps and drags by the finger where the browser takes touch, else by the mouse.
function pointer(page, touch) {
    return {
        touch,
        async tap(x, y) {
            if (touch) await page.touchscreen.tap(x, y);
            else await page.mouse.click(x, y);
        },
        async drag(from, to) {
            const steps = 5;
            if (touch) await page.touchscreen.touchStart(from.x, from.y);
            else {
                await page.mouse.move(from.x, from.y);
                await page.mouse.down();
            }
            for (let i = 1; i <= steps; ++i) {
                const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
                const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
                if (touch) await page.touchscreen.touchMove(x, y);
                else await page.mouse.move(x, y);
            }
            if (touch) await page.touchscreen.touchEnd();
            else await page.mouse.up();
        },
    };
}

// The picture is wholly in the window with its 4:3 aspect, as wide as a
// portrait window or as tall as a landscape one (the window as the browser
// made it: WebKit's is wider than a phone's).
async function checkPicture(page, label) {
    const viewport = await page.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
    const picture = await box(page, '#screen');
    const inside = picture.left >= -0.5 && picture.top >= -0.5 && picture.left + picture.width <= viewport.width + 0.5 &&
        picture.top + picture.height <= viewport.height + 0.5;
    const fills = viewport.width < viewport.height ? Math.abs(picture.width - viewport.width) < 1 :
        Math.abs(picture.height - viewport.height) < 1;
    h.check(inside && fills && Math.abs(picture.width * 3 - picture.height * 4) < 4,
        `${label}: the picture is ${picture.width}x${picture.height} at ${picture.left},${picture.top}`);
}

const shown = (page) => page.evaluate(() => document.getElementById('controls').classList.contains('shown'));
// Waits for the controls to come up, and for as long as a person takes to
// aim at one (a press at once is taken for a double tap's second).
async function controlsUp(page) {
    await page.waitForFunction(() => document.getElementById('controls').classList.contains('shown'),
        { timeout: 2000, polling: 20 });
    await h.sleep(0.5);
}
const seconds = async (page) => (await h.showState(page)).time;

// Waits until the show's moment is `wanted` (within 0.02 s) and returns it.
async function landsOn(page, wanted, label) {
    await page.waitForFunction((t) => Math.abs(window.morva.time - t) < 0.02, { timeout: 10000, polling: 20 }, wanted)
        .catch(() => {});
    const landed = await seconds(page);
    h.check(Math.abs(landed - wanted) < 0.02, `${label}: at ${landed} s, not ${wanted} s`);
    console.log(`${label}: ${landed.toFixed(2)} s`);
    return landed;
}

h.runTest(async ({ browser, server, folder, browserName }) => {
    const page = await h.newPage(browser);
    let touch = Boolean(page.touchscreen);
    try {
        await page.setViewport({ ...PORTRAIT, isMobile: touch, hasTouch: touch });
    } catch (e) {
        // A driver that cannot make a touch screen: the mouse instead.
        touch = false;
        await page.setViewport(PORTRAIT);
    }
    await page.goto(`${server.url}index.html?t=30`);
    // Touch only where the page sees a touch screen (Firefox's driver taps,
    // but shows the page no touch screen).
    touch = touch && await page.evaluate(() => navigator.maxTouchPoints > 0);
    const input = pointer(page, touch);
    await h.waitForState(page, ['waiting'], 120);
    const start = await page.evaluate(() => ({
        status: document.getElementById('status').textContent,
        keys: !document.getElementById('keys-hint').hidden,
        touch: !document.getElementById('touch-hint').hidden,
    }));
    console.log(`${touch ? 'touch' : 'mouse'}: start screen ${JSON.stringify(start)}`);
    if (touch) {
        h.check(start.status === 'tap to start' && !start.keys && start.touch, 'the start screen is not for touch');
    } else {
        h.check(start.status === 'click to start' && start.keys, 'the start screen is not for a mouse and keys');
    }
    await checkPicture(page, 'portrait');

    await input.tap(PORTRAIT.width / 2, PORTRAIT.height / 2);
    await page.waitForFunction(() => window.morva.time > 30.5 || window.morva.state !== 'playing',
        { timeout: 60000, polling: 50 });
    h.check((await h.showState(page)).state === 'playing', 'the show did not start');

    // A tap on the picture brings the controls up.
    h.check(!(await shown(page)), 'the controls are up before a tap');
    await input.tap(PORTRAIT.width / 2, PORTRAIT.height / 2);
    await controlsUp(page);
    const controls = await page.evaluate(() => [...document.querySelectorAll('#controls button, #timeline')]
        .filter((e) => !e.hidden).map((e) => {
            const r = e.getBoundingClientRect();
            return { id: e.id, tag: e.tagName, role: e.getAttribute('role'), label: e.getAttribute('aria-label'),
                width: r.width, height: r.height };
        }));
    const labels = controls.map((c) => c.label);
    for (const wanted of ['Pause', 'Back 5 seconds', 'Forward 5 seconds', 'End the show', 'Time in the show']) {
        h.check(labels.includes(wanted), `no control named "${wanted}": ${labels.join(', ')}`);
    }
    for (const c of controls) {
        h.check(c.width >= 44 && c.height >= 44, `${c.label}: ${c.width}x${c.height} px`);
        h.check(c.tag === 'BUTTON' || c.role === 'slider', `${c.label}: neither a button nor a slider`);
    }
    // The timeline as long as the show, marked where its parts start.
    const timelineShape = await page.evaluate(() => ({
        max: Number(document.getElementById('timeline').getAttribute('aria-valuemax')),
        marks: [...document.querySelectorAll('.timeline-mark')].map((m) => parseFloat(m.style.left)),
    }));
    h.check(timelineShape.max === Math.floor(SHOW_SECONDS), `the slider ends at ${timelineShape.max} s`);
    const wantedMarks = h.PART_START_TICKS.map((t) => (100 * t) / h.SHOW_TICKS);
    h.check(timelineShape.marks.length === 3 && wantedMarks.every((m, i) => Math.abs(timelineShape.marks[i] - m) < 0.01),
        `the part marks are at ${timelineShape.marks.join(', ')} %, not ${wantedMarks.join(', ')} %`);

    // The pause button holds the show; paused, the controls stay.
    await input.tap(...Object.values(centre(await box(page, '#play'))));
    await page.waitForFunction(() => window.morva.paused, { timeout: 5000, polling: 20 });
    await h.sleep(0.3);
    const held = await seconds(page);
    await h.sleep(4);
    h.check(await seconds(page) === held, 'paused by the button, the show went on');
    h.check(await shown(page), 'paused, the controls went away');
    h.check(await page.evaluate(() => document.getElementById('play').getAttribute('aria-label')) === 'Play',
        'paused, the button is not "Play"');

    // A drag on the timeline lands where the finger is let go.
    const track = await box(page, '#timeline-track');
    const timeline = centre(await box(page, '#timeline'));
    // Whole pixels, as the input events carry them.
    const to = { x: Math.round(track.left + track.width * 0.6), y: Math.round(timeline.y) };
    await input.drag({ x: Math.round(track.left + track.width * 0.1), y: to.y }, to);
    const dragged = Math.round(((to.x - track.left) / track.width) * SHOW_SECONDS * 100) / 100;
    const at = await landsOn(page, dragged, 'dragged to 60 %');
    h.check(await page.evaluate(() => Number(document.getElementById('timeline').getAttribute('aria-valuenow'))) ===
        Math.floor(at), 'the slider does not tell the moment');

    // The slider's keys, with the focus on it.
    await page.evaluate(() => document.getElementById('timeline').focus());
    await page.keyboard.press('ArrowUp');
    await landsOn(page, at + 5, 'Arrow Up on the slider');
    await page.keyboard.press('ArrowDown');
    await landsOn(page, at, 'Arrow Down on the slider');
    await page.evaluate(() => document.activeElement.blur());

    // Double taps on the thirds of the picture, paused.
    const picture = await box(page, '#screen');
    const third = (n) => ({ x: picture.left + (picture.width * (2 * n + 1)) / 6, y: picture.top + picture.height / 2 });
    const doubleTap = async (p) => {
        await input.tap(p.x, p.y);
        await input.tap(p.x, p.y);
    };
    if (touch) {
        await doubleTap(third(2));
        await landsOn(page, at + 5, 'paused, a double tap on the right');
        await doubleTap(third(0));
        await landsOn(page, at, 'paused, a double tap on the left');
        const middle = await seconds(page);
        await doubleTap(third(1));
        await h.sleep(0.5);
        h.check(await seconds(page) === middle, 'a double tap in the middle moved the show');
    }

    // Resumed by the button, the show goes on, and the controls go away.
    await input.tap(...Object.values(centre(await box(page, '#play'))));
    await page.waitForFunction(() => !window.morva.paused, { timeout: 5000, polling: 20 });
    await h.sleep(1);
    h.check(await seconds(page) > at + 0.5, 'resumed by the button, the show stood still');
    if (touch) {
        const before = await seconds(page);
        await doubleTap(third(2));
        await page.waitForFunction((t) => window.morva.time > t + 4.5, { timeout: 5000, polling: 20 }, before)
            .catch(() => {});
        const after = await seconds(page);
        h.check(after - before > 4.5 && after - before < 7, `playing, a double tap on the right: ${before} -> ${after}`);
        console.log(`playing, a double tap on the right: ${before.toFixed(2)} -> ${after.toFixed(2)} s`);
    }
    await h.sleep(4);
    h.check(!(await shown(page)), 'the controls stayed up while the show played');

    // Turned to landscape, the whole picture still shows, and so do the controls.
    await page.setViewport({ ...LANDSCAPE, isMobile: touch, hasTouch: touch });
    await h.sleep(0.3);
    await checkPicture(page, 'landscape');
    const end = await box(page, '#end');
    if (touch) {
        // A double tap where the hidden end button is: the first tap brings
        // the controls up, the second does not press the button.
        h.check(!(await shown(page)), 'the controls are up before the double tap');
        await doubleTap(centre(end));
        await h.sleep(0.5);
        h.check((await h.showState(page)).state === 'playing', 'a double tap on the hidden end button ended the show');
    }
    await input.tap(LANDSCAPE.width / 2, LANDSCAPE.height / 2);
    await controlsUp(page);
    h.check(end.top + end.height <= LANDSCAPE.height + 0.5 && end.left + end.width <= LANDSCAPE.width + 0.5,
        'landscape: the end button is out of the window');

    // The end button ends the show as Escape does.
    await input.tap(...Object.values(centre(end)));
    const ended = await h.waitForState(page, ['ended', 'error'], 30);
    h.check(ended.state === 'ended' && ended.status === 0, `the end button: ${ended.state} ${ended.error}`);
    h.check(ended.exitText === h.runRender(folder, ['--limit', '1']).stdout, 'the end button: another exit text');
    h.check(!(await shown(page)), 'the controls are up after the end');
    console.log(`${browserName}: the controls work by ${touch ? 'touch' : 'the mouse'}`);
});
