// The morva web page: loads the show's data, starts the WebAssembly show on a click or a tap (browsers allow sound only after a gesture) and is its platform.
//
// The parts: state.js (window.morva, the URL's options, the key queue),
// loading.js (the data), sound.js (the clock and the sound), player.js (pause,
// jumps and the controls), input.js (keys and touch). The service worker
// (service-worker.js, written by scripts/build-web.sh) keeps the page for
// visits without the server.
import { HEIGHT, WIDTH, describe, fail, isExit, keys, morva, options, showMessage } from './state.js';
import { loadShowData } from './loading.js';
import { sound } from './sound.js';
import { player } from './player.js';
import { showStartHints, touchFirst } from './input.js';

const canvas = document.getElementById('screen');
const overlay = document.getElementById('overlay');
const statusLine = document.getElementById('status');

// Calls back at the next turn of the browser's event loop, without
// waiting for the display.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => waiting.shift()();
function afterThisTurn(callback) {
    waiting.push(callback);
    channel.port2.postMessage(0);
}

// The show goes on inside wakeUp until it yields again, or ends: its
// exit() unwinds its code with an ExitStatus thrown out of wakeUp, which
// is caught here as the end it is (onExit has reported it), instead of
// being left to the browser as an uncaught error.
function resumeShow(wakeUp) {
    try {
        wakeUp();
    } catch (e) {
        if (!isExit(e)) fail(`The show stopped: ${describe(e)}`);
    }
}

let soundtrack = null;  // decoded PCM bytes
let ending = null;      // {status, errorCode} as the show reports its end
const output = [];  // bytes the show writes to its standard output
const errors = [];  // and to its error output
let drawContext = null;
let picture = null;

// What the show's web back ends call (src/**/*_web.cpp).
const platform = {
    virtualFramesPerSecond: () => (options.virtualClock ? options.framesPerSecond : 0),
    frameLimit: () => options.frameLimit,
    nextFrame(wakeUp) {
        const resume = () => resumeShow(wakeUp);
        if (options.virtualClock) afterThisTurn(resume);
        else requestAnimationFrame(resume);
    },
    frameEntered(part, tick) {
        morva.part = part;
        morva.tick = tick;
    },
    frameDone() {
        if (options.keep.has(morva.frame)) morva.kept[morva.frame] = picture.data.slice();
        morva.frame += 1;
        morva.audioTime = sound.playedSeconds();
    },
    showEnding(status, errorCode) {
        ending = { status, errorCode };
    },
    canvasOpen() {
        drawContext = canvas.getContext('2d');
        if (!drawContext) return false;
        picture = drawContext.createImageData(WIDTH, HEIGHT);
        return true;
    },
    canvasDraw(rgba) {
        picture.data.set(rgba);
        drawContext.putImageData(picture, 0, 0);
    },
    nextKey: () => (keys.length ? keys.shift() : 0),
    audioFeed: (samples) => sound.feed(samples),
    audioQueued: () => sound.queuedBytes(),
    audioClose: () => sound.close(),
    soundClockSeconds: () => sound.clockSeconds(),
    soundtrackBytes: () => (soundtrack ? soundtrack.length : 0),
    soundtrackCopy(to, from) {
        to.set(soundtrack.subarray(from, from + to.length));
    },
    startTime: () => options.startTime,
    takeJump: () => player.takeJump(),
    playerState: (paused, ticks) => player.update(paused, ticks),
    showTimes: (length, partStarts) => player.learnShowTimes(length, partStarts),
    audioPause: (paused) => sound.hold(paused),
    audioClear: () => sound.drop(),
};

function finish(status) {
    if (morva.state === 'ended' || morva.state === 'error') return;
    morva.status = status;
    player.showControls(false);
    const failed = status !== 0 || (ending !== null && ending.errorCode !== 0);
    const decode = (bytes) => new TextDecoder().decode(new Uint8Array(bytes));
    const text = decode(output);
    if (failed) {
        const all = [text, decode(errors)].filter((s) => s.trim() !== '').join('\n').trim();
        fail(all || `The show ended with status ${status}.`);
        return;
    }
    morva.state = 'ended';
    morva.exitText = text;
    showMessage(text, false);
}

function start(data, mp3) {
    if (morva.state !== 'waiting' && morva.state !== 'loading') return;
    overlay.hidden = true;
    morva.state = 'playing';
    if (options.virtualClock) morva.clock = 'virtual';
    else sound.create();
    const module = {
        morvaPage: platform,
        preRun: [() => {
            // Standard output and error byte by byte, as the show wrote them.
            module.FS.init(null, (byte) => output.push(byte), (byte) => errors.push(byte));
            if (data) module.FS.writeFile('/morva.dat', data);
            if (mp3) module.FS.writeFile('/morva.mp3', mp3);
        }],
        onExit: finish,
        onAbort: (what) => fail(`The show stopped: ${what}`),
    };
    createMorva(module).catch((e) => {
        if (!isExit(e)) fail(`The show could not start: ${describe(e)}`);
    });
}

// Keeps the page, the show and its data for visits without the server, where
// the browser allows service workers (a secure origin: HTTPS or localhost).
// Asked once the data is loaded, so that the worker finds it in the
// browser's cache instead of loading it a second time.
function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('service-worker.js').catch(() => {
        // Not kept: the page still plays from the server.
    });
}

async function load() {
    showStartHints();
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
        fail('This browser cannot run WebAssembly, which the show needs.');
        return;
    }
    if (typeof createMorva !== 'function' || !window['mpg123-decoder']) {
        fail('The show\'s code (morva.js, mpg123-decoder.min.js) did not load.');
        return;
    }
    const loaded = await loadShowData();
    soundtrack = loaded.soundtrack;
    keepForOffline();
    const go = () => start(loaded.data, loaded.mp3);
    if (options.autostart) {
        go();
        return;
    }
    morva.state = 'waiting';
    statusLine.textContent = touchFirst() ? 'tap to start' : 'click to start';
    overlay.addEventListener('click', go, { once: true });
    // Enter or Space starts it from the keyboard.
    document.addEventListener('keydown', (event) => {
        if (morva.state === 'waiting' && (event.key === 'Enter' || event.key === ' ')) {
            event.preventDefault();
            go();
        }
    });
}

window.addEventListener('error', (event) => {
    if (!isExit(event.error)) fail(`The page failed: ${event.message}`);
});
window.addEventListener('unhandledrejection', (event) => {
    if (isExit(event.reason)) event.preventDefault();
    else fail(`The page failed: ${event.reason}`);
});
load().catch((e) => fail(`The show could not load: ${describe(e)}`));
