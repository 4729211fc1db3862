#pragma once

#include <string>

namespace Platform {

// Starts SDL's video system. A driver that shows nothing (offscreen, dummy) is
// taken only where SDL_VIDEODRIVER asked for drivers by name: SDL falls back to
// one by itself where it finds no display, and a game that runs unseen must be
// meant to. Empty when the video system runs; otherwise it does not, and this
// says why, as a phrase for the one line of a refused start.
std::string StartSdlVideo();

}  // namespace Platform
