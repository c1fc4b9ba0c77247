// What the browser tests share: a static web server for a folder, headless
// Chromium or Firefox driven by puppeteer-core or WebKit by WebDriver, and the page's window.morva.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { launchWebKit } = require('./webdriver.cjs');
// Installed with the page's packages (npm ci in web/); null when it is not.
const puppeteer = (() => {
    try {
        return require('module').createRequire(path.join(__dirname, '../../web/package.json'))('puppeteer-core');
    } catch (e) {
        return null;
    }
})();

// The show's length in ticks of its 100 Hz timeline: show/show_time.h's
// kShowLengthTicks, which a unit test holds this copy to.
const SHOW_TICKS = 14868;
// Where the opening, the flight and the thanks start (ticks): where Home,
// Page Up/Down and 1, 2, 3 land.
const PART_START_TICKS = [2, 7147, 11964];

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.mp3': 'audio/mpeg',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
};

// Serves the files of `folder` on 127.0.0.1 at a free port (or `port`), as
// any static server would (404 for what is not there). Resolves to {url,
// port, close}; close ends the connections the browser keeps open too.
function serveFolder(folder, port = 0) {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        const file = path.join(folder, name === '/' ? 'index.html' : name);
        let size = -1;
        try {
            const stat = file.startsWith(folder) ? fs.statSync(file) : null;
            if (stat && stat.isFile()) size = stat.size;
        } catch (e) {
            // Not there (or no longer): not found.
        }
        if (size < 0) {
            response.writeHead(404);
            response.end('not found');
            return;
        }
        response.writeHead(200, {
            'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
            'Content-Length': size,
        });
        // A file removed while it is being sent (a test's copy of the folder
        // deleted as the browser still fetches an icon) ends that response,
        // not the test.
        fs.createReadStream(file).on('error', () => response.destroy()).pipe(response);
    });
    return new Promise((resolve) => {
        server.listen(port, '127.0.0.1', () => {
            resolve({
                url: `http://127.0.0.1:${server.address().port}/`,
                port: server.address().port,
                close: () => new Promise((done) => {
                    server.close(done);
                    server.closeAllConnections();
                }),
            });
        });
    });
}

// The browsers the page is tested in, Chromium and Firefox driven by
// puppeteer-core, WebKit by its WebDriver (webdriver.cjs): the executable
// (the environment variable names another) and how it starts.
const BROWSERS = {
    chromium: {
        executable: process.env.MORVA_CHROMIUM || '/usr/bin/chromium',
        async launch(executablePath) {
            const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morva-chromium-'));
            const browser = await puppeteer.launch({
                executablePath,
                headless: true,
                args: [
                    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync',
                    '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`,
                ],
            });
            const close = browser.close.bind(browser);
            browser.close = async () => {
                await close();
                fs.rmSync(profile, { recursive: true, force: true });
            };
            return browser;
        },
    },
    // Over WebDriver BiDi, in a profile of puppeteer's own that it removes.
    firefox: {
        executable: process.env.MORVA_FIREFOX || '/usr/bin/firefox-esr',
        launch: (executablePath) => puppeteer.launch({
            browser: 'firefox',
            executablePath,
            headless: true,
            extraPrefsFirefox: {
                // Sound may start without a click, as Chromium's flag above allows.
                'media.autoplay.default': 0,
                'media.autoplay.block-webaudio': false,
            },
        }),
    },
    // WebKitGTK's MiniBrowser under a virtual X server of its own.
    webkit: {
        executable: process.env.MORVA_WEBKITDRIVER || '/usr/bin/WebKitWebDriver',
        needs: ['Xvfb'],
        launch: launchWebKit,
    },
};

// The browser the test runs in: MORVA_BROWSER, chromium by default.
const browserName = process.env.MORVA_BROWSER || 'chromium';

function launchBrowser() {
    const chosen = BROWSERS[browserName];
    return chosen.launch(chosen.executable);
}

// Errors thrown in a page and not caught there, as "page: message", from
// every page the test opened: the test fails on any.
const pageErrors = [];

// A blank page whose uncaught errors are kept and whose console errors are shown.
async function newPage(browser) {
    const page = await browser.newPage();
    page.on('console', (message) => {
        if (message.type() === 'error') console.log(`page console: ${message.text()}`);
    });
    page.on('pageerror', (error) => {
        console.log(`page error: ${error.message}`);
        pageErrors.push(error.message);
    });
    return page;
}

// Opens the page with the URL parameters.
async function openShow(browser, url, parameters) {
    const page = await newPage(browser);
    await page.setViewport({ width: 800, height: 600 });
    const query = new URLSearchParams(parameters).toString();
    await page.goto(`${url}index.html${query ? `?${query}` : ''}`);
    return page;
}

const showState = (page) => page.evaluate(() => ({ ...window.morva, kept: undefined }));

// Tells the page it is hidden or shown again, as the browser would (a
// headless page is never hidden by itself).
const setPageHidden = (page, hidden) => page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
    document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// Hides the page and checks that the show's ticks and sound stand still
// while it is hidden (two ticks of slack for the moment it takes); returns the
// state at the end, the page still hidden.
async function checkHiddenStandsStill(page, label) {
    await setPageHidden(page, true);
    await sleep(0.5);
    const from = await showState(page);
    await sleep(2);
    const to = await showState(page);
    check(to.tick - from.tick <= 2 && to.audioTime - from.audioTime < 0.02,
        `${label}hidden, the show went on: ${to.tick - from.tick} ticks, ` +
        `${(to.audioTime - from.audioTime).toFixed(3)} s of sound`);
    return to;
}

