// What goes wrong is shown on the page with the show's own message and
// status: a damaged or missing archive, a missing soundtrack, a browser
// without WebAssembly.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness.cjs');

// Each case changes a copy of the web folder.
const CASES = [
    {
        name: 'archive cut short',
        change: (dir) => fs.truncateSync(path.join(dir, 'morva.dat'), 100),
    },
    {
        name: 'picture damaged',
        // The signature of the archive's first picture overwritten.
        change: (dir) => {
            const file = path.join(dir, 'morva.dat');
            const bytes = fs.readFileSync(file);
            for (let i = 0; i < bytes.readInt32LE(0); ++i) {
                const entry = 4 + i * 19;
                if (!/\.png\0/.test(bytes.toString('latin1', entry, entry + 15))) continue;
                bytes.fill(0x55, bytes.readUInt32LE(entry + 15), bytes.readUInt32LE(entry + 15) + 8);
                break;
            }
            fs.writeFileSync(file, bytes);
        },
    },
    { name: 'archive missing', change: (dir) => fs.rmSync(path.join(dir, 'morva.dat')) },
    { name: 'soundtrack missing', change: (dir) => fs.rmSync(path.join(dir, 'morva.mp3')) },
];

h.runTest(async ({ browser, folder, browserName }) => {
    for (const c of CASES) {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morva-web-fault-'));
        try {
            fs.cpSync(folder, dir, { recursive: true });
            c.change(dir);
            const native = h.runRender(dir, ['--limit', '50']);
            // The native program's note of where it looked for its data has no
            // counterpart on the page, which is given its folder.
            const notes = native.stderr.split('\n').filter((line) => !line.startsWith('morva-render: no morva.dat in '));
            const expected = [native.stdout, notes.join('\n')].filter((s) => s.trim() !== '').join('\n').trim();
            h.check(native.stdout.indexOf('m o r v a') < 0, `${c.name}: the native show did not fail`);
            const server = await h.serveFolder(dir);
            try {
                const page = await h.openShow(browser, server.url, { autostart: '1', clock: 'virtual', limit: '50' });
                const end = await h.waitForState(page, ['ended', 'error'], 120);
                const shown = await page.evaluate(() => document.getElementById('message').textContent);
                console.log(`${c.name}: ${JSON.stringify(end.error)}, status ${end.status}`);
                h.check(end.state === 'error', `${c.name}: state ${end.state}`);
                h.check(end.status === native.status, `${c.name}: status ${end.status}, native ${native.status}`);
                h.check(end.error === expected, `${c.name}: message ${JSON.stringify(end.error)}, ` +
                    `native ${JSON.stringify(expected)}`);
                h.check(shown === end.error, `${c.name}: the message is not on the page`);
                await page.close();
            } finally {
                await server.close();
            }
        } finally {
            fs.rmSync(dir, { recursive: true, force: true });
        }
    }

    if (browserName === 'webkit') {
        console.log('without WebAssembly: not tried, WebDriver runs no script before the page\'s own');
        return;
    }
    const server = await h.serveFolder(folder);
    try {
        const page = await h.newPage(browser);
        await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
        await page.goto(`${server.url}index.html`);
        const end = await h.waitForState(page, ['error'], 30);
        const shown = await page.evaluate(() => document.getElementById('message').textContent);
        h.check(/WebAssembly/.test(end.error) && shown === end.error, 'no message without WebAssembly');
    } finally {
        await server.close();
    }
});
