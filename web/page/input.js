// Keys and touch: the keyboard for the show, taps and double taps on the picture, the mouse's double click, and the start screen's hints for each.
import { KEY, keys, morva } from './state.js';
import { DOUBLE_TAP_MS, player, toggleFullscreen } from './player.js';

// The player's keys that are no character.
const NAMED_KEYS = { ArrowLeft: KEY.back, ArrowRight: KEY.on, PageUp: KEY.previousPart, PageDown: KEY.nextPart,
    Home: KEY.start };
// Two taps this close in place (CSS px) make a double tap, if close enough in
// time (DOUBLE_TAP_MS); a press that moves farther or lasts longer is no tap.
const TAP_SLOP_PX = 24;
const TAP_MS = 500;

const stage = document.getElementById('stage');
const canvas = document.getElementById('screen');
const controls = document.getElementById('controls');

const keysHint = document.getElementById('keys-hint');
const touchHint = document.getElementById('touch-hint');

// Whether the viewer has a keyboard, a mouse or a finger, as far as the
// browser tells: a fine pointer (mouse, touchpad) comes with a keyboard; a
// coarse one, or touch points, is a touch screen. A key pressed shows the
// keys' hint in any case.
const hasTouch = () => matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
const hasKeyboard = () => matchMedia('(any-pointer: fine)').matches || !hasTouch();
export const touchFirst = () => matchMedia('(pointer: coarse)').matches || (hasTouch() && !hasKeyboard());

export function showStartHints() {
    keysHint.hidden = !hasKeyboard();
    touchHint.hidden = !hasTouch();
}

document.addEventListener('keydown', (event) => {
    keysHint.hidden = false;
    if (event.key === 'f' || event.key === 'F') toggleFullscreen();
    if (morva.state !== 'playing') return;
    // A focused button takes its own Space and Enter.
    if ((event.key === ' ' || event.key === 'Enter') && event.target instanceof HTMLButtonElement) return;
    if (event.key === 'Escape') {
        keys.push(KEY.escape);
        event.preventDefault();
    } else if (NAMED_KEYS[event.key] !== undefined) {
        keys.push(NAMED_KEYS[event.key]);
        event.preventDefault();
    } else if (event.key.length === 1 && event.key.charCodeAt(0) < 256) {
        keys.push(event.key.charCodeAt(0));
        if (event.key === ' ') event.preventDefault();
    }
});

// ------------------------------------------------------------ pointers on the picture

// The mouse shows the controls as it moves or clicks; a tap (a finger or a pen) shows
// them, and a second tap soon after on the left or right third of the
// picture jumps 5 s back or on. The controls themselves take their own taps.
let lastPointer = 'mouse';
let press = null;    // {x, y, at} of the finger down on the picture
let lastTap = null;  // {x, y, at} of the last tap

stage.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') player.showControlsForAWhile();
});
stage.addEventListener('pointerdown', (event) => {
    lastPointer = event.pointerType;
    press = event.pointerType !== 'mouse' && !controls.contains(event.target) ?
        { x: event.clientX, y: event.clientY, at: event.timeStamp } : null;
});
stage.addEventListener('pointercancel', () => {
    press = null;
});
stage.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse') player.showControlsForAWhile();
    if (!press || event.pointerType === 'mouse') return;
    const tap = { x: event.clientX, y: event.clientY, at: event.timeStamp };
    const moved = Math.hypot(tap.x - press.x, tap.y - press.y);
    const held = tap.at - press.at;
    press = null;
    if (moved > TAP_SLOP_PX || held > TAP_MS) return;
    const double = lastTap !== null && tap.at - lastTap.at < DOUBLE_TAP_MS &&
        Math.hypot(tap.x - lastTap.x, tap.y - lastTap.y) < 3 * TAP_SLOP_PX;
    lastTap = double ? null : tap;
    player.showControlsForAWhile();
    if (!double) return;
    const box = canvas.getBoundingClientRect();
    if (tap.x < box.left + box.width / 3) player.press(KEY.back);
    else if (tap.x > box.left + (2 * box.width) / 3) player.press(KEY.on);
});
// The mouse's double click toggles full screen (a double tap jumps instead,
// and its full screen is a button).
canvas.addEventListener('dblclick', () => {
    if (lastPointer === 'mouse') toggleFullscreen();
});
