// The SDL2 audio queue behind the sound service's stream.
#include <SDL2/SDL.h>

#include "audio/backends.h"

namespace audio {

namespace {
// 0 is what SDL_OpenAudioDevice returns on failure, so it also means that no device is open.
SDL_AudioDeviceID device = 0;
}

bool InitDeviceAudio(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    reason = SDL_GetError();
    return false;
}

void QuitDeviceAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

bool OpenDeviceStream(std::string& reason) {
    SDL_AudioSpec wanted;
    // Zeroes the fields that are not set below.
    SDL_zero(wanted);
    wanted.freq = kStreamRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    // The device buffer holds 2048 sample frames.
    wanted.samples = 2048;
    SDL_AudioSpec obtained;
    // With no changes allowed, SDL converts to the wanted format, so the queued bytes are always
    // S16LE stereo at kStreamRate.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        reason = SDL_GetError();
        return false;
    }
    // A device opens paused; unpausing makes queued bytes start playing at once.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void QueueDeviceStream(const void* data, uint32_t bytes) { SDL_QueueAudio(device, data, bytes); }

uint32_t DeviceStreamQueued() { return SDL_GetQueuedAudioSize(device); }

void CloseDeviceStream() {
    // This makes a second close harmless.
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
}

}  // namespace audio
