// The SDL2 audio queue: the stream of the real-time show.
#include <SDL2/SDL.h>

#include "audio/sound_backends.h"

namespace audio {

namespace {
SDL_AudioDeviceID device = 0;

bool InitSdlAudio(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    reason = SDL_GetError();
    return false;
}

void QuitSdlAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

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
}  // namespace

const StreamBackend kSdlStream = {InitSdlAudio,   QuitSdlAudio,    OpenSdlStream,  CloseSdlStream,
                                  QueueSdlStream, SdlStreamQueued, PauseSdlStream, ClearSdlStream};

}  // namespace audio
