// The SDL2 window: the display of the real-time show.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/screen.h"
#include "video/display_backend.h"
#include "video/keyboard.h"
#include "video/window_settings.h"

namespace video {

namespace {
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
std::optional<WindowSettings> chosenSettings;

// A whole number from the environment, or the fallback when unset or not one.
int EnvironmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return *end == 0 ? int(value) : fallback;
}

void CloseWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Fail(std::string& reason, const char* step) {
    reason = std::string(step) + ": " + SDL_GetError();
    CloseWindow();
    return false;
}

bool OpenWindow(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("SDL_Init: ") + SDL_GetError();
        return false;
    }
    // With no display to reach, SDL falls back by itself to drivers that show
    // nothing; the show would then play to no one. Take those only when asked.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && std::strstr(asked, driver))) {
        reason = std::string("no display available (SDL found only its '") + driver + "' driver)";
        CloseWindow();
        return false;
    }
    WindowSettings settings = chosenSettings ? *chosenSettings : WindowSettingsFromEnvironment();
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow("morva", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              core::kShowWidth * settings.scale, core::kShowHeight * settings.scale, windowFlags);
    if (!window) return Fail(reason, "SDL_CreateWindow");
    Uint32 rendererFlags = settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer = SDL_CreateRenderer(window, -1, rendererFlags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return Fail(reason, "SDL_CreateRenderer");
    if (SDL_RenderSetLogicalSize(renderer, core::kShowWidth, core::kShowHeight) != 0) {
        return Fail(reason, "SDL_RenderSetLogicalSize");
    }
    // 0x00RRGGBB words, as the show's pixels are.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, core::kShowWidth,
                                core::kShowHeight);
    if (!texture) return Fail(reason, "SDL_CreateTexture");
    // Smooth scaling to the window, set on the texture rather than through a
    // hint: the sound thread is already reading SDL's hints.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (windowFlags & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return true;
}

void PresentWindow(const Pixel* pixels) {
    SDL_UpdateTexture(texture, nullptr, pixels, core::kShowPitch);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void CaptionWindow(const char* text) {
    if (window) SDL_SetWindowTitle(window, text);
}

// Escape and the player's keys that are no text; 0 (ignored) for the rest.
int KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return kEscape;
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_PAGEUP:
            return kKeyPageUp;
        case SDLK_PAGEDOWN:
            return kKeyPageDown;
        case SDLK_HOME:
            return kKeyHome;
        default:
            return 0;
    }
}

void PumpWindowEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_KEYDOWN:
                if (int key = KeyOf(event.key.keysym.sym)) PushKey(key);
                break;
            case SDL_TEXTINPUT:
                // Printable keys arrive as text: each byte is one character.
                for (const char* c = event.text.text; *c; ++c) PushKey(static_cast<unsigned char>(*c));
                break;
            case SDL_QUIT:
                RequestEscape();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestEscape();
                break;
            default:
                break;
        }
    }
}

}  // namespace

WindowSettings WindowSettingsFromEnvironment() {
    WindowSettings settings;
    settings.fullscreen = EnvironmentNumber("MORVA_FULLSCREEN", 0) == 1;
    settings.scale = EnvironmentNumber("MORVA_SCALE", 1);
    if (settings.scale < 1 || settings.scale > kLargestWindowScale) settings.scale = 1;
    settings.vsync = EnvironmentNumber("MORVA_VSYNC", 1) != 0;
    return settings;
}

void UseWindowSettings(const WindowSettings& settings) { chosenSettings = settings; }

const DisplayBackend kWindowDisplay = {OpenWindow, CloseWindow, PresentWindow, PumpWindowEvents, CaptionWindow};

void LeaveSignalsToShow() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

}  // namespace video
