// Loading the show's data with the progress on the start screen, and decoding its soundtrack.

const statusLine = document.getElementById('status');
const progressBar = document.getElementById('progress-bar');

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

// {data, mp3, soundtrack}: the archive's and the MP3's bytes (null for a file
// that could not be had) and the decoded soundtrack (null without the MP3).
export async function loadShowData() {
    const progress = loadingProgress();
    const [data, mp3] = await Promise.all([fetchFile('morva.dat', progress), fetchFile('morva.mp3', progress)]);
    let soundtrack = null;
    if (mp3) {
        statusLine.textContent = 'decoding the soundtrack';
        soundtrack = await decodeSoundtrack(mp3);
    }
    progressBar.style.width = '100%';
    return { data, mp3, soundtrack };
}
