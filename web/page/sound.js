// The show's clock and sound: Web Audio plays the soundtrack's blocks, and a silent clock of real time takes over without a sound output.
import { morva, showNotice } from './state.js';

const RATE = 44100;

// The sound output counts as gone when its time stands still for this
// long while the show plays and is not paused (a context that never
// leaves "suspended", as in a browser with no sound device, or one that
// stops on the way); the show then goes on with a silent clock.
const SOUND_STALL_SECONDS = 2;

// Seconds of real time that stand still while stopped: the show's clock
// when no sound plays (the silent clock, as the native program's silent
// stream drains), and the measure of how long the show has played. Made
// stopped, reading fromSeconds; start and stop may come in any order,
// any number of times (a pause stops it, the end of the pause starts it).
function createRealTimeClock(fromSeconds) {
    let heldSeconds = fromSeconds;  // the reading at the last stop
    let startedAt = null;           // performance.now() at the last start, null while stopped
    return {
        start() {
            if (startedAt === null) startedAt = performance.now();
        },
        stop() {
            if (startedAt === null) return;
            heldSeconds = this.now();
            startedAt = null;
        },
        now() {
            return startedAt === null ? heldSeconds : heldSeconds + (performance.now() - startedAt) / 1000;
        },
    };
}

// Web Audio as the show's stream: each block an AudioBuffer played right
// after the one before. The show's clock is the AudioContext's (the
// sound played), which stands still while the show is paused. When the
// sound output does not start or stops (see SOUND_STALL_SECONDS), or the
// browser has no Web Audio, the show plays silently for the rest of its
// run: the blocks then play away on the silent clock, without a sound,
// as they would have on the context's, and a returning output is not
// taken up again (it would come back at an arbitrary point of the music).
export const sound = {
    context: null,      // null once silent
    silentClock: null,  // the show's clock once silent
    paused: false,
    // Real time while the show plays and is not paused, and on it the
    // last time the sound output's clock was seen to move.
    playingTime: createRealTimeClock(0),
    outputSeconds: -1,
    outputMovedAt: 0,
    nextStart: 0,  // where the next block starts, in the show's clock's seconds
    fedSeconds: 0,
    started: false,
    scheduled: [],  // the blocks not yet ended, so that a jump can drop them

    // Made in the click's own handler: some browsers let sound start
    // only there.
    create() {
        const Context = window.AudioContext || window.webkitAudioContext;
        try {
            if (Context) this.context = new Context({ sampleRate: RATE });
        } catch (e) {
            this.context = null;
        }
        this.playingTime.start();
        if (this.context) {
            morva.clock = 'sound';
            // Without a sound output the promise never settles, or fails:
            // the stall check sees to that case.
            this.context.resume().catch(() => {});
        } else {
            this.goSilent(0);
        }
    },
    // Seconds on the show's clock.
    clockSeconds() {
        if (this.context) this.checkOutput();
        return this.context ? this.context.currentTime : this.silentClock.now();
    },
    // Goes silent once the sound output's time has stood still too long.
    checkOutput() {
        const seconds = this.context.currentTime;
        const at = this.playingTime.now();
        if (seconds !== this.outputSeconds) {
            this.outputSeconds = seconds;
            this.outputMovedAt = at;
        } else if (at - this.outputMovedAt > SOUND_STALL_SECONDS) {
            this.goSilent(seconds);
        }
    },
    // The silent clock goes on from the sound output's last time, so the
    // blocks queued play away from there and the ticks do not jump.
    goSilent(fromSeconds) {
        this.leaveOutput(fromSeconds);
        if (!this.paused) this.silentClock.start();
        morva.clock = 'silent';
        showNotice('no sound output: playing silently');
    },
    // Closes the context (nothing more plays) and puts the silent clock
    // in its place, stopped at fromSeconds.
    leaveOutput(fromSeconds) {
        if (this.context) this.context.close().catch(() => {});
        this.context = null;
        this.silentClock = createRealTimeClock(fromSeconds);
    },
    pause() {
        if (this.paused) return;
        this.paused = true;
        this.playingTime.stop();
        if (this.context) this.context.suspend().catch(() => {});
        else this.silentClock.stop();
    },
    resume() {
        if (!this.paused) return;
        this.paused = false;
        this.playingTime.start();
        if (this.context) this.context.resume().catch(() => {});
        else this.silentClock.start();
    },
    feed(samples) {
        const frames = samples.length >> 1;
        if (frames === 0) return;
        const now = this.clockSeconds();
        if (this.started && this.nextStart < now) {
            morva.underruns += 1;
            morva.underrunSeconds += now - this.nextStart;
        }
        this.started = true;
        const start = Math.max(this.nextStart, now);
        if (this.context) this.play(samples, frames, start);
        this.nextStart = start + frames / RATE;
        this.fedSeconds += frames / RATE;
    },
    play(samples, frames, start) {
        const buffer = this.context.createBuffer(2, frames, RATE);
        const left = buffer.getChannelData(0);
        const right = buffer.getChannelData(1);
        for (let i = 0; i < frames; ++i) {
            left[i] = samples[2 * i] / 32768;
            right[i] = samples[2 * i + 1] / 32768;
        }
        const source = this.context.createBufferSource();
        source.buffer = buffer;
        source.connect(this.context.destination);
        source.start(start);
        this.keepScheduled(source);
    },
    queuedSeconds() {
        return this.started ? Math.max(0, this.nextStart - this.clockSeconds()) : 0;
    },
    queuedBytes() {
        return Math.floor(this.queuedSeconds() * RATE) * 4;  // whole sample frames of 4 bytes
    },
    playedSeconds() {
        return this.fedSeconds - this.queuedSeconds();
    },
    // The end of the show: no more sound, and the clock stands still.
    close() {
        if (this.context) this.leaveOutput(this.context.currentTime);
        else if (this.silentClock) this.silentClock.stop();
    },
    // The player's side: a pause holds the show's clock, whichever runs,
    // and a jump drops every block not yet played.
    keepScheduled(source) {
        this.scheduled.push(source);
        source.onended = () => {
            const at = this.scheduled.indexOf(source);
            if (at >= 0) this.scheduled.splice(at, 1);
        };
    },
    hold(paused) {
        if (paused) this.pause();
        else this.resume();
    },
    drop() {
        this.fedSeconds -= this.queuedSeconds();
        for (const source of this.scheduled) {
            source.onended = null;
            source.stop();
        }
        this.scheduled = [];
        this.nextStart = this.clockSeconds();
    },
};
