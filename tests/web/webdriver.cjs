// WebKit for the browser tests: WebKitWebDriver (Debian's webkit2gtk-driver) under a virtual X server, driven over plain W3C WebDriver, behind the few page operations the tests use.
//
// A page is a window of one WebDriver session, with puppeteer's names for what
// the tests call: goto, evaluate, waitForFunction, click, keyboard.press,
// mouse, setViewport, close. WebDriver runs no script before a page's own,
// so there is no evaluateOnNewDocument, and its touch actions reach WebKitGTK
// as the mouse, so there is no touchscreen.
'use strict';
const fs = require('fs');
const net = require('net');
const { spawn } = require('child_process');

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
// Puppeteer's key names as WebDriver's key values.
const KEYS = {
    Escape: '\uE00C', Enter: '\uE007', ' ': '\uE00D', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010',
    Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
};

// The MiniBrowser WebKitGTK ships for automation, where the system has it.
function webkitBrowser() {
    if (process.env.MORVA_WEBKIT_BROWSER) return process.env.MORVA_WEBKIT_BROWSER;
    for (const lib of fs.existsSync('/usr/lib') ? fs.readdirSync('/usr/lib') : []) {
        for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
            const file = `/usr/lib/${lib}/${api}/MiniBrowser`;
            if (fs.existsSync(file)) return file;
        }
    }
    return null;
}

const freePort = () => new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
        const { port } = server.address();
        server.close(() => resolve(port));
    });
});

