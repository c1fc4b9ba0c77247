// The player: pause and jumps asked of the show, the controls over the picture (buttons and the timeline), full screen and the system's media controls.
import { KEY, keys, morva, options } from './state.js';
import { sound } from './sound.js';

// How long the controls stay after the last tap, click or pointer move.
const CONTROLS_SECONDS = 3;
// Two taps this close in time (ms) make a double tap; so a press on the
// controls this soon after they came up is taken for the second tap of a
// double tap on the picture that brought them, not for a press of a control.
export const DOUBLE_TAP_MS = 350;

const stage = document.getElementById('stage');
const controls = document.getElementById('controls');
const timeline = document.getElementById('timeline');
const timelineFill = document.getElementById('timeline-fill');
const timelineTime = document.getElementById('timeline-time');
const playButton = document.getElementById('play');
const fullscreenButton = document.getElementById('fullscreen');

const clockText = (seconds) => {
    const whole = Math.floor(seconds);
    return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
};

export const player = {
    jump: -1,          // ticks of a jump asked for, -1 for none
    pausing: false,    // a pause asked for and not yet seen
    controlsTimer: 0,  // while the controls are up after a tap, a click or a pointer move
    dragging: false,   // the timeline held by a finger or the mouse
    shownAt: -Infinity,  // performance.now() when the controls last came up
    shownSecond: -1,   // the whole second the timeline last showed
    mediaUpdated: 0,
    showSeconds: 0,    // the show's length, which the show tells before its first frame

    // The show's length and where its parts start (ticks), for the timeline
    // and its marks.
    learnShowTimes(lengthTicks, partStartTicks) {
        this.showSeconds = lengthTicks / 100;
        timeline.setAttribute('aria-valuemax', String(Math.floor(this.showSeconds)));
        const track = document.getElementById('timeline-track');
        for (const mark of track.querySelectorAll('.timeline-mark')) mark.remove();
        for (const start of partStartTicks) {
            const mark = document.createElement('div');
            mark.className = 'timeline-mark';
            mark.style.left = `${start / lengthTicks * 100}%`;
            track.appendChild(mark);
        }
        this.shownSecond = -1;
        this.showTime(morva.time);
    },
    takeJump() {
        const jump = this.jump;
        this.jump = -1;
        return jump;
    },
    jumpTo(seconds) {
        this.jump = Math.max(0, Math.min(Math.round(seconds * 100), Math.round(this.showSeconds * 100) - 1));
        this.showTime(this.jump / 100);
    },
    // A key for the show while it plays: a jump, the pause, the end.
    press(code) {
        if (morva.state === 'playing') keys.push(code);
    },
    togglePause(wanted) {
        if (morva.state !== 'playing' || this.pausing || morva.paused === wanted) return;
        this.pausing = true;
        keys.push(KEY.space);
    },
    // The show's report after each frame: paused or not, and its moment.
    update(paused, ticks) {
        if (paused !== morva.paused) {
            this.pausing = false;
            playButton.setAttribute('aria-label', paused ? 'Play' : 'Pause');
            playButton.classList.toggle('paused', paused);
        }
        morva.paused = paused;
        morva.time = ticks / 100;
        if (!this.dragging) this.showTime(morva.time);
        this.showControls(paused || this.controlsTimer !== 0 || this.dragging);
        this.updateMediaSession();
    },
    showTime(seconds) {
        timelineFill.style.width = `${Math.min(100, (100 * seconds) / this.showSeconds)}%`;
        const second = Math.floor(seconds);
        if (second === this.shownSecond) return;
        this.shownSecond = second;
        timelineTime.textContent = `${clockText(seconds)} / ${clockText(this.showSeconds)}`;
        timeline.setAttribute('aria-valuenow', String(second));
        timeline.setAttribute('aria-valuetext', `${clockText(seconds)} of ${clockText(this.showSeconds)}`);
    },
    // Only while the show plays: after its end they go for good.
    showControls(shown) {
        const up = shown && morva.state === 'playing';
        if (up && !this.controlsShown()) this.shownAt = performance.now();
        controls.classList.toggle('shown', up);
    },
    // Whether a press on a control counts: from the keyboard always, from a
    // pointer once the controls have settled.
    takesPress(event) {
        return event.detail === 0 || performance.now() - this.shownAt >= DOUBLE_TAP_MS;
    },
    // Shows the controls for a few seconds (longer while paused or dragged).
    showControlsForAWhile() {
        if (morva.state !== 'playing') return;
        clearTimeout(this.controlsTimer);
        this.showControls(true);
        this.controlsTimer = setTimeout(() => {
            this.controlsTimer = 0;
            this.showControls(morva.paused || this.dragging);
        }, CONTROLS_SECONDS * 1000);
    },
    controlsShown() {
        return controls.classList.contains('shown');
    },
    updateMediaSession() {
        if (!('mediaSession' in navigator)) return;
        navigator.mediaSession.playbackState = morva.paused ? 'paused' : 'playing';
        const now = performance.now();
        if (now - this.mediaUpdated < 1000 || !navigator.mediaSession.setPositionState) return;
        this.mediaUpdated = now;
        try {
            navigator.mediaSession.setPositionState({
                duration: this.showSeconds, playbackRate: 1, position: Math.min(morva.time, this.showSeconds),
            });
        } catch (e) {
            // A browser that takes no position: the controls work without it.
        }
    },
};

