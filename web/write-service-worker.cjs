// Writes FOLDER/service-worker.js: the page's worker with the list of every file of the bundle in FOLDER and their hashes.
//
// Usage: node web/write-service-worker.cjs FOLDER
// Run by scripts/build-web.sh once every file is in the folder, so that any
// file added to the bundle is kept for offline visits as well. The same
// files give the same worker, byte for byte.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const WORKER = 'service-worker.js';

function filesOf(folder, prefix = '') {
    const names = [];
    for (const entry of fs.readdirSync(path.join(folder, prefix), { withFileTypes: true })) {
        const name = prefix ? `${prefix}/${entry.name}` : entry.name;
        if (entry.isDirectory()) names.push(...filesOf(folder, name));
        else if (entry.isFile() && name !== WORKER) names.push(name);
    }
    return names;
}

const folder = process.argv[2];
if (process.argv.length !== 3 || !fs.existsSync(path.join(folder || '', 'index.html'))) {
    console.error('usage: node web/write-service-worker.cjs FOLDER (a web bundle with its index.html)');
    process.exit(2);
}
const files = {};
for (const name of filesOf(folder).sort()) {
    files[name] = crypto.createHash('sha256').update(fs.readFileSync(path.join(folder, name))).digest('hex');
}
const version = crypto.createHash('sha256').update(JSON.stringify(files)).digest('hex').slice(0, 16);
const bundle = JSON.stringify({ version, files }, null, 4);
const worker = fs.readFileSync(path.join(__dirname, WORKER), 'utf8');
fs.writeFileSync(path.join(folder, WORKER),
    `// Written by scripts/build-web.sh: the bundle this worker keeps.\nconst BUNDLE = ${bundle};\n\n${worker}`);
