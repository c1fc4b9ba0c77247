// The one place that chooses the platform's back ends: display, sound stream and clock together.
#pragma once
#include <cstdint>

#include "audio/virtual_clock.h"

namespace show {

// The real-time show of this build (show/platform_native.cpp): the SDL
// window, the SDL sound queue with a silent real-time stream when no device
// opens or the device is lost mid-show, the timer thread, and InstallSignalHandlers. Call first thing in
// main, before any SDL thread runs.
void UseRealTimePlatform();
// SIGINT, SIGTERM and SIGHUP end the show as Escape does.
void InstallSignalHandlers();

// The offline renderer and the tests: the offscreen display, the virtual
// stream and the virtual clock, reset to frame 0 at framesPerSecond; pcmFed
// sees every block fed (audio/virtual_clock.h).
void UseVirtualPlatform(int32_t framesPerSecond, audio::PcmHook pcmFed);

// The web page (show/platform_web.cpp, the web build's only platform): the
// canvas with Web Audio and the clock of the sound played (the page itself
// goes on silently when the sound output fails), or, with framesPerSecond
// above 0, the canvas with the virtual stream and clock of UseVirtualPlatform.
void UseWebPlatform(int32_t virtualFramesPerSecond);

}  // namespace show
