// The SDL2 audio queue: the stream of the real-time show.
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include "audio/sound_backends.h"

namespace audio {

namespace {
SDL_AudioDeviceID device = 0;

// libasound, which SDL's ALSA driver loads, prints its own errors on stderr:
// a machine without a sound card gets eight lines of them before SDL reports
// that no device opens, and the show then says in one line of its own that
// it runs silent. So while SDL's sound is up, the library's messages go
// nowhere. Our own reference keeps the library loaded, so the handler holds
// whenever SDL loads it again.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// nullptr for the library's default handler; nothing happens without libasound.
void SetAlsaErrorHandler(AlsaErrorHandler handler) {
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    static const auto set =
        library ? reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler")) : nullptr;
    if (set) set(handler);
}

void QuitSdlAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SetAlsaErrorHandler(nullptr);
}

bool InitSdlAudio(std::string& reason) {
    SetAlsaErrorHandler(IgnoreAlsaError);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    reason = SDL_GetError();
    SetAlsaErrorHandler(nullptr);
    return false;
}

bool OpenSdlStream(std::string& reason) {
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = kStreamRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = 2048;
    SDL_AudioSpec obtained;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        reason = SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseSdlStream() {
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
}

void QueueSdlStream(const void* data, uint32_t bytes) { SDL_QueueAudio(device, data, bytes); }

uint32_t SdlStreamQueued() { return SDL_GetQueuedAudioSize(device); }

void PauseSdlStream(bool paused) { SDL_PauseAudioDevice(device, paused ? 1 : 0); }

void ClearSdlStream() { SDL_ClearQueuedAudio(device); }

// SDL marks an open device stopped, paused or not, once its output is gone
// (the sound server died, the card was unplugged); it never comes back. The
// status is two atomic reads, cheap enough for every look at the queue.
bool SdlStreamLost(std::string& reason) {
    if (SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_STOPPED) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    reason = std::string("the ") + (driver ? driver : "sound") + " device was disconnected";
    return true;
}
}  // namespace

const StreamBackend kSdlStream = {InitSdlAudio,    QuitSdlAudio,   OpenSdlStream,  CloseSdlStream, QueueSdlStream,
                                  SdlStreamQueued, PauseSdlStream, ClearSdlStream, SdlStreamLost};

}  // namespace audio
