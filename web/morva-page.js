// The morva web page: loads the show's data with progress, starts the
// WebAssembly show on a click (browsers allow sound only after a gesture) and
// is its platform: the canvas display, the keys, the Web Audio stream and the
// clock of the sound played. window.morva tells how the show is doing.
//
// URL parameters: clock=virtual runs the virtual clock of morva-render (no
// sound, as fast as the page draws, every frame drawn); fps=N its frame rate
// (default 60); limit=N ends the show before frame N, as Escape would;
// autostart=1 skips the click; keep=F1,F2,... keeps a copy of the canvas
// after those frames (counted from 0, as morva-render names them) in
// window.morva.kept, RGBA; t=TIME (seconds or m:ss) starts the show at that
// moment (on the virtual clock: the frames from there on, numbered as in a
// whole run).
'use strict';

(() => {
    const WIDTH = 640;
    const HEIGHT = 480;
    const RATE = 44100;

    const params = new URLSearchParams(location.search);
    const wholeNumber = (name, fallback) => {
        const text = params.get(name);
        return text !== null && /^[0-9]+$/.test(text) && Number(text) > 0 ? Number(text) : fallback;
    };
    const virtualClock = params.get('clock') === 'virtual';
    const framesPerSecond = wholeNumber('fps', 60);
    const frameLimit = wholeNumber('limit', -1);
    const autostart = params.get('autostart') === '1';
    const keep = new Set((params.get('keep') || '').split(',').filter((f) => /^[0-9]+$/.test(f)).map(Number));

    // What tests and curious people read.
    const morva = (window.morva = {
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
        paused: false,     // the player's pause (Space, the media controls, a hidden page)
        time: 0,           // the show's moment in seconds: the time its sound has played
    });

    const canvas = document.getElementById('screen');
    const overlay = document.getElementById('overlay');
    const statusLine = document.getElementById('status');
    const progressBar = document.getElementById('progress-bar');
    const message = document.getElementById('message');
    const notice = document.getElementById('notice');

    function showMessage(text, isError) {
        message.textContent = text;
        message.classList.toggle('error', isError);
        message.hidden = false;
    }

    function fail(text) {
        if (morva.state === 'ended' || morva.state === 'error') return;
        morva.state = 'error';
        morva.error = text;
        overlay.hidden = true;
        showMessage(text, true);
    }

    // ------------------------------------------------------------ data

    // The file's bytes, or null when it cannot be had (the show then reports
    // the missing file with its own message).
    async function fetchFile(name, progress) {
        let response;
        try {
            response = await fetch(name);
        } catch (e) {
            return null;
        }
        if (!response.ok) return null;
        const length = Number(response.headers.get('Content-Length')) || 0;
        progress.expect(name, length);
        const reader = response.body.getReader();
        const pieces = [];
        let received = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            pieces.push(value);
            received += value.length;
            progress.update(name, received);
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const piece of pieces) {
            bytes.set(piece, at);
            at += piece.length;
        }
        return bytes;
    }

    function loadingProgress() {
        const expected = {};
        const received = {};
        const show = () => {
            const total = Object.values(expected).reduce((a, b) => a + b, 0);
            const got = Object.values(received).reduce((a, b) => a + b, 0);
            const share = total > 0 ? Math.min(1, got / total) : 0;
            progressBar.style.width = `${(share * 100).toFixed(1)}%`;
            statusLine.textContent = `loading the show's data: ${(got / 1048576).toFixed(1)} MB` +
                (total > 0 ? ` of ${(total / 1048576).toFixed(1)} MB` : '');
        };
        return {
            expect(name, bytes) { expected[name] = bytes; received[name] = 0; show(); },
            update(name, bytes) { received[name] = bytes; show(); },
        };
    }

    // The soundtrack as the native decoder gives it: signed 16-bit stereo,
    // little-endian, every frame (no gapless trimming), mono on both sides.
    async function decodeSoundtrack(mp3) {
        const decoder = new window['mpg123-decoder'].MPEGDecoder({ enableGapless: false });
        await decoder.ready;
        const { channelData, samplesDecoded } = decoder.decode(mp3);
        decoder.free();
        const left = channelData[0];
        const right = channelData[1] || left;
        const pcm = new Int16Array(samplesDecoded * 2);
        const toSample = (x) => Math.max(-32768, Math.min(32767, Math.round(x * 32768)));
        for (let i = 0; i < samplesDecoded; ++i) {
            pcm[2 * i] = toSample(left[i]);
            pcm[2 * i + 1] = toSample(right[i]);
        }
        return new Uint8Array(pcm.buffer);
    }

    // ------------------------------------------------------------ clocks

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

    // A line at the foot of the page, under the show and out of its way.
    function showNotice(text) {
        notice.textContent = text;
        notice.hidden = false;
    }

    // ------------------------------------------------------------ sound

    // Web Audio as the show's stream: each block an AudioBuffer played right
    // after the one before. The show's clock is the AudioContext's (the
    // sound played), which stands still while the show is paused. When the
    // sound output does not start or stops (see SOUND_STALL_SECONDS), or the
    // browser has no Web Audio, the show plays silently for the rest of its
    // run: the blocks then play away on the silent clock, without a sound,
    // as they would have on the context's, and a returning output is not
    // taken up again (it would come back at an arbitrary point of the music).
    const sound = {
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
        // The page always has a stream: the sound output's, or the silent one.
        open() {
            return true;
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

    // Animation frames stop in a hidden page; the show's clock stops with them.
    document.addEventListener('visibilitychange', () => {
        if (morva.state !== 'playing' || virtualClock) return;
        // The show stays paused until the viewer resumes it.
        if (document.hidden) {
            sound.pause();
            player.pauseHidden();
        }
    });

    // ------------------------------------------------------------ keys and full screen

    const keys = [];

    function toggleFullscreen() {
        if (document.fullscreenElement) {
            document.exitFullscreen();
        } else if (canvas.parentElement.requestFullscreen) {
            canvas.parentElement.requestFullscreen().catch(() => {});
        }
    }

    document.addEventListener('keydown', (event) => {
        if (event.key === 'f' || event.key === 'F') toggleFullscreen();
        if (morva.state !== 'playing') return;
        if (event.key === 'Escape') {
            keys.push(27);
            event.preventDefault();
        } else if (player.keyCode(event.key) !== undefined) {
            keys.push(player.keyCode(event.key));
            event.preventDefault();
        } else if (event.key.length === 1 && event.key.charCodeAt(0) < 256) {
            keys.push(event.key.charCodeAt(0));
            if (event.key === ' ') event.preventDefault();
        }
    });
    canvas.addEventListener('dblclick', toggleFullscreen);

    // ------------------------------------------------------------ frames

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

    // ------------------------------------------------------------ player

    // The player's keys that are no character, as the show's keyboard codes
    // them (video/keyboard.h); the timeline bar at the bottom, shown while the
    // pointer moves or while paused, with the parts marked, the time, and a
    // click or a drag to jump; and the system's media controls.
    const SHOW_SECONDS = 148.68;
    const PART_STARTS = [0.02, 71.47, 119.64];  // as show/seek.h places them
    const timeline = document.getElementById('timeline');
    const timelineFill = document.getElementById('timeline-fill');
    const timelineTime = document.getElementById('timeline-time');
    const clock = (seconds) => {
        const whole = Math.floor(seconds);
        return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
    };
    const player = {
        codes: { ArrowLeft: 0x100, ArrowRight: 0x101, PageUp: 0x102, PageDown: 0x103, Home: 0x104 },
        jump: -1,          // ticks of a jump asked for, -1 for none
        pausing: false,    // a pause asked for and not yet seen
        pointerTimer: 0,
        keyCode(key) {
            return this.codes[key];
        },
        takeJump() {
            const jump = this.jump;
            this.jump = -1;
            return jump;
        },
        jumpTo(seconds) {
            this.jump = Math.max(0, Math.min(Math.round(seconds * 100), Math.round(SHOW_SECONDS * 100) - 1));
        },
        togglePause(wanted) {
            if (morva.state !== 'playing' || this.pausing || morva.paused === wanted) return;
            this.pausing = true;
            keys.push(32);
        },
        pauseHidden() {
            this.togglePause(true);
        },
        update(paused, ticks) {
            if (paused !== morva.paused) this.pausing = false;
            morva.paused = paused;
            morva.time = ticks / 100;
            timelineFill.style.width = `${Math.min(100, (100 * morva.time) / SHOW_SECONDS)}%`;
            timelineTime.textContent = `${clock(morva.time)} / ${clock(SHOW_SECONDS)}`;
            timeline.classList.toggle('shown', paused || this.pointerTimer !== 0);
            this.updateMediaSession();
        },
        mediaUpdated: 0,
        updateMediaSession() {
            if (!('mediaSession' in navigator)) return;
            navigator.mediaSession.playbackState = morva.paused ? 'paused' : 'playing';
            const now = performance.now();
            if (now - this.mediaUpdated < 1000 || !navigator.mediaSession.setPositionState) return;
            this.mediaUpdated = now;
            try {
                navigator.mediaSession.setPositionState({
                    duration: SHOW_SECONDS, playbackRate: 1, position: Math.min(morva.time, SHOW_SECONDS),
                });
            } catch (e) {
                // A browser that takes no position: the controls work without it.
            }
        },
    };

    function showTimelineForAWhile() {
        clearTimeout(player.pointerTimer);
        timeline.classList.add('shown');
        player.pointerTimer = setTimeout(() => {
            player.pointerTimer = 0;
            timeline.classList.toggle('shown', morva.paused);
        }, 2000);
    }

    function setUpTimeline() {
        for (const start of PART_STARTS) {
            const mark = document.createElement('div');
            mark.className = 'timeline-mark';
            mark.style.left = `${(100 * start) / SHOW_SECONDS}%`;
            document.getElementById('timeline-track').appendChild(mark);
        }
        const track = document.getElementById('timeline-track');
        const seekAt = (event) => {
            const box = track.getBoundingClientRect();
            player.jumpTo((Math.max(0, Math.min(event.clientX - box.left, box.width)) / box.width) * SHOW_SECONDS);
        };
        let dragging = false;
        track.addEventListener('pointerdown', (event) => {
            if (morva.state !== 'playing' || virtualClock) return;
            dragging = true;
            track.setPointerCapture(event.pointerId);
            seekAt(event);
        });
        track.addEventListener('pointermove', (event) => {
            if (dragging) seekAt(event);
        });
        track.addEventListener('pointerup', () => {
            dragging = false;
        });
        document.getElementById('stage').addEventListener('pointermove', showTimelineForAWhile);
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
            seekbackward: () => keys.push(player.codes.ArrowLeft),
            seekforward: () => keys.push(player.codes.ArrowRight),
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

    setUpTimeline();
    setUpMediaSession();

    // ------------------------------------------------------------ the show

    let soundtrack = null;  // decoded PCM bytes
    let ending = null;      // {status, errorCode} as the show reports its end
    const output = [];  // bytes the show writes to its standard output
    const errors = [];  // and to its error output
    let drawContext = null;
    let picture = null;

    // What the show's web back ends call (src/**/*_web.cpp).
    const platform = {
        virtualFramesPerSecond: () => (virtualClock ? framesPerSecond : 0),
        frameLimit: () => frameLimit,
        nextFrame(wakeUp) {
            const resume = () => resumeShow(wakeUp);
            if (virtualClock) afterThisTurn(resume);
            else requestAnimationFrame(resume);
        },
        frameEntered(part, tick) {
            morva.part = part;
            morva.tick = tick;
        },
        frameDone() {
            if (keep.has(morva.frame)) morva.kept[morva.frame] = picture.data.slice();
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
        audioOpen: () => sound.open(),
        audioFeed: (samples) => sound.feed(samples),
        audioQueued: () => sound.queuedBytes(),
        audioClose: () => sound.close(),
        soundClockSeconds: () => sound.clockSeconds(),
        soundtrackBytes: () => (soundtrack ? soundtrack.length : 0),
        soundtrackCopy(to, from) {
            to.set(soundtrack.subarray(from, from + to.length));
        },
        startTime: () => params.get('t') || '',
        takeJump: () => player.takeJump(),
        playerState: (paused, ticks) => player.update(paused, ticks),
        audioPause: (paused) => sound.hold(paused),
        audioClear: () => sound.drop(),
    };

    function finish(status) {
        if (morva.state === 'ended' || morva.state === 'error') return;
        morva.status = status;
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
        overlay.hidden = true;
        morva.state = 'playing';
        if (virtualClock) morva.clock = 'virtual';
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

    async function load() {
        if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
            fail('This browser cannot run WebAssembly, which the show needs.');
            return;
        }
        if (typeof createMorva !== 'function' || !window['mpg123-decoder']) {
            fail('The show\'s code (morva.js, mpg123-decoder.min.js) did not load.');
            return;
        }
        const progress = loadingProgress();
        const [data, mp3] = await Promise.all([fetchFile('morva.dat', progress), fetchFile('morva.mp3', progress)]);
        if (mp3) {
            statusLine.textContent = 'decoding the soundtrack';
            soundtrack = await decodeSoundtrack(mp3);
        }
        progressBar.style.width = '100%';
        if (autostart) {
            start(data, mp3);
            return;
        }
        morva.state = 'waiting';
        statusLine.textContent = 'click to start';
        overlay.addEventListener('click', () => start(data, mp3), { once: true });
    }

    // The show's exit ends its code with an ExitStatus exception: not a failure.
    const isExit = (error) => error && error.name === 'ExitStatus';
    const describe = (error) => (error && error.message ? error.message : String(error));
    window.addEventListener('error', (event) => {
        if (!isExit(event.error)) fail(`The page failed: ${event.message}`);
    });
    window.addEventListener('unhandledrejection', (event) => {
        if (isExit(event.reason)) event.preventDefault();
        else fail(`The page failed: ${event.reason}`);
    });
    load().catch((e) => fail(`The show could not load: ${describe(e)}`));
})();