// A virtual X server of its own: resolves to {display, process}.
function startXvfb() {
    return new Promise((resolve, reject) => {
        const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
            { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
        let text = '';
        xvfb.on('error', reject);
        xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with status ${code}`)));
        xvfb.stdio[3].on('data', (chunk) => {
            text += chunk;
            if (text.includes('\n')) resolve({ display: `:${text.trim()}`, process: xvfb });
        });
    });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class WebDriverError extends Error {}

// The session's commands: command('POST', 'url', {...}) is POST /session/ID/url.
function client(base) {
    const request = async (method, path, body) => {
        const response = await fetch(base + path, {
            method, headers: { 'Content-Type': 'application/json; charset=utf-8' },
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const answer = await response.json();
        if (!response.ok) {
            const value = answer.value || {};
            throw new WebDriverError(`${method} ${path}: ${value.error}: ${value.message}`);
        }
        return answer.value;
    };
    return request;
}

class Page {
    constructor(browser, handle) {
        this.browser = browser;
        this.handle = handle;
        this.keyboard = { press: (key) => this.press(key) };
        this.mouse = {
            click: (x, y, options = {}) => this.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
                ...Array.from({ length: options.count || 1 }, () => [
                    { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]).flat()]),
            move: (x, y) => this.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 50 }]),
            down: () => this.pointer([{ type: 'pointerDown', button: 0 }]),
            up: () => this.pointer([{ type: 'pointerUp', button: 0 }]),
        };
        this.touchscreen = null;
        this.closed = false;
    }

    // Every command goes to this page's tab.
    async command(method, path, body) {
        if (this.browser.current !== this.handle) {
            await this.browser.command('POST', '/window', { handle: this.handle });
            this.browser.current = this.handle;
        }
        return this.browser.command(method, path, body);
    }

    async goto(url) {
        await this.command('POST', '/url', { url });
        // The driver may answer while a new window's first, blank document
        // is still there: the page is waited for.
        const wanted = new URL(url).href;
        await this.waitForFunction((href) => location.href === href && document.readyState === 'complete',
            { timeout: 60000, polling: 50 }, wanted);
        // Uncaught errors from here on, kept for the test's end.
        await this.evaluate(() => {
            window.morvaPageErrors = [];
            window.addEventListener('error', (event) => window.morvaPageErrors.push(event.message));
        });
    }

    on() {}

    // The window made as large as the page should see it, its frame added,
    // as far as the window can be (MiniBrowser's is at least 447 px wide).
    async setViewport({ width, height }) {
        await this.command('POST', '/window/rect', { width, height });
        const inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
        await this.command('POST', '/window/rect', { width: 2 * width - inner[0], height: 2 * height - inner[1] });
    }

    // The function's result, run in the page with the arguments (as JSON);
    // a promise it returns is awaited.
    evaluate(fn, ...args) {
        return this.command('POST', '/execute/sync', { script: `return (${fn}).apply(null, arguments);`, args });
    }

    async waitForFunction(fn, options = {}, ...args) {
        const until = Date.now() + (options.timeout === undefined ? 30000 : options.timeout);
        const polling = typeof options.polling === 'number' ? options.polling : 100;
        // WebKit's driver now and then fails a script with an "unknown
        // error" and no message while the page is busy (a show drawing on the
        // virtual clock as fast as it can): a poll that fails so is tried
        // again, a few times in a row at most.
        let failedPolls = 0;
        for (;;) {
            let value;
            try {
                value = await this.evaluate(fn, ...args);
                failedPolls = 0;
            } catch (error) {
                if (!(error instanceof WebDriverError) || !/: unknown error:/.test(error.message) || ++failedPolls > 5) {
                    throw error;
                }
            }
            if (value) return value;
            if (Date.now() > until) throw new Error(`Waiting failed: ${options.timeout} ms exceeded`);
            await sleep(polling);
        }
    }

    evaluateOnNewDocument() {
        throw new Error('WebDriver runs no script before the page\'s own');
    }

    async pointer(actions) {
        await this.command('POST', '/actions',
            { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
    }

    async click(selector, options = {}) {
        const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
        const presses = Array.from({ length: options.count || 1 }, () => [
            { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]).flat();
        await this.pointer([{ type: 'pointerMove', origin: { [ELEMENT]: element[ELEMENT] }, x: 0, y: 0 }, ...presses]);
    }

    async press(key) {
        const value = KEYS[key] || key;
        await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard',
            actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }] });
    }

    // The page's uncaught errors since it was opened.
    errors() {
        return this.evaluate(() => window.morvaPageErrors || []).catch(() => []);
    }

    async close() {
        this.browser.pageErrors.push(...await this.errors());
        this.closed = true;
        await this.command('DELETE', '/window');
        // WebDriver opens windows from a current one: the first, always there.
        await this.browser.command('POST', '/window', { handle: this.browser.first });
        this.browser.current = this.browser.first;
    }
}

// WebKit through WebKitWebDriver: resolves to a browser with newPage() and
// close(), as puppeteer's.
async function launchWebKit(driver) {
    const minibrowser = webkitBrowser();
    if (!minibrowser) throw new Error('no MiniBrowser of WebKitGTK found (MORVA_WEBKIT_BROWSER names one)');
    const xvfb = await startXvfb();
    const port = await freePort();
    const webdriver = spawn(driver, [`--port=${port}`], {
        stdio: 'ignore', env: { ...process.env, DISPLAY: xvfb.display },
    });
    const stop = () => {
        webdriver.kill();
        xvfb.process.kill();
    };
    try {
        const base = `http://127.0.0.1:${port}`;
        const request = client(base);
        for (let tries = 0; ; ++tries) {
            try {
                if ((await request('GET', '/status')).ready) break;
            } catch (e) {
                if (tries > 100) throw new Error(`${driver} did not answer on port ${port}`);
            }
            await sleep(100);
        }
        const session = await request('POST', '/session', { capabilities: { alwaysMatch: {
            'webkitgtk:browserOptions': { binary: minibrowser, args: ['--automation'] },
        } } });
        const command = (method, path, body) => request(method, `/session/${session.sessionId}${path}`, body);
        // The first window stays open, blank, for the session's life. Each page
        // has a window of its own: a tab in the background would draw nothing.
        const first = await command('GET', '/window');
        const browser = {
            command, first, current: first, pageErrors: [], pages: [],
            // The uncaught errors of every page, closed or still open.
            async collectPageErrors() {
                const errors = [...browser.pageErrors];
                for (const page of browser.pages) if (!page.closed) errors.push(...await page.errors());
                return errors;
            },
            async newPage() {
                const { handle } = await command('POST', '/window/new', { type: 'window' });
                const page = new Page(browser, handle);
                browser.pages.push(page);
                return page;
            },
            async close() {
                await request('DELETE', `/session/${session.sessionId}`).catch(() => {});
                stop();
            },
        };
        return browser;
    } catch (e) {
        stop();
        throw e;
    }
}

module.exports = { launchWebKit };