// Waits until window.morva.state is one of `states`; throws after `seconds`.
async function waitForState(page, states, seconds) {
    await page.waitForFunction((wanted) => wanted.includes(window.morva.state), { timeout: seconds * 1000, polling: 100 },
        states);
    return showState(page);
}

// The build-web folder the tests use, or exit 77 (skipped) saying what is
// missing, puppeteer-core included.
function webFolderOrSkip() {
    if (!puppeteer && browserName !== 'webkit') {
        console.log('skipped: puppeteer-core is not installed (npm ci in web/)');
        process.exit(77);
    }
    const chosen = BROWSERS[browserName];
    check(chosen, `MORVA_BROWSER=${browserName}: not one of ${Object.keys(BROWSERS).join(', ')}`);
    if (!fs.existsSync(chosen.executable)) {
        console.log(`skipped: ${chosen.executable} is missing (the browser ${browserName})`);
        process.exit(77);
    }
    for (const program of chosen.needs || []) {
        if (spawnSync('sh', ['-c', `command -v ${program}`]).status !== 0) {
            console.log(`skipped: ${program} is missing (for the browser ${browserName})`);
            process.exit(77);
        }
    }
    const folder = path.resolve(process.env.MORVA_WEB_DIR || path.join(__dirname, '../../build-web'));
    const missing = ['index.html', 'morva.js', 'morva.wasm', 'morva.dat', 'morva.mp3'].filter(
        (name) => !fs.existsSync(path.join(folder, name)));
    if (missing.length) {
        console.log(`skipped: ${folder} lacks ${missing.join(', ')} (build it with scripts/build-web.sh)`);
        process.exit(77);
    }
    return folder;
}

// WebKit's driver now and then gives up a session whose page it finds busy
// for too long ("session deleted because of page crash or hang"), though the
// page is only drawing; the test then runs once more in a new browser. A
// page that really crashes or hangs does so again and fails.
const ENGINE_GAVE_UP = /session deleted because of page crash or hang/;

// Runs the test body with a browser and the folder served; exit status 1 on failure.
function runTest(body) {
    let browser = null;
    let server = null;
    const folder = webFolderOrSkip();
    const attempt = async () => {
        browser = await launchBrowser();
        await body({ browser, server, folder, browserName });
        if (browser.collectPageErrors) pageErrors.push(...await browser.collectPageErrors());
        check(pageErrors.length === 0, `uncaught errors in the page: ${pageErrors.join('; ')}`);
    };
    (async () => {
        server = await serveFolder(folder);
        try {
            await attempt();
        } catch (error) {
            if (browserName !== 'webkit' || !ENGINE_GAVE_UP.test(String(error && error.message))) throw error;
            console.log(`the browser gave up the page (${error.message}); once more in a new browser`);
            await browser.close().catch(() => {});
            pageErrors.length = 0;
            await attempt();
        }
    })().then(
        async () => {
            await browser.close();
            await server.close();
            console.log('passed');
        },
        async (error) => {
            console.log(`FAILED: ${error && error.stack ? error.stack : error}`);
            if (browser) await browser.close();
            if (server) await server.close();
            process.exit(1);
        });
}

// An 8-bit RGB or RGBA PNG without interlacing (what morva-render writes) as
// {width, height, rgb}.
function readPngRgb(file) {
    const bytes = fs.readFileSync(file);
    let at = 8;
    let width = 0, height = 0, channels = 0;
    const data = [];
    while (at < bytes.length) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            check(body[8] === 8 && (body[9] === 2 || body[9] === 6) && body[12] === 0, `${file}: not 8-bit RGB`);
            channels = body[9] === 2 ? 3 : 4;
        } else if (type === 'IDAT') {
            data.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? rows[y * stride + i - channels] : 0;
            const up = y > 0 ? rows[(y - 1) * stride + i] : 0;
            const corner = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
            let predictor = 0;
            if (filter === 1) predictor = left;
            else if (filter === 2) predictor = up;
            else if (filter === 3) predictor = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - corner;
                const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
                predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
            }
            rows[y * stride + i] = (line[i] + predictor) & 0xFF;
        }
    }
    const rgb = Buffer.alloc(width * height * 3);
    for (let p = 0; p < width * height; ++p) rows.copy(rgb, p * 3, p * channels, p * channels + 3);
    return { width, height, rgb };
}

// Runs morva-render (the native offline renderer) in `folder` with the
// arguments: {status, stdout, stderr}.
function runRender(folder, args) {
    const render = process.env.MORVA_RENDER;
    check(render && fs.existsSync(render), 'MORVA_RENDER must name the built morva-render');
    const result = spawnSync(render, ['--data', folder, '--quiet', ...args], { encoding: 'utf8' });
    return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

function check(condition, what) {
    if (!condition) throw new Error(what);
}

module.exports = {
    readPngRgb, runRender, serveFolder, launchBrowser, newPage, openShow, showState, setPageHidden, checkHiddenStandsStill, sleep, waitForState,
    webFolderOrSkip, runTest, check, SHOW_TICKS, PART_START_TICKS,
};
