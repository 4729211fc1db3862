#include "platform/window/SdlVideoStart.h"

#include <SDL.h>

namespace Platform {

namespace {

constexpr const char* kOnPurpose = "SDL_VIDEODRIVER=offscreen runs the game without one on purpose";

bool ShowsNothing(const char* driver) {
    return driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

// Read as SDL reads it: a hint that names any drivers limits SDL to those, an
// empty one is no hint.
std::string AskedDrivers() {
    const char* drivers = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return drivers != nullptr ? drivers : "";
}

bool IsSet(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// What the user can check first; the values are left out, a line is one line.
std::string WhereNoneWasFound() {
    const bool x11 = IsSet("DISPLAY");
    const bool wayland = IsSet("WAYLAND_DISPLAY");
    if (!x11 && !wayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (x11 && wayland) return "neither the display DISPLAY names nor the one WAYLAND_DISPLAY names can be opened";
    return x11 ? "the display DISPLAY names cannot be opened" : "the display WAYLAND_DISPLAY names cannot be opened";
}

}  // namespace

std::string StartSdlVideo() {
    const std::string asked = AskedDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string error = SDL_GetError();
        if (asked.empty()) return "the video system cannot start (" + error + ")";
        return "no display was found (the video driver SDL_VIDEODRIVER asks for cannot start: " + error + "; " +
               kOnPurpose + ")";
    }
    if (!asked.empty() || !ShowsNothing(SDL_GetCurrentVideoDriver())) return std::string();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return "no display was found (" + WhereNoneWasFound() + "; " + kOnPurpose + ")";
}

}  // namespace Platform
