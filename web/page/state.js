// What the page's parts share: window.morva (how the show is doing), the URL's options, the show's key queue and the messages over the picture.
//
// URL parameters: clock=virtual runs the virtual clock of morva-render (no
// sound, as fast as the page draws, every frame drawn); fps=N its frame rate
// (default 60); limit=N ends the show before frame N, as Escape would;
// autostart=1 skips the click; keep=F1,F2,... keeps a copy of the canvas
// after those frames (counted from 0, as morva-render names them) in
// window.morva.kept, RGBA; t=TIME (seconds or m:ss) starts the show at that
// moment (on the virtual clock: the frames from there on, numbered as in a
// whole run).

export const WIDTH = 640;
export const HEIGHT = 480;

const params = new URLSearchParams(location.search);
const wholeNumber = (name, fallback) => {
    const text = params.get(name);
    return text !== null && /^[0-9]+$/.test(text) && Number(text) > 0 ? Number(text) : fallback;
};
export const options = {
    virtualClock: params.get('clock') === 'virtual',
    framesPerSecond: wholeNumber('fps', 60),
    frameLimit: wholeNumber('limit', -1),
    autostart: params.get('autostart') === '1',
    keep: new Set((params.get('keep') || '').split(',').filter((f) => /^[0-9]+$/.test(f)).map(Number)),
    startTime: params.get('t') || '',
};

// What tests and curious people read.
export const morva = (window.morva = {
    state: 'loading',  // loading, waiting, playing, ended, error
    frame: 0,          // frames drawn
    part: 0,
    tick: 0,
    clock: '',         // what the show's time follows: sound (the sound played), silent (real time, no
                       // sound output), virtual (clock=virtual)
    audioTime: 0,      // seconds of sound played
    underruns: 0,      // times the sound ran out while the show fed it
    underrunSeconds: 0,  // the silence those left
    exitText: '',
    error: '',
    status: null,      // the exit status the native program would give
    kept: {},          // frame: RGBA pixels, for the frames asked for with keep=
    paused: false,     // the player's pause (Space, the controls, the media controls, a hidden page)
    time: 0,           // the show's moment in seconds: the time its sound has played
});

// The keys the show reads next, as its keyboard codes them (video/keyboard.h).
export const keys = [];
export const KEY = { escape: 27, space: 32, back: 0x100, on: 0x101, previousPart: 0x102, nextPart: 0x103, start: 0x104 };

const overlay = document.getElementById('overlay');
const message = document.getElementById('message');
const notice = document.getElementById('notice');

export function showMessage(text, isError) {
    message.textContent = text;
    message.classList.toggle('error', isError);
    message.hidden = false;
}

export function fail(text) {
    if (morva.state === 'ended' || morva.state === 'error') return;
    morva.state = 'error';
    morva.error = text;
    overlay.hidden = true;
    document.getElementById('controls').classList.remove('shown');
    showMessage(text, true);
}

// A line at the foot of the page, under the show and out of its way.
export function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
}

// The show's exit ends its code with an ExitStatus exception: not a failure.
export const isExit = (error) => error && error.name === 'ExitStatus';
export const describe = (error) => (error && error.message ? error.message : String(error));