// ------------------------------------------------------------ full screen

// The stage (picture and controls) in full screen, where the browser can
// (not the iPhone's, which gives it to videos only): otherwise the button is
// not shown.
const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
const canFullscreen = () => Boolean(stage.requestFullscreen || stage.webkitRequestFullscreen);

export function toggleFullscreen() {
    if (fullscreenElement()) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (stage.requestFullscreen) {
        stage.requestFullscreen().catch(() => {});
    } else if (stage.webkitRequestFullscreen) {
        stage.webkitRequestFullscreen();
    }
}

function setUpFullscreenButton() {
    fullscreenButton.hidden = !canFullscreen();
    const changed = () => {
        const on = fullscreenElement() !== null;
        fullscreenButton.setAttribute('aria-label', on ? 'Leave full screen' : 'Full screen');
        fullscreenButton.classList.toggle('on', on);
    };
    document.addEventListener('fullscreenchange', changed);
    document.addEventListener('webkitfullscreenchange', changed);
}

// ------------------------------------------------------------ the controls

function setUpControls() {
    const buttons = {
        back: () => player.press(KEY.back),
        play: () => player.togglePause(!morva.paused),
        on: () => player.press(KEY.on),
        fullscreen: toggleFullscreen,
        end: () => player.press(KEY.escape),
    };
    for (const [id, action] of Object.entries(buttons)) {
        document.getElementById(id).addEventListener('click', (event) => {
            if (!player.takesPress(event)) return;
            action();
            player.showControlsForAWhile();
            // Pressed by a finger or the mouse, the button gives the keys
            // back to the show (Space pauses, not presses it again).
            if (event.detail > 0) event.currentTarget.blur();
        });
    }
    // Keyboard focus on a control brings the controls up.
    controls.addEventListener('focusin', () => player.showControlsForAWhile());

    const track = document.getElementById('timeline-track');
    // A press on the timeline jumps there, and a drag follows the pointer.
    const seekAt = (event) => {
        const box = track.getBoundingClientRect();
        player.jumpTo((Math.max(0, Math.min(event.clientX - box.left, box.width)) / box.width) * player.showSeconds);
    };
    timeline.addEventListener('pointerdown', (event) => {
        if (morva.state !== 'playing' || options.virtualClock || !player.takesPress({ detail: 1 })) return;
        player.dragging = true;
        timeline.setPointerCapture(event.pointerId);
        seekAt(event);
        player.showControlsForAWhile();
    });
    timeline.addEventListener('pointermove', (event) => {
        if (player.dragging) seekAt(event);
    });
    const release = () => {
        if (!player.dragging) return;
        player.dragging = false;
        player.showControlsForAWhile();
    };
    timeline.addEventListener('pointerup', release);
    timeline.addEventListener('pointercancel', release);
    // As a slider: up and down move it 5 s too (left, right and Home are the
    // show's own keys, wherever the focus is).
    timeline.addEventListener('keydown', (event) => {
        const code = { ArrowUp: KEY.on, ArrowDown: KEY.back }[event.key];
        if (code === undefined) return;
        player.press(code);
        event.preventDefault();
    });
}

function setUpMediaSession() {
    if (!('mediaSession' in navigator)) return;
    const session = navigator.mediaSession;
    if (window.MediaMetadata) {
        session.metadata = new MediaMetadata({ title: 'morva', artist: 'the morva team' });
    }
    const handlers = {
        play: () => player.togglePause(false),
        pause: () => player.togglePause(true),
        seekbackward: () => player.press(KEY.back),
        seekforward: () => player.press(KEY.on),
        seekto: (details) => player.jumpTo(details.seekTime),
    };
    for (const [action, handler] of Object.entries(handlers)) {
        try {
            session.setActionHandler(action, (details) => {
                if (morva.state === 'playing') handler(details);
            });
        } catch (e) {
            // An action this browser does not know.
        }
    }
}

// Animation frames stop in a hidden page; the show's clock stops with them,
// and the show stays paused until the viewer resumes it.
document.addEventListener('visibilitychange', () => {
    if (morva.state !== 'playing' || options.virtualClock) return;
    if (document.hidden) {
        sound.pause();
        player.togglePause(true);
    }
});

setUpFullscreenButton();
setUpControls();
setUpMediaSession();
